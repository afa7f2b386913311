// Kestrum - process viewer and task manager.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../sysinfo/linux/ModuleChild.h"
#include "../sysinfo/linux/TestChild.h"
#include "bars/FindModule.h"
#include "bars/FindModuleDialog.h"
#include "bars/ModulesBar.h"
#include "bars/ThreadsBar.h"
#include "processlist/SortToolkit.h"
#include "res/StringTable.h"
#include "shell/CommandRouter.h"
#include "shell/GuiUtil.h"
#include "shell/MenuStyle.h"
#include "shell/Settings.h"
#include "sysinfo/WindowServices.h"
#include "sysinfo/linux/LinuxModuleEnum.h"
#include "sysinfo/linux/LinuxThreadEnum.h"
#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"
#include "sysinfo/linux/ThreadHolder.h"
#include "tools/DetailColumns.h"
#include "util/Format.h"
#include "util/NumberFormat.h"

namespace {

// Recorded maps files, laid out like procfs with directories such as 100 and 200. Tests that use
// this root do not depend on what runs on the machine.
const std::string kMapsRoot = std::string(KES_TEST_DATA_DIR) + "/maps";

// A shown main window holding one bar; the bar's selected process is `selected`.
template <class Bar>
struct Host {
    QMainWindow window;
    // The window is the bar's Qt parent and deletes it, so the pointer is valid as long as the
    // Host.
    Bar* bar;
    ProcessId selected = kNoProcess;
    template <class Enum>
    explicit Host(Enum& e)
    {
        bar = new Bar(e, &window);
        window.addDockWidget(Qt::BottomDockWidgetArea, bar);
        ListBarLinks links;
        // The lambda captures this, so the Host must stay where it was built: a copy's links would
        // still read the first one's selected.
        links.selectedPid = [this] { return selected; };
        links.selectedPath = [] { return QStringLiteral("/usr/bin/Some Program.bin"); };
        bar->SetLinks(links);
        window.resize(800, 600);
        window.show();
        // Lets the window be laid out and painted before the test goes on, so that row positions
        // can be asked for.
        QCoreApplication::processEvents();
    }
};

// Rows follow the sort order and move on a refill, so tests look a thread up each time instead of
// remembering its row. The result is -1 when the thread is not listed.
int RowOfThread(CThreadsBar& bar, ThreadId tid)
{
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        if (bar.Model().RowAt(r).record.tid == tid)
            return r;
    return -1;
}

}  // namespace

