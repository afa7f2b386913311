// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the option message box, the Kill dialog and its flow, the priority editor, list export
// and copy, and the file menu and properties.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <map>
#include <memory>
#include <numeric>
#include <thread>

#include "FileDialogEx.h"
#include "FileMenu.h"
#include "FileProperties.h"
#include "GuiUtil.h"
#include "KillDialog.h"
#include "ListCommands.h"
#include "OptionMessageBox.h"
#include "ProcessModel.h"
#include "ProcessView.h"
#include "Settings.h"
#include "TestChild.h"
#include "res/StringTable.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/WindowServices.h"
#include "sysinfo/linux/LinuxProcessEnum.h"
#include "sysinfo/WindowServices.h"

namespace {

// The real processes, without windows.
CLinuxProcessEnum& Processes()
{
    // Both objects are built on the first call and live until the program ends, so all tests share
    // one enumerator. The window service comes first because the enumerator's constructor takes
    // it.
    static CNullWindowServices none;
    static CLinuxProcessEnum e("/proc", CLinuxProcessEnum::DefaultSystemDirs(), none);
    return e;
}

// Polls the condition on the GUI thread while still running its events, so work that other threads
// post to the GUI can arrive in the meantime. The condition is tested before the clock, so one
// that already holds returns true without running any event. The result is false once more than ms
// milliseconds have passed.
template <class Pred>
bool WaitFor(Pred pred, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending; the short sleep keeps the loop from
        // using a full CPU while it waits.
        QThread::msleep(5);
    }
    return true;
}

// Hidden windows are skipped, so a dialog that has been closed but not yet deleted does not count
// as open. Returns null if no visible window has the name.
QWidget* FindTopLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

// Answers the next option box: sets its first check box, then presses OK.
void AnswerOptionBox(bool keepChecked, QString* text = nullptr)
{
    // The pending timer holds the answer; the answer itself only refers to itself weakly, so
    // it is freed after its last run.
    auto answer = std::make_shared<std::function<void()>>();
    *answer = [text, keepChecked, self = std::weak_ptr(answer)] {
        // This runs from a timer, inside the event loop that the open box keeps running. Callers
        // therefore arm the answer before the call that opens the box, which returns only after
        // the box has been answered.
        QWidget* box = FindTopLevel(kOptionBoxName);
        if (!box) {
            // The locked pointer moves into the next timer and keeps the function alive until that
            // run. With only the weak pointer left, the function would be destroyed as soon as the
            // current timer is done. The search repeats every 20 ms until a box is visible.
            if (auto again = self.lock())
                QTimer::singleShot(20, [again] { (*again)(); });
            return;
        }
        // The text is read before the click, because the click ends the box. The caller's string
        // must still exist when the timer fires.
        if (text)
            *text = box->findChild<QLabel*>(QString::fromLatin1(kOptionBoxTextName))->text();
        box->findChild<QCheckBox*>(QStringLiteral("option0"))->setChecked(keepChecked);
        QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    };
    // A timer of 0 ms does not run here but at the next pass of this thread's event loop, so the
    // caller has time to open the box.
    QTimer::singleShot(0, [answer] { (*answer)(); });
}

// Ended children are reaped at once, so an ended child leaves no zombie row in the list.
class AutoReap {
public:
    // With SIGCHLD ignored, the kernel discards an ended child without waiting for its parent to
    // collect the status. signal() returns the former handler, which the destructor puts back.
    AutoReap() { m_old = ::signal(SIGCHLD, SIG_IGN); }
    ~AutoReap() { ::signal(SIGCHLD, m_old); }

private:
    sighandler_t m_old;
};

// Signal 0 delivers nothing and only checks that the process can be signalled. A zombie still
// passes this check, so tests that expect false after a kill depend on AutoReap.
bool ProcessRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

// Compares the pid alone, not the start time, and returns -1 if no row has it. The row number
// holds only until the list is filled again, so look it up anew after a refresh.
int RowOfPid(CProcessView& view, pid_t pid)
{
    for (int r = 0; r < view.Model().rowCount(); ++r)
        if (view.Model().RowAt(r).record.key.pid == static_cast<ProcessId>(pid))
            return r;
    return -1;
}

// Sets the current index and selects the entire row in one step, replacing any earlier selection,
// as a click on the row would.
void SelectRow(CProcessView& view, int row)
{
    view.selectionModel()->setCurrentIndex(view.Model().index(row, 0),
                                           QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
}

}  // namespace

