// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the procfs process snapshot over fixture trees, a real child and kernel threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "TestChild.h"
#include "sysinfo/linux/LinuxPriority.h"
#include "sysinfo/linux/LinuxProcessEnum.h"

namespace fs = std::filesystem;

namespace {

// Root of the fixture trees. Every use appends a part that starts with a slash, such as "/procfs".
const std::string kData = KES_TEST_DATA_DIR;

std::vector<std::string> FixtureSystemDirs()
{
    const std::string s = kData + "/sysdirs";
    // The order matters to the path tests: a program is expected from the first folder that has
    // it, so myscript comes from /usr/bin. Moving entries can change the paths that
    // FixtureNamesAndPaths expects.
    return {s + "/usr/sbin", s + "/usr/bin", s + "/sbin", s + "/bin"};
}

// Walks from First to the end and keys each record by its id. A repeated id would collapse in the
// map but still be pushed to order, so comparing the two sizes shows duplicates. The cursor is
// left at the end.
std::map<ProcessId, LinuxProcessRecord> Walk(CLinuxProcessEnum& e,
                                             std::vector<ProcessId>* order = nullptr)
{
    std::map<ProcessId, LinuxProcessRecord> out;
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next()) {
        // The record is copied because Current speaks of the process under the cursor, which the
        // next step moves.
        out[id] = e.Current();
        if (order)
            order->push_back(id);
    }
    return out;
}

TEST(LinuxProcessEnum, FixtureNamesAndPaths)
{
    CLinuxProcessEnum e(kData + "/procfs", FixtureSystemDirs());
    const auto all = Walk(e);
    const std::string sys = kData + "/sysdirs";
    struct Case {
        ProcessId pid;
        std::string name;
        std::string path;
    } cases[] = {
        {1, "systemd", "/usr/lib/systemd/systemd"},
        {2, "kthreadd", ""},         // kernel thread: no path
        {100, "a) b (c\nd", ""},     // name from stat, nothing found
        {200, "defunct-thing", ""},  // zombie
        {300, "longprogramname-x", sys + "/sbin/longprogramname-x"},  // cut short name agrees
        {301, "myscript", sys + "/usr/bin/myscript"},  // argv[0] disagrees; /usr/bin first
        {302, "sleep", sys + "/usr/bin/sleep"},
        {400, "sleep", "/usr/bin/sleep"},
        {403, "nicer", "/home/user/my tools/nicer"},
        {402, "idler", "/usr/libexec/idler"},  // replaced since it started: the file's own
    };
    for (const Case& c : cases) {
        // Stops the test before at(), which throws when the id is missing.
        ASSERT_TRUE(all.count(c.pid)) << c.pid;
        EXPECT_EQ(all.at(c.pid).entry.name, c.name) << c.pid;
        EXPECT_EQ(all.at(c.pid).path, c.path) << c.pid;
    }
    // Process 402 was replaced and 400 was not, so a flag stuck at either value fails one of these
    // two lines.
    EXPECT_TRUE(all.at(402).fileReplaced);
    EXPECT_FALSE(all.at(400).fileReplaced);
    EXPECT_TRUE(all.at(2).kernelThread);
    EXPECT_EQ(all.at(200).state, 'Z');
    // A stat cut short and a directory without stat (a process that went away) are left out.
    EXPECT_EQ(all.count(500), 0u);
    EXPECT_EQ(all.count(600), 0u);
    // Ten of the eleven are in the table above. The other is 401, which the priority test checks.
    // A new process in the fixture changes this number and the one in CursorProtocol.
    EXPECT_EQ(all.size(), 11u);
}

TEST(LinuxProcessEnum, FixtureFieldsAndPriorities)
{
    CLinuxProcessEnum e(kData + "/procfs", FixtureSystemDirs());
    std::vector<ProcessId> order;
    // Passing order keeps every id the walk returned, including any that the map would merge.
    const auto all = Walk(e, &order);
    // Snapshot order is the directory's; the fixture's ids all appear once.
    EXPECT_EQ(order.size(), all.size());

    const LinuxProcessRecord& sleep = all.at(400);
    EXPECT_EQ(sleep.entry.parentProcessId, 1u);
    EXPECT_EQ(sleep.entry.threadCount, 3);
    EXPECT_EQ(sleep.entry.startTime, 2400u);
    EXPECT_EQ(sleep.entry.usageCount, 0);
    EXPECT_EQ(sleep.entry.moduleId, 0u);
    struct Case {
        ProcessId pid;
        std::uint32_t cls;
        std::int32_t base;
    } cases[] = {{400, kHighPriorityClass, 13},
                 {401, kRealtimePriorityClass, 24},
                 {402, kIdlePriorityClass, 4},
                 {403, kBelowNormalPriorityClass, 6},
                 {1, kNormalPriorityClass, 8}};
    // Class and base priority are checked as a pair because the base follows the class: High gives
    // 13, Idle gives 4 and Normal gives 8.
    for (const Case& c : cases) {
        EXPECT_EQ(all.at(c.pid).priorityClass, c.cls) << c.pid;
        EXPECT_EQ(all.at(c.pid).entry.basePriority, c.base) << c.pid;
    }
}

