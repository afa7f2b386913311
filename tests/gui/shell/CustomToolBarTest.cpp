// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the customizable toolbar (removing, customizing, stored layouts, drop-downs) and the
// frame's View menu, its bars' layout and minimizing, the filter field and the process count.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>
#include <memory>

#include "CustomizeToolbarDialog.h"
#include "CustomToolBar.h"
#include "KesDoc.h"
#include "MainFrame.h"
#include "ProcessFilterEdit.h"
#include "ProcessView.h"
#include "Settings.h"
#include "TrayIcon.h"
#include "res/MenuTables.h"
#include "shell/ToolbarLayout.h"

// Runs a live main frame through its command router, toolbar, dialogs and key events, then checks
// the widgets and, where layouts persist, the bytes in the settings file. The fixture clears the
// stored toolbar layout and opens a new frame for a test. The restart tests destroy that frame, so
// that it stores its state, and call Open() again to have a second frame read it back. The
// settings file outlives the frames, so what one test leaves there can reach the next. The last
// test does without the frame and builds a bare toolbar.
int qInitResources_kestrum();

namespace {

// Declines whatever command it is asked about, so the states and effects seen in these tests don't
// come from the application object.
class NoApplication : public CCommandTarget {
public:
    bool QueryCommand(cmd::Id, CCmdUI&) override { return false; }
    void RunCommand(cmd::Id) override {}
};

bool Has(const std::vector<cmd::Id>& layout, cmd::Id id)
{
    return std::find(layout.begin(), layout.end(), id) != layout.end();
}

// The frame is declared last and so destroyed first, while the document and application it was
// given still exist.
struct FrameFixture : ::testing::Test {
    CKesDoc document;
    NoApplication application;
    std::unique_ptr<CMainFrame> frame;

    void SetUp() override
    {
        qInitResources_kestrum();
        // Every test starts with the resource layout: nothing saved, nothing pending.
        FlushSettings();
        // The temporary QSettings writes the removal out when it is destroyed at the end of this
        // statement, before Open() builds a toolbar. Just this key is cleared; the stored layout
        // of the bars stays.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarvelsoft"),
                  QStringLiteral("Kestrum"))
            .remove(QStringLiteral("ToolBarButtonsState"));
        Open();
    }
    // For a restart, call frame.reset() first. The assignment below builds the new frame before it
    // destroys the old one, so otherwise the new frame would read the settings before the old one
    // had saved its layout.
    void Open()
    {
        frame = std::make_unique<CMainFrame>(document, application);
        frame->resize(1000, 600);
        frame->show();
        // Button positions and visibility are dependable only once the window is really on screen.
        // ASSERT_TRUE returns from the function it stands in, which is why Open() returns void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    CCustomToolBar& ToolBar() { return *frame->ToolBar(); }
    static QString StoreFile()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                         QStringLiteral("Tarvelsoft"), QStringLiteral("Kestrum"))
            .fileName();
    }
    // Reads the raw file instead of asking QSettings, which could answer from values not yet
    // written. A file that can't be opened gives an empty text.
    static QByteArray StoreText()
    {
        QFile file(StoreFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The point is relative to the button's parent widget. Without such a button it is (-1, -1),
    // which lies outside the toolbar.
    QPoint CentreOf(cmd::Id id)
    {
        QToolButton* b = ToolBar().ButtonOf(id);
        return b ? b->geometry().center() : QPoint(-1, -1);
    }
};

TEST_F(FrameFixture, StatusBarShowsTheSystemLoadAndRefreshesItWithTheList)
{
    const QLabel* pane = frame->findChild<QLabel*>(QStringLiteral("SystemLoadPane"));
    ASSERT_NE(pane, nullptr);
    // There is no ^ in front, so the pattern fits with or without a CPU part before it, for
    // example "Memory 7.9 GiB of 15.6 GiB".
    const QRegularExpression memory(
        QStringLiteral("Memory \\d+(\\.\\d)? [KMGT]?i?B of \\d+(\\.\\d)? [KMGT]?i?B$"));
    EXPECT_TRUE(memory.match(pane->text()).hasMatch()) << pane->text().toStdString();
    // After a refill the CPU share since the previous sample comes first.
    ASSERT_TRUE(frame->Router().Execute(cmd::ID_REFRESH));
    const QRegularExpression both(QStringLiteral("^CPU \\d+\\.\\d%  Memory "));
    EXPECT_TRUE(both.match(pane->text()).hasMatch()) << pane->text().toStdString();
    EXPECT_TRUE(memory.match(pane->text()).hasMatch()) << pane->text().toStdString();
}

TEST_F(FrameFixture, ContextMenuOffersRemovalOnAButtonOnly)
{
    EXPECT_EQ(ToolBar().Layout(), ToolBar().ResourceLayout());

    QAction* remove = nullptr;
    int index = -1;
    // The caller owns the returned menu. The other two results come back through the pointers: the
    // remove action and the button's position in the layout.
    std::unique_ptr<QMenu> menu(
        ToolBar().CreateContextMenu(CentreOf(cmd::ID_KILL), &remove, &index));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("Remove From ToolBar [Kill]"));
    EXPECT_EQ(remove->property("kesRemoveItemId").toUInt(), 32799u);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 6);  // 146's four items, a separator, the remove item
    EXPECT_TRUE(items[4]->isSeparator());
    EXPECT_EQ(CommandOf(items[0]), cmd::ID_CUSTOMIZE_TOOLBAR);
    // Positions count from 0, so Kill is the second item. This is the index that RemoveButton()
    // takes.
    EXPECT_EQ(index, 1);

    // On the empty part of the toolbar: menu 146 alone.
    const QPoint empty(ToolBar().width() - 3, ToolBar().height() / 2);
    std::unique_ptr<QMenu> plain(ToolBar().CreateContextMenu(empty, &remove, &index));
    ASSERT_TRUE(plain);
    // `remove` still held the first menu's action, so this also proves that the call resets it
    // when no button is hit.
    EXPECT_EQ(remove, nullptr);
    EXPECT_EQ(plain->actions().size(), 4);
}