TEST(OptionMessageBox, LabelsCheckedSetAndTextWeight)
{
    EXPECT_EQ(SplitOptionLabels(QString()), QStringList());
    // An empty piece at the start is kept as an empty label, while an empty piece further in is
    // dropped: "\nB" gives two labels, and "A\n\nB" gives two as well, not three.
    EXPECT_EQ(SplitOptionLabels(QStringLiteral("\nB")), (QStringList{QString(), "B"}));
    EXPECT_EQ(SplitOptionLabels(QStringLiteral("A\n\nB")), (QStringList{"A", "B"}));

    // The set goes in as the indexes of the ticked boxes and comes back as the user left them.
    // Index 0 starts ticked and the answer unticks it, so the set ends empty.
    std::set<int> checked{0};
    QString shown;
    AnswerOptionBox(false, &shown);
    const int result = OptionMessageBox(
        nullptr, QMessageBox::Warning, QMessageBox::Ok, QStringLiteral("Cant kill\n/bin/x."),
        QStringLiteral("Kestrum"), QStringLiteral("Report On Fail"), checked);
    EXPECT_EQ(result, QMessageBox::Ok);
    EXPECT_TRUE(checked.empty());
    EXPECT_EQ(shown, QStringLiteral("Cant kill\n/bin/x."));

    // Two labels around an empty piece give two boxes; a disabled box keeps its state; the
    // weight of the text follows its length.
    for (int length : {60, 61}) {
        // Index 1 starts ticked and is also in the set of disabled boxes passed below. The empty
        // piece of "One\n\nTwo" takes no index, so "Two" is index 1. The answer ticks index 0, and
        // the result is {0, 1}.
        std::set<int> two{1};
        bool bold = false;
        int boxes = 0;
        bool secondEnabled = true;
        QTimer::singleShot(0, [&] {
            QWidget* box = FindTopLevel(kOptionBoxName);
            ASSERT_NE(box, nullptr);
            bold = box->findChild<QLabel*>(QString::fromLatin1(kOptionBoxTextName))->font().bold();
            boxes = static_cast<int>(box->findChildren<QCheckBox*>().size());
            secondEnabled = box->findChild<QCheckBox*>(QStringLiteral("option1"))->isEnabled();
            box->findChild<QCheckBox*>(QStringLiteral("option0"))->setChecked(true);
            QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        OptionMessageBox(nullptr, QMessageBox::Information, QMessageBox::Ok,
                         QString(length, QLatin1Char('x')), QStringLiteral("Kestrum"),
                         QStringLiteral("One\n\nTwo"), two, {1});
        // The two lengths sit on either side of the limit: 60 characters are still bold, 61 are
        // not.
        EXPECT_EQ(bold, length <= 60) << length;
        EXPECT_EQ(boxes, 2);
        EXPECT_FALSE(secondEnabled);
        EXPECT_EQ(two, (std::set<int>{0, 1}));
    }
}

TEST(OptionMessageBox, AWorkerThreadShowsItOnTheGuiThread)
{
    std::set<int> checked{0};
    // Atomic because the worker writes it while the GUI thread polls it. The checked set needs no
    // such care, as it is read only after the join.
    std::atomic<bool> done{false};
    bool onGuiThread = false;
    AnswerOptionBox(true);
    QTimer::singleShot(0, [&] { onGuiThread = FindTopLevel(kOptionBoxName) != nullptr; });
    std::thread worker([&] {
        OptionMessageBox(nullptr, QMessageBox::Warning, QMessageBox::Ok, QStringLiteral("x"),
                         QStringLiteral("Kestrum"), QStringLiteral("Report On Fail"), checked);
        done = true;
    });
    // The GUI thread has to run its events here before it joins. A join straight away would
    // deadlock: the worker waits for the box to be answered, and the box needs this thread's event
    // loop.
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(checked, std::set<int>{0});
}

TEST(KillDialog, RulesOfItsButtonsBoxesAndPlace)
{
    // The settings are global and other tests change them, so each value the dialog depends on is
    // set before the dialog is built.
    GetSettings().waitForTermination = 1;
    GetSettings().reportOnFailedTerm = 1;
    {
        // The program's own process: Kill is disabled.
        CKillDialog own(KeyOf(::getpid()), Processes(), QStringLiteral("/usr/bin/kestrum"),
                        {-1, -1});
        EXPECT_FALSE(own.findChild<QPushButton*>(QStringLiteral("kill"))->isEnabled());
        // The name in the prompt is the last part of the path passed in, here "kestrum" from
        // /usr/bin/kestrum, not the name of the running test program.
        EXPECT_EQ(own.findChild<QLabel*>(QStringLiteral("prompt"))->text(),
                  QStringLiteral("End process kestrum (PID %1)?").arg(::getpid()));
        EXPECT_TRUE(own.findChild<QLabel*>(QStringLiteral("prompt"))->font().bold());
    }
    TestChild child;
    CKillDialog dialog(KeyOf(child.pid()), Processes(), QStringLiteral("/opt/tools/sleep"),
                       {5000, -40});
    // A windowless process: Notify is disabled; Kill is not.
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("notify"))->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("kill"))->isEnabled());
    auto* wait = dialog.findChild<QCheckBox*>(QStringLiteral("wait"));
    auto* report = dialog.findChild<QCheckBox*>(QStringLiteral("report"));
    EXPECT_TRUE(wait->isChecked());
    // While waiting is ticked, the report box is disabled but keeps its tick. Unticking the wait
    // box makes it available again.
    EXPECT_FALSE(report->isEnabled());
    EXPECT_TRUE(report->isChecked());
    QTest::mouseClick(wait, Qt::LeftButton);
    EXPECT_TRUE(report->isEnabled());
    report->setChecked(false);

    dialog.show();
    // The dialog was asked to open at (5000, -40), beyond the right and top edges, and must be
    // moved back inside the available area. QRect::right() is left + width - 1, so the edge itself
    // is right() + 1.
    const QRect area = dialog.screen()->availableGeometry();
    EXPECT_EQ(dialog.frameGeometry().left(), area.right() + 1 - dialog.frameGeometry().width());
    EXPECT_EQ(dialog.frameGeometry().top(), area.top());
    // Each axis is clamped by itself. For an area of 800 by 600 and a dialog of 100 by 50, x = -3
    // becomes 0 and y = 10 stays; (790, 590) becomes (800 - 100, 600 - 50) = (700, 550).
    EXPECT_EQ(CKillDialog::Placement({-3, 10}, {100, 50}, QRect(0, 0, 800, 600)), QPoint(0, 10));
    EXPECT_EQ(CKillDialog::Placement({790, 590}, {100, 50}, QRect(0, 0, 800, 600)),
              QPoint(700, 550));

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(child.Alive());
}

