// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the threads and modules bars, the list bar's header and columns, and Find Module with
// its dialog, on children the test starts.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CommandRouter.h"
#include "ElfTestImage.h"
#include "FindModule.h"
#include "FindModuleDialog.h"
#include "GuiUtil.h"
#include "HeaderArrowPixels.h"
#include "MenuStyle.h"
#include "ModuleChild.h"
#include "ModulesBar.h"
#include "Settings.h"
#include "SortToolkit.h"
#include "TestChild.h"
#include "ThreadsBar.h"
#include "bars/DetailColumns.h"
#include "res/StringTable.h"
#include "sysinfo/linux/LinuxModuleEnum.h"
#include "sysinfo/linux/LinuxThreadEnum.h"
#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"
#include "sysinfo/linux/ThreadHolder.h"
#include "sysinfo/WindowServices.h"
#include "util/Format.h"
#include "util/NumberFormat.h"

namespace {

// Root folder handed to CLinuxModuleEnum in place of its default, so that these tests read fixed
// process data from the test data folder. The ids 100, 200 and 300 used below belong to that data,
// not to live processes.
const std::string kMapsRoot = std::string(KES_TEST_DATA_DIR) + "/maps";

// A shown main window holding one bar; the bar's selected process is `selected`.
template <class Bar>
struct Host {
    // The window is the Qt parent of the bar and deletes it, which is why `bar` is a plain pointer
    // that Host does not free.
    QMainWindow window;
    Bar* bar;
    // Read through the selectedPid link at the moment of the call, so a value set after
    // construction still takes effect.
    ProcessId selected = kNoProcess;
    template <class Enum>
    explicit Host(Enum& e)
    {
        // The enumerator is used again by later fills, so it has to outlive the host; the tests
        // declare it first and the host after it.
        bar = new Bar(e, GetSettings(), &window);
        window.addDockWidget(Qt::BottomDockWidgetArea, bar);
        ListBarLinks links;
        // The lambda holds `this`, so a Host must stay at the address where it was built.
        links.selectedPid = [this] { return selected; };
        // ProposedFileName builds on this path: the folder and ".bin" go, which leaves "Some
        // Program - Modules.txt".
        links.selectedPath = [] { return QStringLiteral("/usr/bin/Some Program.bin"); };
        bar->SetLinks(links);
        window.resize(800, 600);
        window.show();
        // Handles the show and layout events now, so that the widths, cell positions and header
        // pixels the tests read belong to a laid-out window.
        QCoreApplication::processEvents();
    }
};

namespace fs = std::filesystem;

// A file of a folder of its own that this process maps with execute permission, so that its
// module list holds it.
class MappedFile {
public:
    // The process id keeps test programs running at the same time apart, and the counter keeps
    // several files of one run apart. m_path is built from m_dir, so m_dir has to stay declared
    // before it.
    MappedFile(const std::string& name, const std::vector<std::uint8_t>& head, std::uint64_t size)
        : m_dir(fs::temp_directory_path() /
                ("kes-bars-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++))),
          m_path((m_dir / name).string())
    {
        fs::create_directories(m_dir);
        // The stream is a temporary that closes at the end of this statement, so the head is on
        // disk before the file is resized.
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(head.data()),
                   static_cast<std::streamsize>(head.size()));
        // `size` is the final length of the file: a value below the length of the head would cut
        // the head off.
        fs::resize_file(m_path, size);  // sparse: nothing big is written
        // If the open or the mapping fails, m_at stays null and Mapped() returns false. The
        // constructor reports nothing else, so a test has to ask Mapped() before it looks for the
        // file in a module list.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // One page is enough to get the file listed, however long it is. The mapping stays
            // valid after the descriptor is closed below. A folder mounted without execute
            // permission refuses PROT_EXEC.
            void* at = ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
            // mmap reports failure with MAP_FAILED, which is not null; turning it into null lets
            // one null test serve both Mapped() and the destructor.
            m_at = at == MAP_FAILED ? nullptr : at;
            ::close(fd);
        }
    }
    ~MappedFile()
    {
        // The length has to match the one given to mmap. Without a mapping there is nothing to
        // undo, but the folder is still removed.
        if (m_at)
            ::munmap(m_at, 4096);
        fs::remove_all(m_dir);
    }
    bool Mapped() const { return m_at != nullptr; }
    const std::string& Path() const { return m_path; }

private:
    // Shared by the objects of this process and raised with each one built, so two files with the
    // same name land in different folders.
    static inline int s_next = 0;
    fs::path m_dir;
    std::string m_path;
    void* m_at = nullptr;
};

// First row whose name cell equals `name` exactly, case included, or -1. Rows follow the current
// sort order, so the result holds until the next fill or sort.
int RowOfName(const CBarListModel<ModuleRowData>& model, const QString& name)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.CellText(r, ColumnIndex(ModuleColumn::ColModuleName)) == name)
            return r;
    return -1;
}

// 5242880 -> "5 242 880", written out here rather than by the code under test.
std::string Grouped(std::uint64_t v)
{
    // Separators go in from the right, so an insertion does not shift the places still to come.
    // For 5242880 the string has 7 digits: at 4 it becomes "5242 880", at 1 it becomes "5 242
    // 880", and -2 ends the loop. Three digits give 0 at the start and stay as they are.
    std::string digits = std::to_string(v);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), " ");
    return digits;
}