TEST_F(FrameFixture, RemovedButtonStaysRemovedAfterRestart)
{
    QAction* remove = nullptr;
    int index = -1;
    std::unique_ptr<QMenu> menu(
        ToolBar().CreateContextMenu(CentreOf(cmd::ID_KILL), &remove, &index));
    ASSERT_TRUE(remove);
    ASSERT_TRUE(ToolBar().RemoveButton(index));
    EXPECT_FALSE(Has(ToolBar().Layout(), cmd::ID_KILL));
    EXPECT_EQ(ToolBar().ButtonOf(cmd::ID_KILL), nullptr);
    // The test owns this menu, so it has to go before the frame. Were it a child of the toolbar,
    // the frame would delete it too and the unique_ptr would delete it a second time.
    menu.reset();

    frame.reset();  // the toolbar saves its layout when it goes
    Open();
    EXPECT_FALSE(Has(ToolBar().Layout(), cmd::ID_KILL));
    EXPECT_TRUE(Has(ToolBar().Layout(), cmd::ID_REFRESH));
    // One entry fewer than the resource layout: the restart dropped nothing besides Kill.
    EXPECT_EQ(ToolBar().Layout().size(), ToolBar().ResourceLayout().size() - 1);
}

TEST_F(FrameFixture, CustomizeDialogSavesWhenClosedAndResetsToTheLayoutSavedLast)
{
    ToolBar().RemoveButton(1);  // Kill, not saved yet
    {
        CCustomizeToolbarDialog dialog(ToolBar(), frame.get());
        // Every resource button is offered: on the toolbar or in the available list.
        int offered = 0;
        // Separators carry the id 0 and buttons a nonzero one, so the comparison adds 1 for a
        // button and 0 for a separator.
        for (QListWidget* list : {dialog.AvailableList(), dialog.CurrentList()})
            for (int i = 0; i < list->count(); ++i)
                offered += list->item(i)->data(Qt::UserRole).toUInt() != 0;
        EXPECT_EQ(offered, 8);
        ASSERT_EQ(dialog.AvailableList()->count(), 2);  // a separator and Kill
        // The first argument is the row in the available list, the second the position on the
        // toolbar. Row 0 is the separator, so Kill is row 1.
        EXPECT_TRUE(dialog.InsertButton(1, 0));         // Kill at the front
        EXPECT_EQ(ToolBar().Layout().front(), cmd::ID_KILL);
        // Kill goes from position 0 to 1 and the button it had displaced is in front again, hence
        // saved[1] below.
        EXPECT_TRUE(dialog.MoveButton(0, 1));
        dialog.done(QDialog::Accepted);
    }
    std::vector<cmd::Id> saved;
    ASSERT_TRUE(ToolBar().SavedLayout(saved));
    EXPECT_EQ(saved, ToolBar().Layout());
    EXPECT_EQ(saved[1], cmd::ID_KILL);
    // In the file at once, not only at exit.
    EXPECT_TRUE(StoreText().contains("ToolBarButtonsState=\"@ByteArray(" +
                                     QByteArray::fromStdString(EncodeToolbarLayout(saved)) + ")\""))
        << StoreText().toStdString();

    CCustomizeToolbarDialog dialog(ToolBar(), frame.get());
    // Position 1 is Kill. Taking it out before position 0 keeps both indexes valid, as a removal
    // shifts what follows it. This dialog hasn't been closed, so the saved layout is still the
    // first dialog's.
    EXPECT_TRUE(dialog.RemoveButton(1));
    EXPECT_TRUE(dialog.RemoveButton(0));
    EXPECT_FALSE(Has(ToolBar().Layout(), cmd::ID_KILL));
    dialog.ResetLayout();
    EXPECT_EQ(ToolBar().Layout(), saved);
    EXPECT_NE(ToolBar().ButtonOf(cmd::ID_KILL), nullptr);
    EXPECT_NE(ToolBar().ButtonOf(cmd::ID_KILL)->menu(), nullptr);  // the drop-down is back
}