TEST(KillDialog, SettingsGoBackWhenTheDialogIsDestroyed)
{
    GetSettings().waitForTermination = 1;
    GetSettings().reportOnFailedTerm = 1;
    {
        // The inner block ends the dialog's life before the settings are checked. No button is
        // pressed, so the new values are stored without a kill or a cancel.
        CKillDialog dialog({1, 1}, Processes(), QString(), {-1, -1});
        dialog.findChild<QCheckBox*>(QStringLiteral("wait"))->setChecked(false);
        dialog.findChild<QCheckBox*>(QStringLiteral("report"))->setChecked(false);
    }
    EXPECT_EQ(GetSettings().waitForTermination, 0u);
    EXPECT_EQ(GetSettings().reportOnFailedTerm.load(), 0u);
}

// Gives each test a new process list, built before the test starts its child. A test that needs
// the child's row must therefore call Refill() first. The list, the settings and the beep handler
// are what the tests share with the code they run.
class KillFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The children have no windows, so the list must not be limited to applications or they
        // would have no row.
        GetSettings().showAppsOnly = 0;
        view = std::make_unique<CProcessView>(Processes(), GetModuleEnum(), GetSettings());
        view->resize(900, 500);
    }
    // The tests' handlers refer to their local counters, so the handler is removed before a later
    // beep could reach a counter that is gone.
    void TearDown() override { SetBeepHandler({}); }

    // Declared before the list, so it is destroyed after it, and SIGCHLD stays ignored for the
    // whole test.
    AutoReap reap;
    std::unique_ptr<CProcessView> view;
};

