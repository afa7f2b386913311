// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Create Process and External Viewers dialogs: enabling, history, editing the viewer list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CreateProcessDialog.h"
#include "Settings.h"
#include "ViewersDialog.h"

namespace fs = std::filesystem;

namespace {

// Answers the next message box with the button and keeps its text.
class BoxAnswer {
public:
    // Create it before the call that opens the box: that call blocks, and the timer fires inside
    // the box's own event loop. The timers hold a pointer to this object, so it must live until
    // the box has been answered.
    explicit BoxAnswer(QMessageBox::StandardButton button)
    {
        QTimer::singleShot(50, [this, button] { Answer(button); });
    }
    QString text;
    bool seen = false;

private:
    void Answer(QMessageBox::StandardButton button)
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Null stands both for no modal window and for one that is not a message box; either way
        // it looks again 20 ms later.
        if (box == nullptr) {
            QTimer::singleShot(20, [this, button] { Answer(button); });
            return;
        }
        seen = true;
        // The text is taken before the click, because the click closes the box. The button must be
        // one that the box offers.
        text = box->text();
        box->button(button)->click();
    }
};

}  // namespace

TEST(CreateProcessDialogTest, RunFollowsTheTextAndHistoryIsKept)
{
    // The same settings object that the dialog uses. Values carry over between tests, so the
    // history and the option are set here first.
    CSettings& settings = GetSettings();
    settings.processHistory.Clear();
    settings.processHistory.AddUnique("/usr/bin/zeta");
    settings.processHistory.AddUnique("/usr/bin/Alpha");
    settings.processHistory.AddUnique("/usr/bin/beta");
    settings.processCreatingOptions = 1;
    {
        // The block ends the dialog's life before the settings are checked, so the checks see what
        // it leaves behind.
        CCreateProcessDialog dialog;
        QComboBox* combo = dialog.Combo();
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(0), "/usr/bin/Alpha");  // sorted regardless of case
        EXPECT_EQ(combo->itemText(2), "/usr/bin/zeta");
        EXPECT_TRUE(dialog.WayButton(1)->isChecked());
        EXPECT_FALSE(dialog.RunButton()->isEnabled());

        // Differs from the stored "/usr/bin/Alpha" only in case. The tooltip must show the text as
        // typed, not the history's spelling.
        QTest::keyClicks(combo->lineEdit(), "/usr/bin/ALPHA");
        EXPECT_TRUE(dialog.RunButton()->isEnabled());
        EXPECT_EQ(combo->toolTip(), "/usr/bin/ALPHA");
        combo->lineEdit()->clear();
        EXPECT_FALSE(dialog.RunButton()->isEnabled());
        // The list is sorted as Alpha, beta, zeta, so index 1 is beta, although beta was added
        // last. Choosing an entry must update the tooltip and the Run button just as typing does.
        combo->setCurrentIndex(1);
        EXPECT_EQ(combo->toolTip(), "/usr/bin/beta");
        EXPECT_TRUE(dialog.RunButton()->isEnabled());

        dialog.AddBrowsedPath("/opt/new/prog");
        EXPECT_EQ(combo->currentText(), "/opt/new/prog");
        EXPECT_EQ(combo->itemText(0), "/opt/new/prog");  // at its sorted place
        combo->setEditText("/usr/bin/alpha");            // differs only in case: not added again
        dialog.WayButton(0)->setChecked(true);
    }
    EXPECT_EQ(settings.processCreatingOptions, 0u);
    // The history keeps the order of adding, unlike the sorted combo box: the browsed path comes
    // last here but was first in the list. "/usr/bin/alpha" left no entry of its own.
    EXPECT_EQ(settings.processHistory.Entries(),
              (std::vector<std::string>{"/usr/bin/zeta", "/usr/bin/Alpha", "/usr/bin/beta",
                                        "/opt/new/prog"}));
}

TEST(CreateProcessDialogTest, FailedRunShowsTheReasonAndSucceededRunCloses)
{
    GetSettings().processCreatingOptions = 0;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("kes-cpd-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // A file written this way gets no execute permission, which is what makes the run fail with
    // "Permission denied".
    const std::string notes = (folder / "notes.txt").string();
    std::ofstream(notes) << "text\n";

    CCreateProcessDialog dialog;
    dialog.show();
    dialog.Combo()->setEditText(QString::fromStdString(notes));
    // Has to be waiting before Run, which does not return until its message box is closed.
    BoxAnswer answer(QMessageBox::Ok);
    EXPECT_FALSE(dialog.Run());
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.text.toStdString(),
              "Cannot create process " + notes + ".\n\nError:\nPermission denied");
    // After a failure the dialog stays open with its text, so the user can correct it and try
    // again.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Combo()->currentText().toStdString(), notes);

    // The test program itself, started directly.
    const std::string dump = (folder / "argv.dump").string();
    // Set in this process for the started helper to inherit; the file appearing at that path is
    // the sign that it ran. The variable is removed again below so that it does not reach later
    // tests.
    qputenv("KES_ARGV_DUMP", QByteArray::fromStdString(dump));
    dialog.Combo()->setEditText(QStringLiteral(KES_TEST_HELPER_DIR "/kes-argv-dump"));
    EXPECT_TRUE(dialog.Run());
    EXPECT_FALSE(dialog.isVisible());
    // A successful run also ends with Rejected, so the result code does not tell a started program
    // from a cancelled dialog.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    bool started = false;
    // Run does not wait for the program to do its work, so the file may come later; this allows
    // 500 rounds of 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !started; ++i) {
        started = fs::exists(dump);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(started);
    qunsetenv("KES_ARGV_DUMP");
    fs::remove_all(folder);
}