// A settings file whose layout holds 65 000 separators and the Kill button many times over:
// the window opens at once with at most the buttons and as many separators, and the exit writes
// back what was kept.
TEST_F(FrameFixture, DamagedLayoutIsReadBoundedAndWrittenBack)
{
    // The old frame saves its layout when it goes, and the flush writes out what is pending. Both
    // must happen before the file is replaced by hand, or they would overwrite the damaged layout.
    frame.reset();
    ASSERT_TRUE(FlushSettings());
    QByteArray layout;
    // Eight characters per round make about 520 KB of layout. The refresh button stands at the
    // very end, so a reader that stopped at the limit would lose it.
    for (int i = 0; i < 65000; ++i)
        layout += "0,32775,";
    layout += "32774";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(StoreFile()).path()));
    QFile file(StoreFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QSettings keeps keys without a group under [General], where the toolbar will look for this
    // one.
    file.write("[General]\nToolBarButtonsState=\"@ByteArray(" + layout + ")\"\n");
    file.close();

    QElapsedTimer timer;
    timer.start();
    Open();
    EXPECT_LT(timer.elapsed(), 2000);
    // Worked through: the first separator and the first Kill are kept, later Kills are dropped as
    // duplicates, and separators are kept until there are 8, as many as the resource buttons. The
    // refresh button at the end still gets in, which makes 10 entries.
    const std::vector<cmd::Id> kept = {0, cmd::ID_KILL, 0, 0, 0, 0, 0, 0, 0, cmd::ID_REFRESH};
    EXPECT_EQ(ToolBar().Layout(), kept);
    EXPECT_EQ(ToolBar().actions().size(), static_cast<qsizetype>(kept.size()));

    frame.reset();
    CSettings settings;
    ASSERT_TRUE(settings.SaveSettings());  // the exit's one write
    EXPECT_TRUE(StoreText().contains("ToolBarButtonsState=\"@ByteArray(" +
                                     QByteArray::fromStdString(EncodeToolbarLayout(kept)) + ")\""))
        << StoreText().left(200).toStdString();
    EXPECT_LT(StoreText().size(), 4096);
}