TEST_F(KillFlowTest, BackgroundKillEndsTheProcessAndTheRowGoes)
{
    TestChild child;
    view->Refill();
    const int row = RowOfPid(*view, child.pid());
    ASSERT_GE(row, 0);
    SelectRow(*view, row);
    // Set before the dialog is built, since the dialog takes its tick from the setting. With 0,
    // the Kill button hands the work to a background worker.
    GetSettings().waitForTermination = 0;
    CKillDialog dialog(view->GetSelectedKey(), Processes(), view->GetSelectedPath(), {-1, -1},
                       view.get());
    dialog.SetListWindow(view.get(), [this] { view->Refill(); });
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("kill")), Qt::LeftButton);
    // In the background case the dialog closes at the click, before the outcome is known, and its
    // result is Rejected. Only the waited kill in the next test ends with Accepted.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The worker's refresh reaches the list through the GUI thread.
    EXPECT_TRUE(WaitFor([&] { return RowOfPid(*view, child.pid()) < 0; }));
    EXPECT_FALSE(ProcessRuns(child.pid()));
}

TEST_F(KillFlowTest, WaitedKillClosesTheDialogWithOk)
{
    TestChild child;
    GetSettings().waitForTermination = 1;
    CKillDialog dialog(KeyOf(child.pid()), Processes(), QStringLiteral("/bin/testchild"), {-1, -1});
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("kill")), Qt::LeftButton);
    // Nothing is polled here: the click returns only after the waited kill has finished, so the
    // result and the end of the process can be checked at once.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(ProcessRuns(child.pid()));
}

TEST_F(KillFlowTest, FailureReportClearsTheSettingAndBeepsAfterwards)
{
    TestChild child;
    ProcessKey stale = KeyOf(child.pid());
    // Same pid, other start time: the key now names a process that does not exist. The kill must
    // be refused although the pid is in use, which is why the child is still running at the end.
    stale.startTime += 1;
    GetSettings().reportOnFailedTerm = 1;
    QString shown;
    AnswerOptionBox(false, &shown);
    KillRequestArgs args;
    args.params.process = stale;
    args.params.report = true;
    args.params.path = "/opt/x/sleep";
    args.params.name = "sleep";
    args.list = view.get();
    args.refresh = [] {};
    // True means only that the request was started. Its outcome arrives later through the event
    // loop, so the test polls for it.
    ASSERT_TRUE(StartKillRequest(args, Processes()));
    // The answer unticks the box's option, and that choice is written back to the setting. The
    // text is complete by then, because it is read before the click.
    EXPECT_TRUE(WaitFor([] { return GetSettings().reportOnFailedTerm.load() == 0; }));
    EXPECT_EQ(shown, QStringLiteral("Cant kill\n/opt/x/sleep.\n\nNo such process."));

    std::atomic<int> beeps{0};
    SetBeepHandler([&] { ++beeps; });
    // Reads the setting that the first report has just cleared, so report is now false and the
    // same failure gives one beep instead of a box.
    args.params.report = GetSettings().reportOnFailedTerm.load() != 0;
    ASSERT_TRUE(StartKillRequest(args, Processes()));
    EXPECT_TRUE(WaitFor([&] { return beeps.load() == 1; }));
    EXPECT_TRUE(ProcessRuns(child.pid()));
}

TEST_F(KillFlowTest, RefusedKillOfARowWithoutAPathShowsTheNameAndTheReason)
{
    // The identity of a process that has ended: the system answers "no such process".
    TestChild child;
    ProcessKey stale = KeyOf(child.pid());
    stale.startTime += 1;
    // In the waited case the report opens during the click itself, so the box's answer is armed
    // before the click and the text can be compared right after it.
    GetSettings().waitForTermination = 1;
    GetSettings().reportOnFailedTerm = 1;
    int beeps = 0;
    SetBeepHandler([&] { ++beeps; });
    CKillDialog dialog(stale, Processes(), QString(), {-1, -1});
    // The path is empty, so the report has to fall back to this name in its second line.
    dialog.SetProcessName(QStringLiteral("kworker"));
    dialog.show();
    QString shown;
    AnswerOptionBox(true, &shown);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("kill")), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("Cant kill\nkworker.\n\nNo such process."));
    // The report takes the place of the beep. After the refusal the dialog stays open, unlike
    // after a kill that worked.
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(ProcessRuns(child.pid()));
}