TEST(ViewersDialogTest, EnablingFollowsTheList)
{
    ViewerList list;
    // The dialog works on the caller's list itself, not on a copy: the checks below read its edits
    // from the list without OK being pressed.
    CViewersDialog dialog(list);
    // The six controls that need a selected entry, read together so that one comparison shows they
    // switch as a group.
    auto editing = [&] {
        return std::vector<bool>{
            dialog.Combo()->isEnabled(),           dialog.PathEdit()->isEnabled(),
            dialog.BrowseButton()->isEnabled(),    dialog.RemoveButton()->isEnabled(),
            dialog.CommandLineEdit()->isEnabled(), dialog.MacroButton()->isEnabled()};
    };
    EXPECT_EQ(editing(), std::vector<bool>(6, false));
    EXPECT_TRUE(dialog.AddButton()->isEnabled());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_TRUE(dialog.CancelButton()->isEnabled());

    dialog.AddViewer();
    dialog.AddViewer();
    EXPECT_EQ(editing(), std::vector<bool>(6, true));
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(dialog.Combo()->itemText(0), "Menu Command");
    EXPECT_EQ(dialog.Combo()->itemText(1), "Menu Command");
    // Both entries have the same caption, so only the index shows that the one added last is
    // selected.
    EXPECT_EQ(dialog.Combo()->currentIndex(), 1);

    // Editing goes straight into the selected entry.
    dialog.PathEdit()->setText("/usr/bin/gdb");
    dialog.CommandLineEdit()->setText("-p %PID%");
    EXPECT_EQ(list.entries[1].applicationPath, "/usr/bin/gdb");
    EXPECT_EQ(list.entries[1].commandLine, "-p %PID%");
    EXPECT_EQ(list.entries[0].applicationPath, "");

    // Remove asks; Cancel keeps, OK removes.
    {
        // Each answer serves one box, so every removal gets its own in a block of its own.
        BoxAnswer answer(QMessageBox::Cancel);
        dialog.RemoveViewer();
        EXPECT_EQ(answer.text, "Remove handler \"Menu Command\"?");
    }
    EXPECT_EQ(list.Size(), 2u);
    {
        BoxAnswer answer(QMessageBox::Ok);
        dialog.RemoveViewer();
    }
    ASSERT_EQ(list.Size(), 1u);
    // Entry 1 was selected and is gone; the selection falls back to the one entry left.
    EXPECT_EQ(dialog.Combo()->currentIndex(), 0);
    // Gives the last entry texts that can be recognized after it has been removed.
    dialog.PathEdit()->setText("/usr/bin/x");
    dialog.CommandLineEdit()->setText("-q");
    {
        BoxAnswer answer(QMessageBox::Ok);
        dialog.RemoveViewer();
    }
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(editing(), std::vector<bool>(6, false));
    // The edits keep showing the removed entry's texts.
    EXPECT_EQ(dialog.PathEdit()->text(), "/usr/bin/x");
    EXPECT_EQ(dialog.CommandLineEdit()->text(), "-q");
}

TEST(ViewersDialogTest, TypingRenamesAndMacrosGoToTheSelection)
{
    ViewerList list;
    // The second entry has no menu text, so the list shows the file name of its path:
    // "/usr/bin/strace" appears as "strace".
    list.entries = {{"/usr/bin/gdb", "Debug", "-p"}, {"/usr/bin/strace", "", "-f"}};
    CViewersDialog dialog(list);
    dialog.show();
    QComboBox* combo = dialog.Combo();
    EXPECT_EQ(combo->itemText(1), "strace");
    EXPECT_EQ(dialog.PathEdit()->text(), "/usr/bin/gdb");
    combo->setCurrentIndex(1);
    // Qt emits activated only when the user picks an item, not for setCurrentIndex, so the test
    // sends it itself.
    emit combo->activated(1);
    EXPECT_EQ(dialog.PathEdit()->text(), "/usr/bin/strace");
    EXPECT_EQ(list.entries[1].commandLine, "-f");  // showing an entry changes nothing

    combo->lineEdit()->setFocus();
    combo->lineEdit()->selectAll();
    // The first letter replaces the selected text and the others follow it, so the entry is
    // renamed while the user is still typing.
    QTest::keyClicks(combo->lineEdit(), "Trace");
    QApplication::processEvents();
    EXPECT_EQ(list.entries[1].menuText, "Trace");
    EXPECT_EQ(combo->itemText(1), "Trace");
    EXPECT_EQ(combo->currentIndex(), 1);
    // Renaming the item must not move the caret: after five letters it is at 5, where the next
    // letter belongs.
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 5);

    // Cleared: the item shows the application's file name.
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QApplication::processEvents();
    // The entry's own text stays empty; the file name is only what the list displays in its place.
    EXPECT_EQ(list.entries[1].menuText, "");
    EXPECT_EQ(combo->itemText(1), "strace");

    // A macro replaces the selection, or goes in at the caret.
    QLineEdit* line = dialog.CommandLineEdit();
    line->setFocus();
    line->setText("-f -p X -o");
    // Position 6 in "-f -p X -o" is the X, so the selection is exactly that letter, and macro 3
    // turns it into %PID%.
    line->setSelection(6, 1);
    dialog.InsertMacro(3);
    EXPECT_EQ(list.entries[1].commandLine, "-f -p %PID% -o");
    line->setFocus();
    line->setCursorPosition(0);
    dialog.InsertMacro(0);
    EXPECT_EQ(list.entries[1].commandLine, "%PATH%-f -p %PID% -o");
    // The insertion is undone as one step, and the entry follows the undo just as it follows
    // typing.
    line->undo();
    EXPECT_EQ(list.entries[1].commandLine, "-f -p %PID% -o");
    EXPECT_EQ(CViewersDialog::MacroText(5), "%PITID%");
}