TEST(LinuxProcessEnum, CursorProtocol)
{
    CLinuxProcessEnum e(kData + "/procfs", FixtureSystemDirs());
    ProcessId last = kNoProcess;
    int n = 0;
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next()) {
        // First and Next return the id, and the getter must name the same process while the cursor
        // stands there.
        EXPECT_EQ(e.GetProcessId(), id);
        last = id;
        ++n;
    }
    EXPECT_EQ(n, 11);
    // After the end the entry keeps the last process; Next stays at the end.
    EXPECT_EQ(e.GetProcessId(), last);
    // A further Next must neither wrap round to the first process nor move the entry; only First
    // starts again.
    EXPECT_EQ(e.Next(), kNoProcess);
    // A second walk sees the same processes.
    int again = 0;
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next())
        ++again;
    EXPECT_EQ(again, n);

    // A root that cannot be opened looks like an empty list: First gives kNoProcess and nothing is
    // thrown.
    CLinuxProcessEnum missing(kData + "/no-such-procfs");
    EXPECT_EQ(missing.First(), kNoProcess);
}

TEST(LinuxProcessEnum, RealChild)
{
    TestChild child({"--threads", "4"});
    CLinuxProcessEnum e;
    // The checks sit inside the loop, so without this flag the test would pass when the child was
    // never listed.
    bool found = false;
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next()) {
        if (id != static_cast<ProcessId>(child.pid()))
            continue;
        found = true;
        EXPECT_EQ(e.GetName(), "kes-testchild");
        EXPECT_EQ(e.GetPath(), TestChildPath());
        EXPECT_EQ(e.GetParentProcessId(), static_cast<ProcessId>(::getpid()));
        // The main thread is included in the count, so a child asked for four threads shows 4, not
        // 5.
        EXPECT_EQ(e.GetThreadCount(), 4);
        // The child has the class this test started with; Normal (base 8) at nice 0.
        EXPECT_EQ(e.QueryPriorityClass(), StartingPriorityClass());
        EXPECT_EQ(e.GetBasePriority(), ClassBasePriority(StartingPriorityClass()));
        EXPECT_EQ(e.GetHungState(), HungState::NotDefined);
        EXPECT_FALSE(e.HasTopLevelWindow(id));
        EXPECT_NE(e.GetStartTime(), 0u);
    }
    EXPECT_TRUE(found);
}

TEST(LinuxProcessEnum, ReplacedExecutableKeepsItsNameAndPath)
{
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("kes-replaced-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path copy = dir / "kes-oldchild";
    fs::copy_file(TestChildPath(), copy, fs::copy_options::overwrite_existing);
    {
        // The inner scope makes the child object go before remove_all deletes the folder it was
        // started from.
        TestChild child = TestChild::Program({copy.string()}, true);
        std::ofstream(dir / "fresh") << "new version";
        // A rename puts a new file under the old name while the child keeps running the old one.
        // Writing into the copy instead would be refused, since Linux does not let a running
        // program's file be opened for writing.
        fs::rename(dir / "fresh", copy);
        CLinuxProcessEnum e;
        LinuxProcessRecord rec;
        ASSERT_TRUE(e.ReadProcess(static_cast<ProcessId>(child.pid()), rec));
        EXPECT_EQ(rec.entry.name, "kes-oldchild");
        // Linux adds " (deleted)" to the exe link of a replaced file; the record must give the
        // path without it.
        EXPECT_EQ(rec.path, copy.string());
        EXPECT_TRUE(rec.fileReplaced);
    }
    fs::remove_all(dir);
}

TEST(LinuxProcessEnum, OwnProcessAndKernelThreads)
{
    CLinuxProcessEnum e;
    bool self = false;
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next()) {
        if (id == static_cast<ProcessId>(::getpid())) {
            self = true;
            char buf[4096];
            const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
            ASSERT_GT(n, 0);
            // readlink writes no terminating zero, so the string is built from the returned
            // length, which was checked to be above 0.
            EXPECT_EQ(e.GetPath(), std::string(buf, static_cast<std::size_t>(n)));
        }
        // No kernel thread has to be found: in a container none may be visible, and the test then
        // checks only its own process.
        if (e.Current().kernelThread) {
            EXPECT_EQ(e.GetPath(), "");
        }
    }
    EXPECT_TRUE(self);
}

}  // namespace

// A process id is one the walk lists; a thread's id, which procfs also answers to, is not.
TEST(LinuxProcessEnum, IsProcessIdTellsProcessesFromThreads)
{
    CLinuxProcessEnum processes;
    const auto self = static_cast<ProcessId>(::getpid());
    // kNoProcess means that the worker has not stored its id yet. The main thread waits for that
    // value to change before it builds the table.
    std::atomic<ProcessId> tid{kNoProcess};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        tid = static_cast<ProcessId>(::gettid());
        // The worker stays alive during the checks. If it had ended, its id would be refused for
        // being gone and not for being a thread's.
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (tid == kNoProcess)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<ProcessId> listed = processes.ListProcessIds();
    struct Case {
        ProcessId pid;
        bool process;
    };
    // 0x3FFFFFFF lies above the largest process id Linux can give out, 4194304, so it cannot
    // belong to a running process.
    for (const Case& c : {Case{self, true}, Case{tid.load(), false}, Case{1, true},
                          Case{kNoProcess, false}, Case{0x3FFFFFFF, false}}) {
        SCOPED_TRACE(c.pid);
        EXPECT_EQ(processes.IsProcessId(c.pid), c.process);
        // The list and the single query must agree on each id, so a thread id let through by just
        // one of them is caught.
        EXPECT_EQ(std::find(listed.begin(), listed.end(), c.pid) != listed.end(), c.process);
    }
    // Must come before join, which would otherwise wait for ever on the worker's loop.
    done = true;
    worker.join();
}