TEST_F(KillFlowTest, PriorityEditorOffersTheClassesAndSetsIdle)
{
    // Linux keeps the nice value per thread, so a child with three threads shows whether the
    // change reaches all of them and not just the main one.
    TestChild child({"--threads", "3"});
    view->show();
    view->Refill();
    const int row = RowOfPid(*view, child.pid());
    ASSERT_GE(row, 0);
    SelectRow(*view, row);
    // The column may lie outside the visible part of the list; the cell is scrolled into view
    // before the editor is placed over it.
    view->scrollTo(view->Model().index(row, ColumnIndex(ProcessColumn::ColProcessPriority)));
    view->Commands().OpenPriorityEditor(row, ColumnIndex(ProcessColumn::ColProcessPriority));
    QComboBox* editor = view->Commands().PriorityEditor();
    ASSERT_NE(editor, nullptr);
    QStringList items;
    for (int i = 0; i < editor->count(); ++i)
        items << editor->itemText(i);
    EXPECT_EQ(items, (QStringList{"Real Time", "High", "Normal", "Idle"}));
    // The child has the class this test started with (Normal at nice 0); a class the editor
    // does not offer selects no entry.
    const std::map<std::uint32_t, QString> offered = {{kRealtimePriorityClass, "Real Time"},
                                                      {kHighPriorityClass, "High"},
                                                      {kNormalPriorityClass, "Normal"},
                                                      {kIdlePriorityClass, "Idle"}};
    // For a starting class that is not in the table, the editor must show an empty text rather
    // than a wrong class.
    const auto start = offered.find(StartingPriorityClass());
    EXPECT_EQ(editor->currentText(), start == offered.end() ? QString() : start->second);
    EXPECT_TRUE(editor->isVisible());
    const QRect cell =
        view->visualRect(view->Model().index(row, ColumnIndex(ProcessColumn::ColProcessPriority)));
    // The editor starts one pixel to the right of the cell's left edge but keeps the cell's full
    // width.
    EXPECT_EQ(editor->geometry().left(), cell.left() + 1);
    EXPECT_EQ(editor->geometry().width(), cell.width());

    editor->hidePopup();
    // Emits the signal directly, as if the user had picked the entry, so the test does not depend
    // on clicks in the popup.
    emit editor->activated(editor->findText(QStringLiteral("Idle")));
    EXPECT_FALSE(editor->isVisible());
    for (pid_t tid : ThreadIds(child.pid())) {
        errno = 0;
        // PRIO_PROCESS with a thread id reads the nice value of that single thread; each one must
        // be at 16.
        EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), 16) << tid;
    }
    // The row is looked up again because it may have moved. The test makes no Refill() call here,
    // so the new class must show up through the command itself.
    const int after = RowOfPid(*view, child.pid());
    ASSERT_GE(after, 0);
    EXPECT_EQ(view->Model().CellText(after, ColumnIndex(ProcessColumn::ColProcessPriority)),
              QStringLiteral("Idle (64)"));
}