TEST_F(FrameFixture, DropDownsCarryTheirMenusStatesAndDefaultItem)
{
    // This button already has its drop-down, so a second one is refused and the loop below still
    // finds the first.
    EXPECT_FALSE(ToolBar().AddDropDown(cmd::ID_AUTO_UPDATE, 144, 0));
    for (cmd::Id id : {cmd::ID_KILL, cmd::ID_AUTO_UPDATE}) {
        QToolButton* b = ToolBar().ButtonOf(id);
        ASSERT_TRUE(b);
        // In this mode the arrow opens the menu while the rest of the button still runs its
        // command.
        EXPECT_EQ(b->popupMode(), QToolButton::MenuButtonPopup);
        EXPECT_EQ(b->menu(), ToolBar().DropDownMenu(id));
    }
    QMenu* kill = ToolBar().DropDownMenu(cmd::ID_KILL);
    ASSERT_TRUE(kill->defaultAction());
    EXPECT_EQ(kill->defaultAction()->text(), QStringLiteral("Kill…\tDel"));
    EXPECT_EQ(ToolBar().DropDownMenu(cmd::ID_AUTO_UPDATE)->defaultAction(), nullptr);

    // The rate menu shows the same marks as the main menu.
    QMenu* rates = ToolBar().DropDownMenu(cmd::ID_AUTO_UPDATE);
    // Emitting the signal by hand brings the marks up to date without opening a popup.
    emit rates->aboutToShow();
    int checked = 0;
    for (QAction* a : rates->actions()) {
        const cmd::Id id = CommandOf(a);
        if (id == 0)
            continue;
        const CCmdUI ui = frame->Router().QueryState(id);
        EXPECT_EQ(a->isEnabled(), ui.Enabled()) << id;
        EXPECT_EQ(a->isChecked(), ui.Check() == 1) << id;
        // The menu also holds the auto-update switch itself, which may be ticked too. Leaving it
        // out of the count, exactly one rate must be ticked.
        checked += a->isChecked() && id != cmd::ID_AUTO_UPDATE;
    }
    EXPECT_EQ(checked, 1);
}

TEST_F(FrameFixture, CustomizeToolbarIsEnabledOnlyWhileTheToolbarShows)
{
    EXPECT_TRUE(frame->Router().QueryState(cmd::ID_CUSTOMIZE_TOOLBAR).Enabled());
    ToolBar().hide();
    EXPECT_FALSE(frame->Router().QueryState(cmd::ID_CUSTOMIZE_TOOLBAR).Enabled());
}