// Follows one bar through three fills: a live child, a process that does not exist and the test's
// own process. The selection, the caption and the state of the suspend command are checked along
// the way.
TEST(ThreadsBarTest, CaptionCountsRowsAndSelectionFollowsTheThread)
{
    ModuleChild child(3);
    CNullWindowServices windows;
    CThreadHolder holder;
    CLinuxThreadEnum threads("/proc", windows, holder);
    Host<CThreadsBar> host(threads);
    CThreadsBar& bar = *host.bar;
    const auto pid = static_cast<ProcessId>(child.pid());

    bar.FillList(pid);
    EXPECT_EQ(bar.windowTitle(), "Threads [3]");
    EXPECT_EQ(bar.CurrentProcessId(), pid);
    EXPECT_FALSE(bar.List()->selectionModel()->hasSelection()) << "nothing selected stays so";

    // Select the last thread, sort the other way round, refill: the same thread is selected.
    std::vector<pid_t> tids = ThreadIds(child.pid());
    // Sorting makes the choice independent of the order in which the ids were listed; the highest
    // one is taken.
    std::sort(tids.begin(), tids.end());
    const auto chosen = static_cast<ThreadId>(tids.back());
    bar.List()->selectionModel()->setCurrentIndex(
        bar.Model().index(RowOfThread(bar, chosen), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    bar.FillList(pid);
    EXPECT_EQ(bar.GetSelectedThreadId(), chosen);
    EXPECT_EQ(bar.Model().CellText(RowOfThread(bar, chosen), ColThreadSuspended), "No");

    CCmdUI ui;
    ASSERT_TRUE(bar.QueryCommand(cmd::ID_SUSPEND_THREAD, ui));
    // Compared with what the enumerator reports, so the test holds both where ptrace works and
    // where a sandbox forbids it.
    EXPECT_EQ(ui.Enabled(), threads.IsOpenThreadAvailable());
    EXPECT_EQ(ui.Check(), 0);

    // A process that ended: an empty list, no selection left to keep.
    bar.FillList(0x7FFFFFF0);
    // The number lies above the highest process id Linux gives out, so First cannot read its stat
    // file and returns kNoThread.
    EXPECT_EQ(bar.windowTitle(), "Threads [0]");

    // Our own process: never suspendable.
    bar.FillList(static_cast<ProcessId>(::getpid()));
    // CanOpenThread refuses threads whose Tgid is our own process, whatever ptrace would allow,
    // and the bar shows that as "Not Defined".
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        EXPECT_EQ(bar.Model().CellText(r, ColThreadSuspended), "Not Defined");
    bar.List()->selectionModel()->setCurrentIndex(bar.Model().index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    CCmdUI own;
    ASSERT_TRUE(bar.QueryCommand(cmd::ID_SUSPEND_THREAD, own));
    // A row is selected here, so the command is disabled because of the thread and not for want of
    // a selection.
    EXPECT_FALSE(own.Enabled());
    EXPECT_EQ(own.Check(), 0);
}

// Runs the same command twice on one thread of a real child: the first run suspends it, the second
// resumes it. After each run the list is refilled, so the cell shows what the enumerator finds and
// not what the bar remembers.
TEST(ThreadsBarTest, SuspendShowsYesAndResumeRestores)
{
    ModuleChild child(3);
    CNullWindowServices windows;
    CThreadHolder holder;
    // The enumerator keeps a reference to the holder, and the bar works through the enumerator.
    // Declared in this order they are destroyed in reverse, so nothing outlives what it uses.
    CLinuxThreadEnum threads("/proc", windows, holder);
    if (!threads.IsOpenThreadAvailable())
        GTEST_SKIP() << "ptrace is not available here";
    Host<CThreadsBar> host(threads);
    CThreadsBar& bar = *host.bar;
    const auto pid = static_cast<ProcessId>(child.pid());
    bar.FillList(pid);
    std::vector<pid_t> tids = ThreadIds(child.pid());
    std::sort(tids.begin(), tids.end());
    const auto chosen = static_cast<ThreadId>(tids.back());
    auto select = [&] {
        bar.List()->selectionModel()->setCurrentIndex(
            bar.Model().index(RowOfThread(bar, chosen), 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // Finds the row anew on each call, since the fills in between may move it.
    auto suspendedCell = [&] {
        return bar.Model().CellText(RowOfThread(bar, chosen), ColThreadSuspended);
    };
    select();
    CCmdUI before;
    ASSERT_TRUE(bar.QueryCommand(cmd::ID_SUSPEND_THREAD, before));
    // A disabled command would make the rest of the test meaningless, so it stops here.
    ASSERT_TRUE(before.Enabled());
    bar.RunCommand(cmd::ID_SUSPEND_THREAD);
    bar.FillList(pid);
    EXPECT_EQ(suspendedCell(), "Yes");
    CCmdUI held;
    bar.QueryCommand(cmd::ID_SUSPEND_THREAD, held);
    EXPECT_EQ(held.Check(), 1);
    // The other threads are untouched.
    for (pid_t tid : tids) {
        // A stop signal would have stopped the whole process; "No" in the other rows shows that
        // just one thread was held.
        if (static_cast<ThreadId>(tid) != chosen) {
            EXPECT_EQ(bar.Model().CellText(RowOfThread(bar, static_cast<ThreadId>(tid)),
                                           ColThreadSuspended),
                      "No");
        }
    }
    // Selecting again keeps the second half independent of whether the refill kept the selection.
    select();
    bar.RunCommand(cmd::ID_SUSPEND_THREAD);
    bar.FillList(pid);
    // One suspend raised the holder's count to 1, so a single resume brings it to 0 and lets the
    // thread run.
    EXPECT_EQ(suspendedCell(), "No");
}

// The state letter of a thread's stat ('T': stopped by a signal, 't': traced and stopped).
char ThreadState(pid_t pid, pid_t tid)
{
    std::string text;
    ProcStat st;
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat";
    // A thread that is gone or cannot be read gives '?', which differs from 'T' and therefore
    // counts as not stopped.
    return ReadWholeFile(path, text) && ParseProcStat(text, st) ? st.state : '?';
}

// A SIGSTOP from elsewhere stops the whole process; only a SIGCONT to it resumes the threads.
// The bar shows them "Stopped", and Suspend is checked, disabled, and says why in its prompt;
// the command touches nothing.
TEST(ThreadsBarTest, AThreadStoppedByASignalShowsStoppedAndCannotBeToggled)
{
    ModuleChild child(3);
    CNullWindowServices windows;
    CThreadHolder holder;
    CLinuxThreadEnum threads("/proc", windows, holder);
    if (!threads.IsOpenThreadAvailable())
        GTEST_SKIP() << "ptrace is not available here";
    Host<CThreadsBar> host(threads);
    CThreadsBar& bar = *host.bar;
    CCommandRouter router(&host.window);
    // The bar is the only target on the route, so the state and prompt of the action come from its
    // QueryCommand.
    router.SetRoute([&] { return std::vector<CCommandTarget*>{&bar}; });
    QAction* suspend = router.Action(cmd::ID_SUSPEND_THREAD);
    const auto pid = static_cast<ProcessId>(child.pid());
    std::vector<pid_t> tids = ThreadIds(child.pid());
    std::sort(tids.begin(), tids.end());
    const pid_t chosen = tids.back();
    // Signals take effect some time after kill returns, so the states are polled: 200 tries 10 ms
    // apart, about 2 seconds, before giving up. With stopped false it waits until no thread is in
    // state 'T'.
    auto allInState = [&](bool stopped) {
        for (int i = 0; i < 200; ++i) {
            bool all = true;
            for (pid_t tid : tids)
                all = all && (ThreadState(child.pid(), tid) == 'T') == stopped;
            if (all)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };

    ::kill(child.pid(), SIGSTOP);
    ASSERT_TRUE(allInState(true));
    bar.FillList(pid);
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        EXPECT_EQ(bar.Model().CellText(r, ColThreadSuspended), "Stopped") << r;
    const int row = RowOfThread(bar, static_cast<ThreadId>(chosen));
    ASSERT_GE(row, 0);
    bar.List()->selectionModel()->setCurrentIndex(
        bar.Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The row names its thread by id and start time.
    EXPECT_EQ(bar.SelectedThread(), ThreadKeyOf(child.pid(), chosen));

    router.UpdateActions({suspend});
    EXPECT_FALSE(suspend->isEnabled());
    EXPECT_TRUE(suspend->isChecked());
    EXPECT_EQ(suspend->statusTip().toStdString(), LoadString(ids::IDS_THREAD_STOPPED_PROMPT));
    {
        // Resting on the disabled item of the bar's menu shows the reason in the status bar
        // (the program's menus let disabled items take the highlight).
        InstallMenuLooks();
        QStatusBar* status = host.window.statusBar();
        bar.SetRouter(&router);
        QString shown;
        bool found = false;
        // The context menu runs its own event loop inside sendEvent below, so the code that looks
        // at it must be queued beforehand. The timer fires in that inner loop.
        QTimer::singleShot(100, [&] {
            // Without a menu the lambda returns at once and found stays false, which fails the
            // check after sendEvent.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions()) {
                if (CommandOf(a) == cmd::ID_SUSPEND_THREAD) {
                    found = true;
                    EXPECT_FALSE(a->isEnabled());
                    // Highlighting the item sends its status tip. The message is read straight
                    // away, before closing the menu can clear it.
                    menu->setActiveAction(a);
                    shown = status->currentMessage();
                }
            }
            // Ends the menu's event loop; until then sendEvent does not return.
            menu->close();
        });
        // The event is aimed at the middle of the selected row, so opening the menu leaves the
        // selection on the same thread.
        const QPoint at = bar.List()->visualRect(bar.Model().index(row, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar.List()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(bar.List()->viewport(), &event);
        EXPECT_TRUE(found);
        EXPECT_EQ(shown.toStdString(), LoadString(ids::IDS_THREAD_STOPPED_PROMPT));
        EXPECT_EQ(bar.SelectedThread(), ThreadKeyOf(child.pid(), chosen)) << "the menu's refill";
    }
    // The router turns a disabled command down itself. The direct RunCommand below goes past the
    // router, so the bar has to refuse on its own, with one beep.
    EXPECT_FALSE(router.Execute(cmd::ID_SUSPEND_THREAD));
    int beeps = 0;
    SetBeepHandler([&] { ++beeps; });
    bar.RunCommand(cmd::ID_SUSPEND_THREAD);
    // The handler refers to the local beeps and is removed before that variable goes out of scope.
    SetBeepHandler({});
    EXPECT_EQ(beeps, 1);
    // A seized thread would show 't' here instead of 'T'.
    EXPECT_EQ(ThreadState(child.pid(), chosen), 'T') << "the thread was seized";

    ::kill(child.pid(), SIGCONT);
    // The refill must not start before the threads have left the stop, or it would still read
    // "Stopped".
    ASSERT_TRUE(allInState(false));
    bar.FillList(pid);
    EXPECT_EQ(bar.Model().CellText(RowOfThread(bar, static_cast<ThreadId>(chosen)), ColThreadSuspended),
              "No");
    router.UpdateActions({suspend});
    EXPECT_TRUE(suspend->isEnabled());
    EXPECT_FALSE(suspend->isChecked());
    // The reason has gone from the status tip and the command's ordinary prompt is back.
    EXPECT_EQ(suspend->statusTip(), CommandPrompt(cmd::ID_SUSPEND_THREAD));
}

namespace {

// Threads the test sets; records every suspend or resume it is asked for.
class CFakeThreadEnum final : public CThreadEnum {
public:
    // What a walk returns; a test replaces the list between fills to let threads end or start.
    // Each key is a process id, a thread id and a start time.
    std::vector<ThreadKey> threads;
    std::vector<ThreadKey> acted;

    bool IsOpenThreadAvailable() override { return true; }
    std::int32_t GetDeltaPriority() override { return 0; }
    std::int32_t GetBasePriority() override { return 8; }
    // The process id is ignored: every walk covers the whole list, whichever process the bar asks
    // for.
    ThreadId First(ProcessId) override
    {
        m_at = 0;
        return Next();
    }
    ThreadId Next() override
    {
        if (m_at >= threads.size())
            return kNoThread;
        m_current = threads[m_at++];
        return m_current.tid;
    }
    ThreadKey GetThreadKey() override { return m_current; }
    bool CanOpenThread(const ThreadKey& t) override { return Exists(t); }
    bool SuspendOrResumeThread(const ThreadKey& t, bool) override
    {
        // Recorded before the thread is looked up, so a request for a thread that has ended shows
        // up in acted as well.
        acted.push_back(t);
        return Exists(t);
    }

private:
    bool Exists(const ThreadKey& t) const
    {
        // Compares the whole key. After thread 9 with start time 100 is replaced by 9 with start
        // time 250, the old key no longer exists.
        return std::find(threads.begin(), threads.end(), t) != threads.end();
    }
    std::size_t m_at = 0;
    ThreadKey m_current;
};

}  // namespace

// The selected thread ends while a menu is open on it and its id goes to a new thread; the
// list refreshes under the menu. Suspend chosen from that menu then reaches no thread.
TEST(ThreadsBarTest, AThreadThatEndsUnderItsMenuIsNotReplacedByAnother)
{
    // A fake enumerator is used because the reuse of a thread id cannot be brought about at will
    // with real threads.
    CFakeThreadEnum threads;
    threads.threads = {{4242, 7, 100}, {4242, 9, 100}};
    Host<CThreadsBar> host(threads);
    CThreadsBar& bar = *host.bar;
    bar.FillList(4242);
    bar.List()->selectionModel()->setCurrentIndex(
        bar.Model().index(RowOfThread(bar, 9), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(bar.SelectedThread(), (ThreadKey{4242, 9, 100}));

    QMenu menu(&host.window);
    menu.addAction(QStringLiteral("Suspend"));
    // popup returns at once, unlike exec, so the test can refill the list while the menu is open.
    // The wait makes sure the menu is the active popup before that.
    menu.popup(host.window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
    // Thread 7 is unchanged. Id 9 is back with start time 250 instead of 100, which makes it
    // another thread.
    threads.threads = {{4242, 7, 100}, {4242, 9, 250}};
    bar.FillList(4242);
    // While a popup is open the selection is dropped: it passes neither to the new thread 9 nor to
    // the first row.
    EXPECT_EQ(bar.GetSelectedThreadId(), 0u);
    menu.close();

    int beeps = 0;
    SetBeepHandler([&] { ++beeps; });
    bar.RunCommand(cmd::ID_SUSPEND_THREAD);
    SetBeepHandler({});
    EXPECT_EQ(beeps, 1);
    // The single beep shows that the command refused; the empty list shows that it did so before
    // asking the enumerator for anything.
    EXPECT_TRUE(threads.acted.empty());

    // Without a menu open, a refill after a thread ended selects the first row, as always.
    bar.List()->selectionModel()->setCurrentIndex(
        bar.Model().index(RowOfThread(bar, 9), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    threads.threads = {{4242, 7, 100}};
    bar.FillList(4242);
    EXPECT_EQ(bar.GetSelectedThreadId(), 7u);
}

// The first bar is sorted and destroyed, the stored values are read, and a second bar must start
// from them. The order matters: the settings are checked only after the inner scope has ended the
// first bar.
TEST(ModulesBarTest, SortStateSurvivesTheBar)
{
    CLinuxModuleEnum modules(kMapsRoot);
    {
        Host<CModulesBar> host(modules);
        host.bar->FillList(100);
        // Two clicks on "Path": the second sorts it the other way.
        QHeaderView* header = host.bar->List()->horizontalHeader();
        // The header's signal is emitted directly, which has the effect of a click without needing
        // a mouse position.
        emit header->sectionClicked(ColModulePath);
        emit header->sectionClicked(ColModulePath);
        EXPECT_EQ(host.bar->SortColumn(), ColModulePath);
    }
    // ReadSettingDword leaves the variable alone when a value is absent, so 99 would remain if the
    // bar had stored nothing.
    std::uint32_t column = 99;
    std::uint32_t order = 99;
    ReadSettingDword(QStringLiteral("ModulesBar"), column);
    ReadSettingDword(QStringLiteral("ModulesBarORDER"), order);
    EXPECT_EQ(column, static_cast<std::uint32_t>(ColModulePath));
    {
        Host<CModulesBar> host(modules);
        // Checked before any fill, so the column must come from the settings.
        EXPECT_EQ(host.bar->SortColumn(), ColModulePath);
        const int direction = host.bar->Model().GetSortDirection(ColModulePath, 0);
        // A stored order other than 0 means descending, direction -1; 0 means ascending, direction
        // 1.
        EXPECT_EQ(order != 0 ? -1 : 1, direction);
        auto* header = static_cast<CSortHeader*>(host.bar->List()->horizontalHeader());
        EXPECT_EQ(header->ArrowColumn(), ColModulePath);
        EXPECT_EQ(header->Arrow(), ArrowForDirection(direction));
        host.bar->FillList(100);
        // Sorted by path in that direction.
        QStringList paths;
        for (int r = 0; r < host.bar->Model().rowCount(); ++r)
            paths.push_back(host.bar->Model().CellText(r, ColModulePath).toLower());
        // The expected order is worked out from the lowercased cells, so the check does not depend
        // on the case of the paths.
        QStringList sorted = paths;
        std::sort(sorted.begin(), sorted.end());
        if (direction < 0)
            std::reverse(sorted.begin(), sorted.end());
        EXPECT_EQ(paths, sorted);
    }
    // A bar never sorted writes nothing.
    WriteSettingDword(QStringLiteral("ThreadsBar"), 77);
    {
        CNullWindowServices windows;
        CThreadHolder holder;
        CLinuxThreadEnum threads("/proc", windows, holder);
        // This bar is created and destroyed without being filled or sorted. The 77 stored before
        // it must still be there afterwards.
        Host<CThreadsBar> host(threads);
    }
    std::uint32_t untouched = 0;
    ReadSettingDword(QStringLiteral("ThreadsBar"), untouched);
    EXPECT_EQ(untouched, 77u);
}

// Switches the bar to the modules of all processes, checks that no file is listed twice, then
// rests on one row and waits for the mark.
TEST(ModulesBarTest, AllModulesListsEachOnceAndSettlingMarksItsProcesses)
{
    CLinuxModuleEnum modules(kMapsRoot);
    Host<CModulesBar> host(modules);
    CModulesBar& bar = *host.bar;
    QStringList marked;
    ListBarLinks links;
    links.selectedPid = [] { return ProcessId{100}; };
    links.selectedPath = [] { return QString(); };
    // Records each name the bar asks to have marked, so the test can tell both the name and the
    // number of calls.
    links.markModule = [&](const QString& name) {
        marked.push_back(name);
        return 1;
    };
    // Replaces the links the Host set up; from here on the selected process is 100.
    bar.SetLinks(links);
    bar.RunCommand(cmd::ID_ALL_MODULES);
    ASSERT_TRUE(bar.AllModules());
    QStringList paths;
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        paths.push_back(bar.Model().CellText(r, ColModulePath));
    // The library is mapped by processes 100 and 200, and the enumerator adds an item only for the
    // first process it finds with the file.
    EXPECT_EQ(paths.count(QStringLiteral("/usr/lib/x86_64-linux-gnu/libshared.so.1")), 1)
        << paths.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(paths.count(QStringLiteral("/usr/lib/libonly200.so")), 1);
    const QStringList unique(QSet<QString>(paths.begin(), paths.end()).values());
    // A set drops duplicates, so equal sizes mean that no path occurs twice.
    EXPECT_EQ(unique.size(), paths.size());

    // Resting on a row marks the processes that load that module, once, after the settle time.
    int row = -1;
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        if (bar.Model().CellText(r, ColModulePath) == QStringLiteral("/usr/lib/libonly200.so"))
            row = r;
    ASSERT_GE(row, 0);
    bar.List()->selectionModel()->setCurrentIndex(
        bar.Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Selecting a row only starts the settle time; a mark made at once would fail here.
    EXPECT_TRUE(marked.isEmpty());
    // The extra 150 ms give the timer room on a slow machine.
    QTest::qWait(CModulesBar::kMarkSettleMs + 150);
    // The link gets the bare file name and not the path, and it is called once.
    EXPECT_EQ(marked, QStringList{QStringLiteral("libonly200.so")});

    bar.RunCommand(cmd::ID_ALL_MODULES);  // back to the selected process's modules
    EXPECT_FALSE(bar.AllModules());
}

// File sizes arrive later than the rows they belong to, so each set carries the generation of its
// fill. The test passes in sizes by hand, once with an old generation and once with the current
// one.
TEST(ModulesBarTest, StaleFileSizesAreDroppedAndCurrentOnesApplied)
{
    CLinuxModuleEnum modules(kMapsRoot);
    Host<CModulesBar> host(modules);
    CModulesBar& bar = *host.bar;
    bar.FillList(100);
    const std::uint64_t stale = bar.Generation();
    bar.FillList(200);
    ASSERT_NE(bar.Generation(), stale);
    ASSERT_EQ(bar.Model().rowCount(), 3);
    // The key comes from the second fill and is valid in both calls, so only the generation can
    // make the first one fail.
    const RowKey first = bar.Model().RowAt(0).key;
    bar.ApplyFileSizes(stale, {{first, 4321}});
    EXPECT_NE(bar.Model().CellText(0, ColModuleFileSize), "4 321") << "a size of an older fill";
    bar.ApplyFileSizes(bar.Generation(), {{first, 4321}});
    // Digits are grouped in threes with a space, so 4321 reads "4 321".
    EXPECT_EQ(bar.Model().CellText(0, ColModuleFileSize), "4 321");

    // The name is built from the Host's path "/usr/bin/Some Program.bin": the directory and the
    // extension go, and " - Modules.txt" is added.
    EXPECT_EQ(bar.ProposedFileName(), "Some Program - Modules.txt");
    EXPECT_EQ(bar.SizeSummary(), "Size: 0 kb\nModules: 3");
}

// Uses the real procfs and a live child, so the sizes come from the bar's own worker and are
// compared with what stat says about the library.
TEST(ModulesBarTest, FileSizesOfAChildArriveBehindTheFill)
{
    ModuleChild child(1);
    CLinuxModuleEnum modules;
    Host<CModulesBar> host(modules);
    CModulesBar& bar = *host.bar;
    // The spy is connected before the first fill, so an early signal is not missed.
    QSignalSpy applied(&bar, &CModulesBar::FileSizesApplied);
    bar.FillList(static_cast<ProcessId>(child.pid()));
    // Refilled at once: the first worker's sizes no longer count.
    bar.FillList(static_cast<ProcessId>(child.pid()));
    ASSERT_TRUE(applied.wait(5000));
    // The first signal to arrive must already carry the second fill's generation, which shows that
    // a superseded worker's result raises no signal.
    EXPECT_EQ(applied.takeFirst().at(0).toULongLong(), bar.Generation());
    int lib = -1;
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        if (bar.Model().CellText(r, ColModuleName) == "libtestkesmodule.so")
            lib = r;
    ASSERT_GE(lib, 0);
    struct stat st;
    ASSERT_EQ(::stat(TestLibraryPath().c_str(), &st), 0);
    EXPECT_EQ(bar.Model().CellText(lib, ColModuleFileSize).toStdString(),
              FormatNumber(static_cast<std::int32_t>(st.st_size)));
    // The base is shown in uppercase hex without a prefix and must be the address the child itself
    // reports for the library.
    EXPECT_EQ(bar.Model().CellText(lib, ColModuleBase).toStdString(),
              StrFormat("%lX", static_cast<unsigned long>(child.libraryBase())));
}

// Matches templates against four processes in a given row order, including one the recorded files
// do not have.
TEST(FindModuleTest, MarksMatchingRowsInDisplayOrder)
{
    CLinuxModuleEnum modules(kMapsRoot);
    // Row numbers are positions in this list, so row 0 is process 300. Process 999 has no maps
    // file and counts as not matching.
    const std::vector<ProcessId> pids = {300, 200, 100, 999};
    struct Case {
        const char* pattern;
        std::vector<bool> marks;
        int first;
    };
    // "LIBSHARED*" matches in spite of its case and marks rows 1 and 2, processes 200 and 100, so
    // the first is 1. With no match the first row is -1, and an empty template matches nothing.
    const Case cases[] = {
        {"LIBSHARED*", {false, true, true, false}, 1},
        {"libonly200.so", {false, true, false, false}, 1},
        {"*.bin", {false, false, false, false}, -1},
        {"", {false, false, false, false}, -1},
    };
    for (const Case& c : cases) {
        // Starting from true shows that the callback also clears rows that do not match; in the
        // same way the 7 shows that first is written even without a match.
        std::vector<bool> marks(pids.size(), true);
        int first = 7;
        const int n = MatchProcessRows(modules, pids, c.pattern,
                                       [&](int row, bool on) { marks[static_cast<std::size_t>(row)] = on; },
                                       &first);
        EXPECT_EQ(marks, c.marks) << c.pattern;
        EXPECT_EQ(first, c.first) << c.pattern;
        EXPECT_EQ(n, static_cast<int>(std::count(c.marks.begin(), c.marks.end(), true)));
    }
}

// Closes one dialog with accept and one with reject, then checks that both templates are in the
// shared history and are offered by a third dialog.
TEST(FindModuleDialogTest, TheTemplateReappearsInTheHistoryWhateverClosedTheDialog)
{
    HistoryList history;
    {
        // Each dialog lives in its own block, so it is destroyed before the next one is built on
        // the same history.
        CFindModuleDialog dialog(history);
        auto* combo = dialog.findChild<QComboBox*>();
        ASSERT_TRUE(combo);
        combo->setEditText(QStringLiteral("libtest*.so"));
        dialog.accept();
        EXPECT_EQ(dialog.Template(), QStringLiteral("libtest*.so"));
    }
    {
        CFindModuleDialog dialog(history);  // closed without OK: still kept
        dialog.findChild<QComboBox*>()->setEditText(QStringLiteral("libc.so*"));
        dialog.reject();
    }
    // Both entries are kept in the order they were typed.
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"libtest*.so", "libc.so*"}));
    CFindModuleDialog again(history);
    auto* combo = again.findChild<QComboBox*>();
    // The new dialog fills its list from the history when it is built, so both earlier templates
    // can be chosen.
    EXPECT_EQ(combo->count(), 2);
    EXPECT_GE(combo->findText(QStringLiteral("libtest*.so")), 0);
}