TEST_F(KillFlowTest, ContextMenuHasTheItemsAndCopiesTheClickedCell)
{
    TestChild child;
    view->show();
    view->Refill();
    const int row = RowOfPid(*view, child.pid());
    ASSERT_GE(row, 0);
    SelectRow(*view, row);
    // The caller owns the menu that is returned, and the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(view->BuildContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Refresh\tCtrl+N", "Properties\u2026", "Notify",
                                  "Kill\u2026\tDel", "Send Si&gnal", "S&uspend Process",
                                  "Resu&me Process", "Update Timeout", "Auto Update", "Copy"}));
    for (QAction* a : menu->actions()) {
        if (CommandOf(a) == cmd::ID_NOTIFY) {
            EXPECT_FALSE(a->isEnabled());  // the child has no window
        }
    }

    view->scrollTo(view->Model().index(row, 0));
    const QRect cell =
        view->visualRect(view->Model().index(row, ColumnIndex(ProcessColumn::ColThreadsCount)));
    // The cell to copy is found from the global position, not from the selection. The row is
    // selected, yet only the thread count under the point is copied: "1" for a child started
    // without extra threads.
    view->RunContextCommand(cmd::ID_EDIT_COPY, view->viewport()->mapToGlobal(cell.center()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1"));
}

TEST(ListExport, BytesOfTheTwoColumnExampleAndOfAnEmptyList)
{
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"A", "B"});
    model.appendRow({new QStandardItem("1"), new QStandardItem("2")});
    // Every cell, the last one included, is followed by a tab, and every line ends with CR LF. The
    // header "A\tB\t" is 4 characters long and has 4 dashes under it; a list without columns still
    // gets one dash.
    EXPECT_EQ(ListExportBytes(model), QByteArray("A\tB\t\r\n----\r\n1\t2\t\r\n"));
    QStandardItemModel empty;
    EXPECT_EQ(ListExportBytes(empty), QByteArray("\r\n-\r\n"));

    QTemporaryDir dir;
    model.appendRow({new QStandardItem(QString::fromUtf8("Ω進程")), new QStandardItem("")});
    const QString path = dir.filePath("list.txt");
    QString error;
    ASSERT_TRUE(WriteListFile(model, path, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text is written as UTF-8 without a byte order mark, and the empty second cell still gets
    // its tab.
    EXPECT_EQ(f.readAll(), QByteArray("A\tB\t\r\n----\r\n1\t2\t\r\n") +
                               QString::fromUtf8("Ω進程\t\t\r\n").toUtf8());
    // Missing directories are not created: the call fails and fills in the error text.
    EXPECT_FALSE(WriteListFile(model, dir.filePath("no/such/dir/x.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    // This device can be opened, but writes to it fail for lack of space. It shows that a failure
    // after a successful open is reported too. The error is cleared first, since the failure above
    // left a text in it.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        error.clear();
        EXPECT_FALSE(WriteListFile(model, QStringLiteral("/dev/full"), &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ListExport, CopyRules)
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"A", "B", "C"});
    model.appendRow({new QStandardItem("a1"), new QStandardItem(""), new QStandardItem("c1")});
    model.appendRow({new QStandardItem("a2"), new QStandardItem("b2"), new QStandardItem("c2")});
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(400, 200);
    view.show();
    // Gives the centre of a cell in global coordinates, the form in which the copy functions take
    // the mouse position.
    auto at = [&](int r, int c) {
        return view.viewport()->mapToGlobal(view.visualRect(model.index(r, c)).center());
    };
    // A point below the two rows, so it hits no cell.
    const QPoint outside = view.viewport()->mapToGlobal(QPoint(5, 190));

    // Nothing selected, no cell: nothing to copy, a beep.
    int beeps = 0;
    SetBeepHandler([&] { ++beeps; });
    EXPECT_FALSE(CanCopyListText(view, outside));
    CopyListText(view, outside);
    EXPECT_EQ(beeps, 1);

    view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    // Over a cell with text: that cell only, whatever is selected.
    EXPECT_EQ(ListCopyText(view, at(1, 1)), QStringLiteral("b2"));
    CopyListText(view, at(1, 2));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("c2"));
    // Over an empty cell or outside the rows: the selection-mark row, no trailing tab.
    EXPECT_EQ(ListCopyText(view, at(0, 1)), QStringLiteral("a1\t\tc1"));
    EXPECT_EQ(ListCopyText(view, outside), QStringLiteral("a1\t\tc1"));
    EXPECT_TRUE(CanCopyListText(view, outside));
    // Still the one beep from the empty case: a copy that finds text does not beep.
    EXPECT_EQ(beeps, 1);
    SetBeepHandler({});

    QMenu menu;
    AppendCopyItem(menu);
    // The second call must add nothing, so the menu has one separator and one Copy item.
    AppendCopyItem(menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_TRUE(menu.actions()[0]->isSeparator());
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(CommandOf(menu.actions()[1]), cmd::ID_EDIT_COPY);
}

TEST(FileDialogEx, NameFiltersForQt)
{
    // The input holds pairs of label and pattern split by "|" and closed by "||"; only the labels
    // are kept. "*.*" becomes "*", which also matches file names without a dot.
    EXPECT_EQ(CFileDialogEx::NameFilters(
                  QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||")),
              (QStringList{"Text Files (*.txt)", "All Files (*)"}));
}

TEST(ListExport, ControlsAndInvalidBytesOfNamesAreEscapedInSavedAndCopiedLists)
{
    // A process list row as a snapshot gives it: a name and a path with a tab, a line feed, a
    // terminal escape, a backslash and bytes that are not UTF-8.
    ProcessRow p;
    p.key = {4242, 1};
    p.cells = {"a\tb\nc",
               "/opt/x\xff\\y/\x1b[2J\xc3\xa9",
               "1",
               "1",
               "Normal (32)",
               "8",
               "0",
               "Not Defined",
               "4242",
               "user",
               "",
               "1.0 MiB",
               "2.0 MiB",
               "a\\x1b b",
               "10:00:00",
               "Sleeping"};
    CProcessModel model;
    model.Refresh({p}, -1);
    // The classic columns: those the row has cells for.
    std::vector<int> classic(kClassicProcessColumnCount);
    std::iota(classic.begin(), classic.end(), 0);
    // Control characters become visible escapes, the invalid byte 0xFF becomes the four characters
    // \xff, and a backslash is doubled so that it cannot be mistaken for the start of an escape.
    // The bytes C3 A9 are valid UTF-8 and stay as they are. The tabs between cells remain real
    // tabs.
    const QByteArray row = "a\\tb\\nc\t/opt/x\\xff\\\\y/\\x1b[2J\xc3\xa9\t1\t1\tNormal (32)\t8\t0\t"
                           "Not Defined\t\r\n";
    const QByteArray bytes = ListExportBytes(model, classic);
    EXPECT_TRUE(bytes.endsWith("\r\n" + row)) << bytes.toStdString();
    // One line feed each for the header, the dashes and the row. The line feed inside the name
    // must not add a fourth, or one process would fill two lines.
    EXPECT_EQ(bytes.count('\n'), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    QString error;
    ASSERT_TRUE(WriteListFile(model, classic, path, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);

    // Copy: a cell alone, and the selected row (of the columns the list shows).
    QTableView view;
    view.setModel(&model);
    // Hides the columns after the classic ones, so the visible columns match the set used for the
    // export and both outputs can be compared.
    for (int c = kClassicProcessColumnCount; c < model.columnCount(); ++c)
        view.horizontalHeader()->hideSection(c);
    EXPECT_EQ(VisibleListColumns(view), classic);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(600, 200);
    view.show();
    // The list draws cells that keep bytes which are not UTF-8.
    EXPECT_FALSE(view.grab().isNull());
    const QPoint pathCell = view.viewport()->mapToGlobal(
        view.visualRect(model.index(0, ColumnIndex(ProcessColumn::ColPath))).center());
    EXPECT_EQ(ListCopyText(view, pathCell).toUtf8(),
              QByteArray("/opt/x\\xff\\\\y/\\x1b[2J\xc3\xa9"));
    view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    const QPoint outside = view.viewport()->mapToGlobal(QPoint(5, 190));
    // A copied row lacks the last tab and the line end, so they are added before it is compared
    // with the exported row.
    EXPECT_EQ(ListCopyText(view, outside).toUtf8() + "\t\r\n", row);
}

TEST(FileMenu, MenuForAFileAndNoneForAMissingOne)
{
    // A missing file and an empty path both give null instead of a menu, so callers must test the
    // pointer.
    EXPECT_EQ(BuildShellFileMenu(nullptr, QStringLiteral("/no/such/file")), nullptr);
    EXPECT_EQ(BuildShellFileMenu(nullptr, QString()), nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    {
        // The inner block closes the file, which puts its content on disk before the path is used.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello\n");
    }
    std::unique_ptr<QMenu> menu(BuildShellFileMenu(nullptr, path));
    ASSERT_NE(menu, nullptr);
    for (const char* name : {"open", "openFolder", "copyPath", "properties"})
        EXPECT_NE(menu->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
    menu->findChild<QAction*>(QStringLiteral("copyPath"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
}

TEST(FileProperties, OwnDialogShowsTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345");
        // Set explicitly so that the result does not depend on the umask: 0400 + 0200 + 0040 =
        // 0640, shown as -rw-r-----.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    }
    CFilePropertiesDialog dialog(path);
    EXPECT_EQ(dialog.Value(ids::IDS_PROP_PATH), path);
    EXPECT_EQ(dialog.Value(ids::IDS_PROP_SIZE), QStringLiteral("5 bytes"));
    EXPECT_EQ(dialog.Value(ids::IDS_PROP_MODE), QStringLiteral("-rw-r----- (0640)"));
    EXPECT_FALSE(dialog.Value(ids::IDS_PROP_MODIFIED).isEmpty());
    // 0100000 marks a regular file and gives the leading "-". The set-user-ID bit 04000 turns the
    // owner's "x" into "s", and the number keeps that digit but drops the file type: 4755.
    EXPECT_EQ(FileModeText(0104755), QStringLiteral("-rwsr-xr-x (4755)"));
    EXPECT_FALSE(ShowFileProperties(QStringLiteral("/no/such/file")));
}