TEST_F(FrameFixture, ViewMenuTicksTheBarsThatShowAndTogglesThem)
{
    // Running the command twice leaves the bar shown, as the menu check below expects and as the
    // stored bar layout should stay for later tests.
    for (cmd::Id id : {cmd::ID_VIEW_MODULES, cmd::ID_VIEW_THREADS, cmd::ID_VIEW_FILES}) {
        EXPECT_EQ(frame->Router().QueryState(id).Check(), 1) << id;
        ASSERT_TRUE(frame->Router().Execute(id));
        EXPECT_EQ(frame->Router().QueryState(id).Check(), 0) << id;
        ASSERT_TRUE(frame->Router().Execute(id));
        EXPECT_EQ(frame->Router().QueryState(id).Check(), 1) << id;
    }
    // The View menu shows the same when it opens.
    QMenu* view = frame->menuBar()->actions().at(2)->menu();
    ASSERT_TRUE(view);
    // The menu is really opened here, so its ticks are those that a user would see.
    view->popup(frame->mapToGlobal(QPoint(40, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    for (QAction* a : view->actions()) {
        if (CommandOf(a) == cmd::ID_VIEW_MODULES || CommandOf(a) == cmd::ID_VIEW_THREADS ||
            CommandOf(a) == cmd::ID_VIEW_FILES) {
            EXPECT_TRUE(a->isChecked()) << a->text().toStdString();
        }
    }
    view->hide();
}

TEST_F(FrameFixture, AHiddenFilesBarStaysHiddenAfterRestart)
{
    QMenu* view = frame->menuBar()->actions().at(2)->menu();
    ASSERT_TRUE(view);
    const QList<QAction*> items = view->actions();
    const auto files = std::find_if(items.begin(), items.end(),
                                    [](QAction* a) { return CommandOf(a) == cmd::ID_VIEW_FILES; });
    ASSERT_NE(files, items.end());
    EXPECT_EQ((*files)->text(), QStringLiteral("&Files"));
    // Looks the bar up anew on each call, through `this`: after the restart the frame is another
    // object and a kept pointer would dangle.
    auto bar = [this](const char* name) {
        return frame->findChild<QDockWidget*>(QString::fromLatin1(name));
    };
    ASSERT_TRUE(bar("FilesBar"));
    EXPECT_EQ(bar("FilesBar")->windowTitle(), QStringLiteral("Files [0]"))
        << "no process is selected: nothing listed";
    ASSERT_TRUE(frame->Router().Execute(cmd::ID_VIEW_FILES));
    EXPECT_FALSE(bar("FilesBar")->isVisible());

    frame.reset();  // the frame saves the bar layout when it goes
    Open();
    EXPECT_FALSE(bar("FilesBar")->isVisible());
    EXPECT_TRUE(bar("ThreadsBar")->isVisible());
    EXPECT_EQ(frame->Router().QueryState(cmd::ID_VIEW_FILES).Check(), 0);
    // Besides testing the way back, this leaves the files bar shown in the layout saved at exit.
    // SetUp() doesn't clear that layout, and the View menu test expects the bar to be visible.
    ASSERT_TRUE(frame->Router().Execute(cmd::ID_VIEW_FILES));
    EXPECT_TRUE(bar("FilesBar")->isVisible());
}

TEST_F(FrameFixture, FilterFieldAboveTheListAndTheCountInItsOwnPane)
{
    CProcessView* view = frame->FindProcessView();
    view->InitialUpdate();
    CProcessFilterEdit* edit = frame->FilterEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    // Both positions are converted to the frame's coordinates, since y values are comparable only
    // within the same widget.
    EXPECT_LT(edit->mapTo(frame.get(), QPoint(0, 0)).y(),
              view->mapTo(frame.get(), QPoint(0, 0)).y());
    QLabel* pane = frame->CountPane();
    ASSERT_NE(pane, nullptr);
    const int total = view->Model().TotalCount();
    EXPECT_EQ(pane->text(), QStringLiteral("%1 processes").arg(total));

    // Ctrl+L goes through the route to the field; what it holds filters the list.
    frame->activateWindow();
    // Keyboard focus takes effect only in an active window; without this wait hasFocus() below
    // could be false although the shortcut worked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, QStringLiteral("no-such-process-kestrum"));
    EXPECT_EQ(view->Model().rowCount(), 0);
    // The total is matched as a pattern because the number of running processes may change during
    // the test.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^0 of \\d+ processes$")).match(pane->text()).hasMatch())
        << pane->text().toStdString();
    // Escape empties the filter, so the pane goes back to the plain count, compared with the
    // model's present total and not the earlier one.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(pane->text(), QStringLiteral("%1 processes").arg(view->Model().TotalCount()));
    // The View menu's Tree View switches the list to the tree.
    ASSERT_TRUE(frame->Router().Execute(cmd::ID_TREE_VIEW));
    EXPECT_TRUE(view->TreeView());
    EXPECT_EQ(frame->Router().QueryState(cmd::ID_TREE_VIEW).Check(), 1);
    ASSERT_TRUE(frame->Router().Execute(cmd::ID_TREE_VIEW));
    EXPECT_FALSE(view->TreeView());
}

TEST_F(FrameFixture, MinimizingWithoutATrayMinimizesTheWindow)
{
    // The offscreen platform has no tray: the window minimizes as any other.
    frame->setWindowState(Qt::WindowMinimized);
    // Lets the event loop deliver the change of window state before the checks.
    QTest::qWait(50);
    // Qt still counts a minimized window as visible, so this tells minimizing from hiding the
    // window in the tray.
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_FALSE(frame->TrayIcon()->IsInTray());
    EXPECT_EQ(AltTabIconWnd::ProxyOf(frame.get()), nullptr);
}

TEST(CustomToolBar, FloatingToolbarRefusesInsertionAndRemoval)
{
    QWidget owner;
    CCommandRouter router(&owner);
    CCustomToolBar bar(QStringLiteral("t"), router);
    bar.LoadToolBar({{cmd::ID_REFRESH, QString()}, {0, QString()}, {cmd::ID_KILL, QString()}});
    // Qt::Tool turns the toolbar into a window of its own, which is what isFloating() reports; no
    // main window is needed.
    bar.setWindowFlags(Qt::Tool);
    ASSERT_TRUE(bar.isFloating());
    CCustomizeToolbarDialog dialog(bar);
    EXPECT_FALSE(dialog.RemoveButton(0));
    EXPECT_FALSE(dialog.InsertButton(0, 0));
    EXPECT_TRUE(dialog.MoveButton(0, 1));  // reordering stays possible
    // Only the move took effect: refresh, separator, Kill became separator, refresh, Kill, with no
    // entry gained or lost.
    EXPECT_EQ(bar.Layout(), (std::vector<cmd::Id>{0, cmd::ID_REFRESH, cmd::ID_KILL}));
}

}  // namespace