// "5 368 709 120" -> 5368709120.
std::uint64_t NumberOf(const QString& text)
{
    // Works on a copy because remove() changes the string in place. Text that is not a number, an
    // empty cell for example, converts to 0 and so adds nothing to a sum.
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    return digits.toULongLong();
}

// Looks the row up by thread id and gives -1 if the thread is not listed. Callers ask again after
// a refill, since the same thread may then stand in another row.
int RowOfThread(CThreadsBar& bar, ThreadId tid)
{
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        if (bar.Model().RowAt(r).record.tid == tid)
            return r;
    return -1;
}

}  // namespace

TEST(ThreadsBarTest, CaptionCountsRowsAndSelectionFollowsTheThread)
{
    // The child has three threads in total, its main thread included, as the caption checked below
    // shows.
    ModuleChild child(3);
    CNullWindowServices windows;
    // Declared before the enumerator that takes it, so it is destroyed after that enumerator.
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
    // Sorting makes the choice definite: the thread with the highest id, which with three threads
    // is not the first one.
    std::sort(tids.begin(), tids.end());
    const auto chosen = static_cast<ThreadId>(tids.back());
    bar.List()->selectionModel()->setCurrentIndex(bar.Model().index(RowOfThread(bar, chosen), 0),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    // The refill builds the rows anew. The check that follows asks for the thread id and not the
    // row number, because the selection has to follow the thread.
    bar.FillList(pid);
    EXPECT_EQ(bar.GetSelectedThreadId(), chosen);
    EXPECT_EQ(bar.Model().CellText(RowOfThread(bar, chosen),
                                   ColumnIndex(ThreadColumn::ColThreadSuspended)),
              "No");

    CCmdUI ui;
    ASSERT_TRUE(bar.QueryCommand(cmd::ID_SUSPEND_THREAD, ui));
    // Compared with what the enumerator reports and not with true, so the test holds both where
    // ptrace may be used and where it may not.
    EXPECT_EQ(ui.Enabled(), threads.IsOpenThreadAvailable());
    EXPECT_EQ(ui.Check(), 0);

    // A process that ended: an empty list, no selection left to keep.
    bar.FillList(0x7FFFFFF0);
    // The id used for this fill lies far above 4194304, the highest pid limit Linux accepts, so no
    // process can have it.
    EXPECT_EQ(bar.windowTitle(), "Threads [0]");

    // Our own process: never suspendable.
    bar.FillList(static_cast<ProcessId>(::getpid()));
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        EXPECT_EQ(bar.Model().CellText(r, ColumnIndex(ThreadColumn::ColThreadSuspended)),
                  "Not Defined");
    // Row 0 exists here, since a running process has at least its main thread.
    bar.List()->selectionModel()->setCurrentIndex(
        bar.Model().index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    CCmdUI own;
    // The return value says that the bar handles the command, while the CCmdUI says whether it can
    // run now. Here the first is true and the second is not.
    ASSERT_TRUE(bar.QueryCommand(cmd::ID_SUSPEND_THREAD, own));
    EXPECT_FALSE(own.Enabled());
    EXPECT_EQ(own.Check(), 0);
}

TEST(ThreadsBarTest, SuspendShowsYesAndResumeRestores)
{
    // Three threads, so that besides the suspended one there are others to show that the command
    // acts on a single thread and not on the process.
    ModuleChild child(3);
    CNullWindowServices windows;
    CThreadHolder holder;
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
    // Finds the row again at each call instead of keeping an index, because a fill between two
    // calls may have moved the thread.
    auto select = [&] {
        bar.List()->selectionModel()->setCurrentIndex(
            bar.Model().index(RowOfThread(bar, chosen), 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    auto suspendedCell = [&] {
        return bar.Model().CellText(RowOfThread(bar, chosen),
                                    ColumnIndex(ThreadColumn::ColThreadSuspended));
    };
    select();
    CCmdUI before;
    ASSERT_TRUE(bar.QueryCommand(cmd::ID_SUSPEND_THREAD, before));
    ASSERT_TRUE(before.Enabled());
    bar.RunCommand(cmd::ID_SUSPEND_THREAD);
    // The list is filled again before the cell is read, so "Yes" comes from a new enumeration of
    // the threads and not from a text the command may have left in the row.
    bar.FillList(pid);
    EXPECT_EQ(suspendedCell(), "Yes");
    CCmdUI held;
    // A fresh CCmdUI, so that the check mark cannot be left over from the query made before the
    // suspend.
    bar.QueryCommand(cmd::ID_SUSPEND_THREAD, held);
    EXPECT_EQ(held.Check(), 1);
    // The other threads are untouched.
    for (pid_t tid : tids) {
        if (static_cast<ThreadId>(tid) != chosen) {
            EXPECT_EQ(bar.Model().CellText(RowOfThread(bar, static_cast<ThreadId>(tid)),
                                           ColumnIndex(ThreadColumn::ColThreadSuspended)),
                      "No");
        }
    }
    select();
    // The same command id toggles: its first run suspended the thread, this one resumes it.
    bar.RunCommand(cmd::ID_SUSPEND_THREAD);
    bar.FillList(pid);
    EXPECT_EQ(suspendedCell(), "No");
}

namespace {

// The pixels a list's columns leave free at its right end: 0 when the last column reaches the
// right edge, or when the columns before it already fill the list.
int FreeWidth(const QTableView& list)
{
    // Example: a viewport of 800 with sections 100, 200, 500 and 0. The last visible section is 2,
    // the ones before it take 300, and 800 - 300 - 500 leaves 0. With 450 in place of 500 the
    // result is 50; a last column that is too wide gives a negative number.
    const QHeaderView* header = list.horizontalHeader();
    int last = header->count() - 1;
    // Hidden sections report a size of 0, so trailing ones are passed over to find the column that
    // has to reach the edge.
    while (last >= 0 && header->sectionSize(last) <= 0)
        --last;
    int before = 0;
    for (int c = 0; c < last; ++c)
        before += header->sectionSize(c);
    const int width = list.viewport()->width();
    // Once the earlier columns alone fill the viewport there is no room left to give to the last
    // one, so its own width does not matter.
    return before >= width ? 0 : width - before - header->sectionSize(last);
}

}  // namespace

// Both bars are checked after each step, since moving the splitter widens one list by narrowing
// the other.
TEST(ListBarTest, LastColumnFillsTheListAfterAResize)
{
    CNullWindowServices windows;
    CThreadHolder holder;
    CLinuxThreadEnum threads("/proc", windows, holder);
    CLinuxModuleEnum modules(kMapsRoot);
    Host<CThreadsBar> host(threads);
    // A second bar beside it: the splitter between the two sizes both.
    auto* other = new CModulesBar(modules, GetSettings(), &host.window);
    host.window.addDockWidget(Qt::BottomDockWidgetArea, other);
    host.window.splitDockWidget(host.bar, other, Qt::Horizontal);
    QCoreApplication::processEvents();
    host.bar->FillList(static_cast<ProcessId>(::getpid()));
    // This bar reads the test data, where 100 is a process; the threads bar beside it reads the
    // live /proc.
    other->FillList(100);
    QTableView& list = *host.bar->List();
    QTableView& otherList = *other->List();
    // The starting state has to be right already, or a failure in the steps below could not be
    // blamed on a resize.
    ASSERT_EQ(FreeWidth(list), 0);

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // The order matters: each step starts from the layout the one before it left. 1100 is narrower
    // only because the window was widened to 1400 first.
    const Step steps[] = {
        {"wider window", [&] { host.window.resize(1400, 600); }},
        {"narrower window", [&] { host.window.resize(1100, 600); }},
        {"splitter to the right",
         [&] {
             host.window.resizeDocks({host.bar, other}, {800, 300}, Qt::Horizontal);
         }},
        {"splitter to the left",
         [&] {
             host.window.resizeDocks({host.bar, other}, {600, 500}, Qt::Horizontal);
         }},
    };
    for (const Step& step : steps) {
        const int before = list.viewport()->width();
        step.act();
        // Runs the event loop for a moment, so that the dock layout and the lists' resize handling
        // have finished before anything is measured.
        QTest::qWait(50);
        // A step that left the width unchanged would make the checks below pass without testing
        // anything, so it fails here by name.
        ASSERT_NE(list.viewport()->width(), before) << step.what;
        EXPECT_EQ(FreeWidth(list), 0) << step.what;
        EXPECT_EQ(FreeWidth(otherList), 0) << step.what;
    }
}

// Judges the arrow by what is painted and not by what the header says about itself, so an arrow
// that is recorded but not drawn fails.
TEST(ListBarTest, HeaderShowsTheSortArrowInItsPixels)
{
    CNullWindowServices windows;
    CThreadHolder holder;
    CLinuxThreadEnum threads("/proc", windows, holder);
    Host<CThreadsBar> host(threads);
    host.bar->FillList(static_cast<ProcessId>(::getpid()));
    auto& header = *static_cast<CSortHeader*>(host.bar->List()->horizontalHeader());
    // The signal is emitted directly, which runs the bar's sorting without a mouse click at a
    // pixel position.
    emit header.sectionClicked(0);  // a new column starts descending
    HeaderArrowPixels arrow = FindHeaderArrow(header, 0);
    EXPECT_EQ(arrow.shape, SortArrow::Down);
    EXPECT_GE(arrow.box.width(), 6);
    emit header.sectionClicked(0);
    arrow = FindHeaderArrow(header, 0);
    EXPECT_EQ(arrow.shape, SortArrow::Up);
    // The column that is not sorted has to stay without an arrow; an empty box means none was
    // found in its pixels.
    EXPECT_TRUE(FindHeaderArrow(header, 1).box.isEmpty());
}

// The state letter of a thread's stat ('T': stopped by a signal, 't': traced and stopped).
char ThreadState(pid_t pid, pid_t tid)
{
    // Gives '?' when the stat file cannot be read or parsed, for instance because the thread has
    // ended. That differs from 'T', so callers count such a thread as not stopped.
    std::string text;
    ProcStat st;
    const std::string path =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat";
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
    // The route holds just this bar, so the state of the action comes from the bar's own answer
    // and from no other target.
    router.SetRoute([&] { return std::vector<CCommandTarget*>{&bar}; });
    QAction* suspend = router.Action(cmd::ID_SUSPEND_THREAD);
    const auto pid = static_cast<ProcessId>(child.pid());
    std::vector<pid_t> tids = ThreadIds(child.pid());
    std::sort(tids.begin(), tids.end());
    const pid_t chosen = tids.back();
    // kill() may return before the threads have changed state, so this polls up to 200 times with
    // 10 ms pauses, about two seconds. It succeeds once the threads agree in a single pass: with
    // `stopped` true each must be 'T', with false none may be.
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
    // The fill below reads the states once, so it has to wait until the last thread has stopped;
    // otherwise some rows could still show a running thread.
    ASSERT_TRUE(allInState(true));
    bar.FillList(pid);
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        EXPECT_EQ(bar.Model().CellText(r, ColumnIndex(ThreadColumn::ColThreadSuspended)), "Stopped")
            << r;
    const int row = RowOfThread(bar, static_cast<ThreadId>(chosen));
    ASSERT_GE(row, 0);
    bar.List()->selectionModel()->setCurrentIndex(
        bar.Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The row names its thread by id and start time.
    EXPECT_EQ(bar.SelectedThread(), ThreadKeyOf(child.pid(), chosen));

    // An action keeps the state it was last given, so it has to be updated before its enabled,
    // checked and status tip values mean anything.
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
        // Sending the context menu event does not return until the menu is closed, so the look at
        // the open menu is queued beforehand and runs from the menu's own event loop.
        QTimer::singleShot(100, [&] {
            // If no menu is open the callback leaves early, `found` stays false, and the check
            // after the event fails.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions()) {
                if (CommandOf(a) == cmd::ID_SUSPEND_THREAD) {
                    found = true;
                    EXPECT_FALSE(a->isEnabled());
                    // Making the item active has the effect of the pointer resting on it, which
                    // sends its status tip to the status bar. The message is copied at once, while
                    // the item is still active.
                    menu->setActiveAction(a);
                    shown = status->currentMessage();
                }
            }
            // Without this the menu would stay open and the sendEvent below would not come back.
            menu->close();
        });
        // visualRect gives viewport coordinates, so the event goes to the viewport and its global
        // position is mapped from there too. A point inside the selected row makes the menu open
        // on that thread.
        const QPoint at = bar.List()->visualRect(bar.Model().index(row, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                bar.List()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(bar.List()->viewport(), &event);
        EXPECT_TRUE(found);
        EXPECT_EQ(shown.toStdString(), LoadString(ids::IDS_THREAD_STOPPED_PROMPT));
        EXPECT_EQ(bar.SelectedThread(), ThreadKeyOf(child.pid(), chosen)) << "the menu's refill";
    }
    EXPECT_FALSE(router.Execute(cmd::ID_SUSPEND_THREAD));
    int beeps = 0;
    // Replaces the beep with a counter. The handler refers to a local variable, so it has to be
    // removed again before the test ends.
    SetBeepHandler([&] { ++beeps; });
    // Called on the bar directly, past the router that has just refused the command, to show that
    // the bar itself also refuses and answers with one beep.
    bar.RunCommand(cmd::ID_SUSPEND_THREAD);
    SetBeepHandler({});
    EXPECT_EQ(beeps, 1);
    // A thread taken over through ptrace would read 't' here; 'T' shows that the signal alone
    // still holds it.
    EXPECT_EQ(ThreadState(child.pid(), chosen), 'T') << "the thread was seized";

    ::kill(child.pid(), SIGCONT);
    ASSERT_TRUE(allInState(false));
    bar.FillList(pid);
    EXPECT_EQ(bar.Model().CellText(RowOfThread(bar, static_cast<ThreadId>(chosen)),
                                   ColumnIndex(ThreadColumn::ColThreadSuspended)),
              "No");
    router.UpdateActions({suspend});
    EXPECT_TRUE(suspend->isEnabled());
    EXPECT_FALSE(suspend->isChecked());
    // With the thread running again the action goes back to the command's ordinary prompt, so the
    // reason shown before must not stick.
    EXPECT_EQ(suspend->statusTip(), CommandPrompt(cmd::ID_SUSPEND_THREAD));
}

namespace {

// Threads the test sets; records every suspend or resume it is asked for.
class CFakeThreadEnum final : public CThreadEnum {
public:
    // Listed in this order by First and Next. A test may replace the whole vector between two
    // fills to let threads end or start.
    std::vector<ThreadKey> threads;
    std::vector<ThreadKey> acted;

    bool IsOpenThreadAvailable() override { return true; }
    // Fixed values for both priorities: the test that uses this class checks identity and
    // selection, not priorities.
    std::int32_t GetDeltaPriority() override { return 0; }
    std::int32_t GetBasePriority() override { return 8; }
    // The process id is ignored, so whatever process is asked for gets the same threads. It
    // rewinds and then goes through Next, which also covers the empty list.
    ThreadId First(ProcessId) override
    {
        m_at = 0;
        return Next();
    }
    // Hands out the next thread and remembers its key for GetThreadKey. At the end it returns
    // kNoThread and leaves the last key in place, so the key is meaningful only after a call that
    // returned a thread.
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
        // Recorded before the thread is looked up, so a request for a thread that is gone is
        // counted too. An empty `acted` therefore proves that the bar did not even ask.
        acted.push_back(t);
        return Exists(t);
    }

private:
    // Compares the whole key and not just the id: {4242, 9, 100} is not found once the list holds
    // {4242, 9, 250}.
    bool Exists(const ThreadKey& t) const
    {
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
    CFakeThreadEnum threads;
    threads.threads = {{4242, 7, 100}, {4242, 9, 100}};
    Host<CThreadsBar> host(threads);
    CThreadsBar& bar = *host.bar;
    bar.FillList(4242);
    bar.List()->selectionModel()->setCurrentIndex(bar.Model().index(RowOfThread(bar, 9), 0),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    ASSERT_EQ(bar.SelectedThread(), (ThreadKey{4242, 9, 100}));

    QMenu menu(&host.window);
    menu.addAction(QStringLiteral("Suspend"));
    menu.popup(host.window.mapToGlobal(QPoint(10, 10)));
    // The bar treats a refill differently while a popup is open, so the test goes on only when
    // this menu really is the active one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
    // Thread 9 keeps its id and gets a later start time, which is how a reused id looks. Matching
    // by id alone would select the new thread.
    threads.threads = {{4242, 7, 100}, {4242, 9, 250}};
    bar.FillList(4242);
    // 0 means that no thread is selected: the bar neither takes the new thread 9 nor falls back to
    // thread 7 while the menu is open.
    EXPECT_EQ(bar.GetSelectedThreadId(), 0u);
    menu.close();

    int beeps = 0;
    SetBeepHandler([&] { ++beeps; });
    // Run after the menu has closed, the way a chosen menu item takes effect. With no selection
    // the bar beeps and asks the enumerator for nothing.
    bar.RunCommand(cmd::ID_SUSPEND_THREAD);
    SetBeepHandler({});
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(threads.acted.empty());

    // Without a menu open, a refill after a thread ended selects the first row, as always.
    bar.List()->selectionModel()->setCurrentIndex(bar.Model().index(RowOfThread(bar, 9), 0),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    threads.threads = {{4242, 7, 100}};
    bar.FillList(4242);
    EXPECT_EQ(bar.GetSelectedThreadId(), 7u);
}

TEST(ModulesBarTest, SortStateSurvivesTheBar)
{
    CLinuxModuleEnum modules(kMapsRoot);
    {
        // The inner scope destroys this bar before the settings are read, so the second bar can
        // learn the sort column and direction only from the stored values.
        Host<CModulesBar> host(modules);
        host.bar->FillList(100);
        // Two clicks on "Path": the second sorts it the other way.
        QHeaderView* header = host.bar->List()->horizontalHeader();
        emit header->sectionClicked(ColumnIndex(ModuleColumn::ColModulePath));
        emit header->sectionClicked(ColumnIndex(ModuleColumn::ColModulePath));
        EXPECT_EQ(host.bar->SortColumn(), ColumnIndex(ModuleColumn::ColModulePath));
    }
    // The start values are no real column number, so a read that leaves them untouched fails the
    // comparison below.
    std::uint32_t column = 99;
    std::uint32_t order = 99;
    ReadSettingDword(QStringLiteral("ModulesBar"), column);
    ReadSettingDword(QStringLiteral("ModulesBarORDER"), order);
    EXPECT_EQ(column, static_cast<std::uint32_t>(ColumnIndex(ModuleColumn::ColModulePath)));
    {
        Host<CModulesBar> host(modules);
        EXPECT_EQ(host.bar->SortColumn(), ColumnIndex(ModuleColumn::ColModulePath));
        // The model gives the direction as 1 for ascending and -1 for descending, while the
        // setting stores 0 for ascending and a nonzero value for descending. The check after it
        // ties the two forms together.
        const int direction =
            host.bar->Model().GetSortDirection(ColumnIndex(ModuleColumn::ColModulePath), 0);
        EXPECT_EQ(order != 0 ? -1 : 1, direction);
        auto* header = static_cast<CSortHeader*>(host.bar->List()->horizontalHeader());
        EXPECT_EQ(header->ArrowColumn(), ColumnIndex(ModuleColumn::ColModulePath));
        EXPECT_EQ(header->Arrow(), ArrowForDirection(direction));
        host.bar->FillList(100);
        // Sorted by path in that direction.
        QStringList paths;
        for (int r = 0; r < host.bar->Model().rowCount(); ++r)
            paths.push_back(
                host.bar->Model().CellText(r, ColumnIndex(ModuleColumn::ColModulePath)).toLower());
        // The expected order is made from the lower-case paths, since the list sorts without
        // regard to case, and is turned round for a descending sort.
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
        Host<CThreadsBar> host(threads);
    }
    std::uint32_t untouched = 0;
    ReadSettingDword(QStringLiteral("ThreadsBar"), untouched);
    // 77 was stored before this bar was built; finding it unchanged shows that neither building
    // nor destroying an unsorted bar wrote over it.
    EXPECT_EQ(untouched, 77u);
}

TEST(ModulesBarTest, AllModulesListsEachOnceAndSettlingMarksItsProcesses)
{
    CLinuxModuleEnum modules(kMapsRoot);
    Host<CModulesBar> host(modules);
    CModulesBar& bar = *host.bar;
    QStringList marked;
    ListBarLinks links;
    // These links replace the ones Host set. Process 100 is the selected one, so a module that
    // only process 200 loads counts as another process's module.
    links.selectedPid = [] { return ProcessId{100}; };
    links.selectedPath = [] { return QString(); };
    links.markModule = [&](const QString& name) {
        marked.push_back(name);
        return 1;
    };
    bar.SetLinks(links);
    // The command switches the mode on here and off again at the end of the test.
    bar.RunCommand(cmd::ID_ALL_MODULES);
    ASSERT_TRUE(bar.AllModules());
    QStringList paths;
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        paths.push_back(bar.Model().CellText(r, ColumnIndex(ModuleColumn::ColModulePath)));
    // More than one process of the test data loads this library, so a plain joining of their lists
    // would show it twice.
    EXPECT_EQ(paths.count(QStringLiteral("/usr/lib/x86_64-linux-gnu/libshared.so.1")), 1)
        << paths.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(paths.count(QStringLiteral("/usr/lib/libonly200.so")), 1);
    // Going through a set drops duplicates, so equal sizes mean that no path was listed twice.
    const QStringList unique(QSet<QString>(paths.begin(), paths.end()).values());
    EXPECT_EQ(unique.size(), paths.size());

    // Resting on a row marks the processes that load that module, once, after the settle time.
    int row = -1;
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        if (bar.Model().CellText(r, ColumnIndex(ModuleColumn::ColModulePath)) ==
            QStringLiteral("/usr/lib/libonly200.so"))
            row = r;
    ASSERT_GE(row, 0);
    // Another process's module is drawn in the palette's disabled text colour; odd rows lie on
    // the alternate base.
    EXPECT_EQ(bar.Model().index(row, 1).data(Qt::ForegroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    // Row 1 is the first odd row, so the check of the alternate colour needs at least two rows.
    ASSERT_GE(bar.Model().rowCount(), 2);
    EXPECT_EQ(bar.Model().index(1, 1).data(Qt::BackgroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::AlternateBase));
    bar.List()->selectionModel()->setCurrentIndex(
        bar.Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Selecting the row only starts the waiting time; marking at once would already have filled
    // this list.
    EXPECT_TRUE(marked.isEmpty());
    // The extra 150 ms give the timer room to fire on a busy machine.
    QTest::qWait(CModulesBar::kMarkSettleMs + 150);
    // One entry shows that the callback ran once, and it gets the module's file name, not the
    // path.
    EXPECT_EQ(marked, QStringList{QStringLiteral("libonly200.so")});

    bar.RunCommand(cmd::ID_ALL_MODULES);  // back to the selected process's modules
    EXPECT_FALSE(bar.AllModules());
}

TEST(ModulesBarTest, StaleFileSizesAreDroppedAndCurrentOnesApplied)
{
    CLinuxModuleEnum modules(kMapsRoot);
    Host<CModulesBar> host(modules);
    CModulesBar& bar = *host.bar;
    bar.FillList(100);
    // A fill changes the generation number. Sizes arrive later with the number of the fill they
    // were gathered for, which lets the bar recognise outdated ones.
    const std::uint64_t stale = bar.Generation();
    bar.FillList(200);
    ASSERT_NE(bar.Generation(), stale);
    ASSERT_EQ(bar.Model().rowCount(), 3);
    // The key is taken from the current fill, so it does match a row. The old generation number is
    // then the one reason left for refusing the size.
    const RowKey first = bar.Model().RowAt(0).key;
    bar.ApplyFileSizes(stale, {{first, 4321}});
    EXPECT_NE(bar.Model().CellText(0, ColumnIndex(ModuleColumn::ColModuleFileSize)), "4 321")
        << "a size of an older fill";
    bar.ApplyFileSizes(bar.Generation(), {{first, 4321}});
    EXPECT_EQ(bar.Model().CellText(0, ColumnIndex(ModuleColumn::ColModuleFileSize)), "4 321");

    EXPECT_EQ(bar.ProposedFileName(), "Some Program - Modules.txt");
    EXPECT_EQ(bar.SizeSummary(), "Size: 0 kb\nModules: 3");
}

TEST(ModulesBarTest, FileSizesOfAChildArriveBehindTheFill)
{
    ModuleChild child(1);
    // Without a root argument the enumerator reads the live system, which is needed here because
    // the child is a real process.
    CLinuxModuleEnum modules;
    Host<CModulesBar> host(modules);
    CModulesBar& bar = *host.bar;
    // Attached before the first fill, so that no signal can come ahead of it.
    QSignalSpy applied(&bar, &CModulesBar::FileSizesApplied);
    bar.FillList(static_cast<ProcessId>(child.pid()));
    // Refilled at once: the first worker's sizes no longer count.
    bar.FillList(static_cast<ProcessId>(child.pid()));
    ASSERT_TRUE(applied.wait(5000));
    // The first signal seen already carries the current generation, so the sizes gathered for the
    // first fill were dropped without being announced.
    EXPECT_EQ(applied.takeFirst().at(0).toULongLong(), bar.Generation());
    int lib = -1;
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        if (bar.Model().CellText(r, ColumnIndex(ModuleColumn::ColModuleName)) ==
            "libtestkesmodule.so")
            lib = r;
    ASSERT_GE(lib, 0);
    struct stat st;
    ASSERT_EQ(::stat(TestLibraryPath().c_str(), &st), 0);
    // The expected size comes from the file itself and not from a constant, because the library's
    // length depends on how it was built.
    EXPECT_EQ(bar.Model().CellText(lib, ColumnIndex(ModuleColumn::ColModuleFileSize)).toStdString(),
              FormatNumber(static_cast<std::int32_t>(st.st_size)));
    // The base address is shown in upper-case hexadecimal without a prefix.
    EXPECT_EQ(bar.Model().CellText(lib, ColumnIndex(ModuleColumn::ColModuleBase)).toStdString(),
              StrFormat("%lX", static_cast<unsigned long>(child.libraryBase())));
}

TEST(ModulesBarTest, ReplacedModuleShowsItsOwnNameAndTheStateInItsTip)
{
    CLinuxModuleEnum modules(kMapsRoot);
    Host<CModulesBar> host(modules);
    CModulesBar& bar = *host.bar;
    bar.FillList(100);
    const QString replaced = QString::fromStdString(LoadString(ids::IDS_FILE_REPLACED));
    const int old = RowOfName(bar.Model(), QStringLiteral("libold.so.3"));
    ASSERT_GE(old, 0) << "the file's own name";
    EXPECT_EQ(bar.Model().CellText(old, ColumnIndex(ModuleColumn::ColModulePath)),
              "/usr/lib/libold.so.3");
    // The extension runs from the last dot, so "libold.so.3" gives ".3" and not ".so.3".
    EXPECT_EQ(bar.Model().CellText(old, ColumnIndex(ModuleColumn::ColModuleExtension)), ".3");
    const QModelIndex name = bar.Model().index(old, ColumnIndex(ModuleColumn::ColModuleName));
    EXPECT_TRUE(name.data(Qt::ToolTipRole).toString().contains(replaced));
    EXPECT_TRUE(name.data(Qt::FontRole).value<QFont>().italic()) << "marked in the list";
    // A library that was not replaced serves as the counterpart: without it, a tip text or italic
    // font given to the whole list would pass.
    const int shared = RowOfName(bar.Model(), QStringLiteral("libshared.so.1"));
    ASSERT_GE(shared, 0);
    const QModelIndex plain = bar.Model().index(shared, ColumnIndex(ModuleColumn::ColModuleName));
    EXPECT_FALSE(plain.data(Qt::ToolTipRole).toString().contains(replaced));
    EXPECT_FALSE(plain.data(Qt::FontRole).value<QFont>().italic());
}

TEST(ModulesBarTest, SizesOfFourGibibytesAndMoreShowWhole)
{
    // 5 GiB is 5368709120 and does not fit into 32 bits; cut to 32 bits it would show as 1 073 741
    // 824. The extra 123 bytes make the file size 5368709243, so the two size columns cannot be
    // mistaken for each other.
    constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
    // An image whose one segment spans 5 GiB, in a sparse file of 5 GiB and 123 bytes.
    MappedFile big("libkesbig.so", MakeElf(3, 0, {{0, 5 * kGiB}}), 5 * kGiB + 123);
    if (!big.Mapped())
        GTEST_SKIP() << "the temporary folder does not allow executable mappings";
    CLinuxModuleEnum modules;
    Host<CModulesBar> host(modules);
    CModulesBar& bar = *host.bar;
    QSignalSpy applied(&bar, &CModulesBar::FileSizesApplied);
    bar.FillList(static_cast<ProcessId>(::getpid()));
    ASSERT_TRUE(applied.wait(5000));
    const int row = RowOfName(bar.Model(), QStringLiteral("libkesbig.so"));
    ASSERT_GE(row, 0);
    // The size comes from the image's segment and not from the mapping, which covers just 4096
    // bytes.
    EXPECT_EQ(bar.Model().CellText(row, ColumnIndex(ModuleColumn::ColModuleSize)).toStdString(),
              "5 368 709 120");
    EXPECT_EQ(bar.Model().CellText(row, ColumnIndex(ModuleColumn::ColModuleFileSize)).toStdString(),
              "5 368 709 243");
    // Calc Size: the sum of the Module Size cells, in kb.
    std::uint64_t sum = 0;
    for (int r = 0; r < bar.Model().rowCount(); ++r)
        sum += NumberOf(bar.Model().CellText(r, ColumnIndex(ModuleColumn::ColModuleSize)));
    // Strictly greater, because the process's other modules add their sizes to those of the big
    // file.
    ASSERT_GT(sum, 5 * kGiB);
    // The division comes after the sum. Dividing row by row would lose the remainders: 1536 + 1536
    // gives 3 kb as a whole but 1 + 1 = 2 in parts.
    EXPECT_EQ(bar.SizeSummary().toStdString(), "Size: " + Grouped(sum / 1024) + " kb\nModules: " +
                                                   std::to_string(bar.Model().rowCount()));
}

TEST(ModulesBarTest, FileSizeOfAPathWithANewline)
{
    // The kernel writes a newline in a maps path as \012, so the file can be found on disk only
    // once that is turned back. The segment length 0x2000 is the 8 192 expected as the module
    // size, and 7000 is the file size.
    MappedFile odd("libkes\nodd.so", MakeElf(3, 0, {{0, 0x2000}}), 7000);
    if (!odd.Mapped())
        GTEST_SKIP() << "the temporary folder does not allow executable mappings";
    CLinuxModuleEnum modules;
    Host<CModulesBar> host(modules);
    CModulesBar& bar = *host.bar;
    QSignalSpy applied(&bar, &CModulesBar::FileSizesApplied);
    bar.FillList(static_cast<ProcessId>(::getpid()));
    ASSERT_TRUE(applied.wait(5000));
    const int row = RowOfName(bar.Model(), QStringLiteral("libkes\nodd.so"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(bar.Model().CellText(row, ColumnIndex(ModuleColumn::ColModulePath)).toStdString(),
              odd.Path());
    EXPECT_EQ(bar.Model().CellText(row, ColumnIndex(ModuleColumn::ColModuleFileSize)).toStdString(),
              "7 000");
    EXPECT_EQ(bar.Model().CellText(row, ColumnIndex(ModuleColumn::ColModuleSize)).toStdString(),
              "8 192");
}

TEST(FindModuleTest, MarksMatchingRowsInDisplayOrder)
{
    CLinuxModuleEnum modules(kMapsRoot);
    // Deliberately not in numeric order: the marks and the first match have to follow the place in
    // this list. For "LIBSHARED*" rows 1 and 2 match, which are processes 200 and 100.
    const std::vector<ProcessId> pids = {300, 200, 100, 999};
    struct Case {
        const char* pattern;
        std::vector<bool> marks;
        // The lowest marked row, or -1 when nothing matches. An empty pattern matches nothing.
        int first;
    };
    const Case cases[] = {
        {"LIBSHARED*", {false, true, true, false}, 1},
        {"libonly200.so", {false, true, false, false}, 1},
        {"*.bin", {false, false, false, false}, -1},
        // A replaced library, by its exact name and by its full path.
        {"libold.so.3", {false, false, true, false}, 2},
        {"/usr/lib/libold.so.3", {false, false, true, false}, 2},
        {"", {false, false, false, false}, -1},
    };
    for (const Case& c : cases) {
        // Starts with the rows marked, so the function has to clear those that do not match as
        // well as set those that do.
        std::vector<bool> marks(pids.size(), true);
        // 7 is neither a row of this list nor -1, so the check fails if the function leaves
        // `first` unwritten.
        int first = 7;
        const int n = MatchProcessRows(
            modules, pids, c.pattern,
            [&](int row, bool on) { marks[static_cast<std::size_t>(row)] = on; }, &first);
        EXPECT_EQ(marks, c.marks) << c.pattern;
        EXPECT_EQ(first, c.first) << c.pattern;
        // The return value is the number of rows marked, 2 for "LIBSHARED*" and 0 for "*.bin".
        EXPECT_EQ(n, static_cast<int>(std::count(c.marks.begin(), c.marks.end(), true)));
    }
}

TEST(FindModuleDialogTest, TheTemplateReappearsInTheHistoryWhateverClosedTheDialog)
{
    // Outlives the dialogs below, which take it in turn; it is the one thing that carries a
    // template from one dialog to the next.
    HistoryList history;
    {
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
    // The entries stand in the order they were added, and both the accepted and the rejected
    // dialog contributed one.
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"libtest*.so", "libc.so*"}));
    CFindModuleDialog again(history);
    auto* combo = again.findChild<QComboBox*>();
    EXPECT_EQ(combo->count(), 2);
    EXPECT_GE(combo->findText(QStringLiteral("libtest*.so")), 0);
}

TEST(FindModuleDialogTest, TypingGoesToTheFieldAndEnterActsOnIt)
{
    HistoryList history;
    for (const char* entry : {"zlib*", "libssl.so.3", "Libc.so.6", "ld-linux*"})
        history.AddUnique(entry);
    // Where the user's keys go: an open popup list takes them, else the focused widget.
    const auto keyTarget = [] {
        // Asked anew for each key, since the target moves from the field to the popup and back as
        // the list opens and closes.
        QWidget* popup = QApplication::activePopupWidget();
        if (popup)
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    };
    {
        CFindModuleDialog dialog(history);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        dialog.activateWindow();
        // Without an active window there is no focus widget, and keyTarget would return null.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::qWait(50);
        QStringList items;
        for (int i = 0; i < dialog.Combo()->count(); ++i)
            items << dialog.Combo()->itemText(i);
        // Sorted without regard to case. By character code "Libc.so.6" would come first, because
        // capital letters sort before small ones.
        EXPECT_EQ(items.join(QLatin1Char('|')).toStdString(),
                  "ld-linux*|Libc.so.6|libssl.so.3|zlib*")
            << "sorted as users read it";
        EXPECT_FALSE(dialog.Combo()->view()->isVisible()) << "the history opens on request only";
        ASSERT_TRUE(keyTarget());
        // "libss" is the beginning of the entry "libssl.so.3", so the check after it also shows
        // that the field does not complete the text on its own.
        QTest::keyClicks(keyTarget(), QStringLiteral("libss"));
        EXPECT_EQ(dialog.Combo()->lineEdit()->text().toStdString(), "libss");
        QTest::keyClick(keyTarget(), Qt::Key_Return);
        EXPECT_EQ(accepted.count(), 1);
        EXPECT_EQ(dialog.Template().toStdString(), "libss");
    }
    {
        // The arrow key opens the history; picking an entry puts it into the field.
        CFindModuleDialog dialog(history);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::qWait(50);
        QTest::keyClick(keyTarget(), Qt::Key_Down);
        EXPECT_TRUE(dialog.Combo()->view()->isVisible());
        EXPECT_EQ(dialog.Combo()->lineEdit()->text().toStdString(), "")
            << "opening the list types nothing";
        // The first Down opened the list, this one moves within it, and Return then goes to the
        // popup and picks the entry.
        QTest::keyClick(keyTarget(), Qt::Key_Down);
        QTest::keyClick(keyTarget(), Qt::Key_Return);
        EXPECT_FALSE(dialog.Combo()->view()->isVisible());
        const QString picked = dialog.Combo()->lineEdit()->text();
        EXPECT_FALSE(picked.isEmpty());
        // The test asks for some entry of the history and not for a particular one, so it does not
        // depend on where the highlight starts.
        EXPECT_GE(dialog.Combo()->findText(picked), 0) << "a history entry";
    }
}
