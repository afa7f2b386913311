// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Win32 backend on the test's own children: snapshot, control, windows, modules, threads,
// the version query and the version API.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <thread>

#include "WinChild.h"
#include "bars/DetailColumns.h"
#include "res/MenuTables.h"
#include "sysinfo/FileEnum.h"
#include "sysinfo/FileVersionInfo.h"
#include "sysinfo/FileVersionPlatform.h"
#include "sysinfo/FileBytes.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/OsVersion.h"
#include "sysinfo/ProcessCommandLine.h"
#include "sysinfo/ProcessControl.h"
#include "sysinfo/ProcessSignals.h"
#include "sysinfo/Spawn.h"
#include "sysinfo/SystemLoad.h"
#include "sysinfo/ThreadEnum.h"
#include "sysinfo/WindowServices.h"
#include "sysinfo/windows/CommandLine.h"
#include "sysinfo/windows/OsVersionTable.h"
#include "sysinfo/windows/ToolhelpProcessEnum.h"
#include "sysinfo/windows/WinHandles.h"
#include "sysinfo/windows/WinModuleEnum.h"
#include "util/PathUtil.h"
#include "util/Format.h"
#include "util/LocalTime.h"
#include "util/TextUtil.h"
#include "util/windows/WinText.h"

namespace {

// Checks the process, thread, module, window and version code against answers taken straight from
// Win32, with started child programs as the subjects. Find walks the shared process enumerator and
// copies what it reports for one pid into a plain struct, so a test can compare values after the
// enumerator has moved on. CPU shares depend on the walk before, so some tests walk once just to
// set a baseline. Helpers such as SuspendCount and ExpectedCloseOrder read the same facts without
// the backend and need a child that is still alive. Refusals are tested with a key whose start
// time is off by one: the pid exists, yet the act must not reach it.
struct Snapshot {
    bool found = false;
    ProcessEntry entry;
    std::string name, path;
    std::uint32_t priorityClass = 0;
    HungState hung = HungState::NotDefined;
};

// Walks the enumerator to its end even after a match, so a call also serves as one full snapshot
// for the CPU baseline. When the pid is not listed, found stays false and the other fields keep
// their defaults, which is why callers assert found before they read the rest.
Snapshot Find(DWORD pid)
{
    Snapshot s;
    CProcessEnum& p = GetProcessEnum();
    for (ProcessId id = p.First(); id != kNoProcess; id = p.Next()) {
        if (id != pid)
            continue;
        s.found = true;
        s.entry.processId = id;
        s.entry.parentProcessId = p.GetParentProcessId();
        s.entry.threadCount = p.GetThreadCount();
        s.entry.startTime = p.GetStartTime();
        s.name = p.GetName();
        s.path = p.GetPath();
        s.priorityClass = p.QueryPriorityClass();
        s.hung = p.GetHungState();
        // The getters and GetEntry both describe the process the walk stands on, so the copying
        // has to happen before the next call of Next.
        const ProcessEntry& e = p.GetEntry();
        s.entry.userName = e.userName;
        s.entry.cpuPercent = e.cpuPercent;
        s.entry.residentBytes = e.residentBytes;
        s.entry.virtualBytes = e.virtualBytes;
        s.entry.commandLine = e.commandLine;
        s.entry.startedAt = e.startedAt;
        s.entry.state = e.state;
    }
    return s;
}

// The suspend count of a thread as the system has it, read by suspending it once more.
DWORD SuspendCount(DWORD tid)
{
    const HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, tid);
    // Gives 0xFFFFFFFF when the thread cannot be opened, the same value SuspendThread returns on
    // failure, so no expected count can match it.
    if (thread == nullptr)
        return static_cast<DWORD>(-1);
    // SuspendThread returns the count from before the call, which is the number wanted. The resume
    // after it takes the extra suspension back, so a reading leaves the count as it was.
    const DWORD previous = ::SuspendThread(thread);
    ::ResumeThread(thread);
    ::CloseHandle(thread);
    return previous;
}

// The command line the test's WinChild gives a child (the same quoting as its start).
std::string ChildCommandLine(const std::vector<std::wstring>& args)
{
    // Goes through BuildWindowsCommandLine rather than a text written out here, so the expected
    // line has the quoting of the program path whatever folder the child lies in.
    return Utf8FromWide(BuildWindowsCommandLine(WideFromUtf8(WinChildPath()), args));
}

// Splits at line feeds and drops empty lines, so a log can be counted by its entries. A test for
// which an empty line carries meaning has to split the text itself.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::string Title(HWND window)
{
    // The buffer starts zeroed, so a window without a title or one that has gone gives an empty
    // string. Titles are cut after 127 characters.
    char title[128] = {};
    ::GetWindowTextA(window, title, sizeof title);
    return title;
}

// Shared callback of EnumWindows and EnumChildWindows: context must point to a vector that
// outlives the enumeration call. Returning TRUE asks for the next window; FALSE would end the
// listing early.
BOOL CALLBACK Collect(HWND window, LPARAM context)
{
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

// The close order as the system lists the windows now, read without the backend: each
// top-level window of the process, then its descendants of the process. Windows the system
// gives a process of its own accord (Wine's input method window) have no title of ours and do
// not log.
std::vector<std::string> ExpectedCloseOrder(DWORD pid)
{
    // The handles are gathered first and looked at afterwards, so the order is that of one
    // enumeration. A caller must take this list before it asks for the close, since closed windows
    // are no longer listed.
    std::vector<HWND> top;
    ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&top));
    std::vector<std::string> order;
    for (HWND w : top) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        if (owner != pid)
            continue;
        order.push_back(Title(w));
        std::vector<HWND> children;
        ::EnumChildWindows(w, Collect, reinterpret_cast<LPARAM>(&children));
        for (HWND c : children) {
            DWORD childOwner = 0;
            ::GetWindowThreadProcessId(c, &childOwner);
            // EnumChildWindows also goes down into the children of children, so one call per
            // top-level window covers the whole tree below it. The owner is checked again because
            // a child window can belong to another process than its parent.
            if (childOwner == pid)
                order.push_back(Title(c));
        }
    }
    // Keeps just the titles that begin with "top": rfind with start 0 can match at position 0
    // alone, so "top1.child2" stays while an empty title or "a top" goes.
    order.erase(std::remove_if(order.begin(), order.end(),
                               [](const std::string& t) { return t.rfind("top", 0) != 0; }),
                order.end());
    return order;
}

// The top-level windows of a thread, counted without the backend.
int TopLevelWindowsOfThread(DWORD tid)
{
    // Lists the windows of the whole desktop and filters by thread, relying on
    // GetWindowThreadProcessId returning the thread id; the process id is not needed, hence the
    // null pointer.
    std::vector<HWND> top;
    ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&top));
    int count = 0;
    for (HWND w : top)
        if (::GetWindowThreadProcessId(w, nullptr) == tid)
            ++count;
    return count;
}

// A copy of a PE fixture under a name no system library has (Wine hands out its own library
// for a file named like one of them, version.dll among them).
std::string FixtureCopy(const std::string& folder, const char* name)
{
    // For the name "version" the copy is called kesfixture-version.dll. The FALSE passed to
    // CopyFileW lets a second copy replace the first, so the same fixture may be asked for twice
    // in one folder.
    const std::string from = NativePath(std::string(KES_PE_FIXTURE_DIR) + "/" + name + ".dll");
    const std::string to = folder + "\\kesfixture-" + name + ".dll";
    ::CopyFileW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), FALSE);
    return to;
}

// Windows paths and module names compare without regard to case, and different system calls may
// report the same file in different case, so both sides of a path check pass through here.
std::string Lower(const std::string& s)
{
    return ToLowerInvariant(s);
}

// Reads the thread ids that follow the five-character prefix of the child's ready line. Reading
// stops at the first word that is not a number, and a line shorter than five characters makes
// substr throw, so callers check the count they get.
std::vector<DWORD> ThreadIdsOf(const std::string& readyLine)
{
    std::vector<DWORD> ids;
    std::istringstream in(readyLine.substr(5));
    for (DWORD id; in >> id;)
        ids.push_back(id);
    return ids;
}

}  // namespace

TEST(WinProcessNames, NameAndPathRules)
{
    EXPECT_FALSE(StoredNameIsPath("smss.exe"));
    EXPECT_TRUE(StoredNameIsPath("D:\\WIN98\\EXPLORER.EXE"));
    EXPECT_FALSE(StoredNameIsPath("\\??\\C:\\x.exe"));  // a leading backslash: bare
    EXPECT_EQ(ProcessDisplayName("D:\\WIN98\\EXPLORER.EXE"), "EXPLORER.EXE");
    EXPECT_EQ(ProcessDisplayName("\\x\\y.exe"), "\\x\\y.exe");
    EXPECT_EQ(ProcessDisplayName("notepad.exe"), "notepad.exe");
    // The folder comes from the module path and the file name from the stored name, which is why
    // the result ends in a.exe and not in A.EXE.
    EXPECT_EQ(PathFromFirstModule("a.exe", "C:\\Program Files\\A\\A.EXE"),
              "C:\\Program Files\\A\\a.exe");
    EXPECT_EQ(PathFromFirstModule("a.exe", ""), "");

    wchar_t buffer[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH);
    // The length returned by the system is passed on, so the conversion does not depend on finding
    // the terminator in the buffer.
    const std::string system = Utf8FromWide(buffer, length);
    EXPECT_EQ(Lower(SystemDirectoryCandidate(system, "kernel32.dll")),
              Lower(system + "\\kernel32.dll"));
    // A system folder that already ends in a backslash must not produce a doubled one; the
    // expected path is the same as in the check before.
    EXPECT_EQ(Lower(SystemDirectoryCandidate(system + "\\", "kernel32.dll")),
              Lower(system + "\\kernel32.dll"));
    // The candidate has to exist as a file: a name that is not in the folder gives an empty string
    // rather than a made-up path.
    EXPECT_EQ(SystemDirectoryCandidate(system, "no-such-program.exe"), "");
}

TEST(WinProcessEnum, ListsTheChildWithItsIdentity)
{
    WinChild child({"console"});
    const Snapshot s = Find(child.Pid());
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.name, "kes-wchild.exe");
    EXPECT_EQ(Lower(s.path), Lower(WinChildPath()));
    EXPECT_EQ(s.entry.parentProcessId, ::GetCurrentProcessId());
    EXPECT_GE(s.entry.threadCount, 1);
    // Pid and start time together identify a process, so the enumerator and the child's key must
    // agree on the exact value. A difference of one would make every keyed call refuse the
    // process.
    EXPECT_EQ(s.entry.startTime, child.Key().startTime);
    EXPECT_NE(s.entry.startTime, 0u);
    EXPECT_EQ(s.priorityClass, ::GetPriorityClass(child.Process()));
    EXPECT_EQ(s.hung, HungState::NotDefined);  // no window
}

TEST(WinProcessEnum, FurtherColumnsOfTheChild)
{
    WinChild child({"console"});
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // Has to be set before the walk, as the command line is picked up during the snapshot.
    GetProcessEnum().SetReadCommandLines(true);
    // The result is dropped: this walk only records the child's CPU time, so that the next one has
    // something to subtract from.
    Find(child.Pid());
    // A little work between the two snapshots, so the second one has a CPU share.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Snapshot s = Find(child.Pid());
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.entry.commandLine, ChildCommandLine({L"console"}));
    // The single-process reader and the enumerator must give the same text for the same child.
    EXPECT_EQ(ReadProcessCommandLine(child.Key()), ChildCommandLine({L"console"}));
    EXPECT_GT(s.entry.residentBytes, 0u);
    EXPECT_GT(s.entry.virtualBytes, 0u);
    EXPECT_GE(s.entry.cpuPercent, 0.0);
    EXPECT_FALSE(s.entry.userName.empty());
    EXPECT_EQ(s.entry.userName.find('\\'), std::string::npos);  // the user alone, no domain
    EXPECT_EQ(s.entry.state, ProcessState::Running);
    // The start is the creation time of the key, in seconds since the epoch.
    EXPECT_LE(std::llabs(s.entry.startedAt - now), 10) << s.entry.startedAt << " " << now;
    EXPECT_LE(std::llabs(GetProcessEnum().GetSnapshotTime() - now), 10);
    // A key whose process has gone reads no command line.
    ProcessKey stale = child.Key();
    // Same pid, start time off by one: the key now describes a process that is not there, although
    // the child itself is still running.
    stale.startTime += 1;
    EXPECT_EQ(ReadProcessCommandLine(stale), "");
    // Not read when turned off.
    GetProcessEnum().SetReadCommandLines(false);
    EXPECT_EQ(Find(child.Pid()).entry.commandLine, "");
    // The setting stays with the shared enumerator after the test, so it is turned back on for
    // whatever runs next in this program.
    GetProcessEnum().SetReadCommandLines(true);
}

TEST(WinProcessEnum, CpuShareIsEachProcessOwn)
{
    // A child that keeps a core busy and one that sleeps, while this test sleeps too: each
    // share is the process's own, not the caller's.
    WinChild busy({"spin"});
    WinChild idle({"console"});
    // The walk goes over all listed processes, so this one call sets the baseline for both
    // children, whichever pid is asked for.
    Find(busy.Pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Starts at -1 so that a child missing from the walk fails the checks below: -1 is neither
    // above 25 nor at least 0.
    double busyShare = -1, idleShare = -1;
    CProcessEnum& p = GetProcessEnum();
    // Both shares are read in one walk. Two calls of Find would take two snapshots, and the second
    // share would cover only the short time between them.
    for (ProcessId id = p.First(); id != kNoProcess; id = p.Next()) {
        if (id == busy.Pid())
            busyShare = p.GetEntry().cpuPercent;
        if (id == idle.Pid())
            idleShare = p.GetEntry().cpuPercent;
    }
    EXPECT_GT(busyShare, 25.0);
    EXPECT_GE(idleShare, 0.0);
    EXPECT_LT(idleShare, 10.0);
}

TEST(WinProcessEnum, AProcessNewToTheEnumeratorHasNoCpuShare)
{
    // Takes a snapshot while the child does not exist yet. The next walk then has an earlier
    // snapshot to compare with but no CPU time for this child, and that is the case under test.
    Find(0);
    WinChild child({"console"});
    const Snapshot s = Find(child.Pid());
    ASSERT_TRUE(s.found);
    // A negative share means "not known yet", which keeps it apart from 0.0, the share of a
    // process that was measured and did nothing.
    EXPECT_LT(s.entry.cpuPercent, 0.0);
}

TEST(WinSystemLoad, CpuFromTheSecondSampleAndMemory)
{
    CSystemLoadSampler sampler;
    // windows.h's service load types have a SystemLoad of their own.
    const struct SystemLoad first = sampler.Sample();
    // Load is a difference between two readings, so the first sample of a new sampler has no CPU
    // figure and reports it as negative. Memory is a plain reading and is there at once.
    EXPECT_LT(first.cpuPercent, 0.0);
    ASSERT_TRUE(first.haveMemory);
    EXPECT_GT(first.memoryTotalBytes, 0u);
    EXPECT_LE(first.memoryUsedBytes, first.memoryTotalBytes);
    // Lets time pass between the samples, so the second one has an interval to divide by.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const struct SystemLoad second = sampler.Sample();
    EXPECT_GE(second.cpuPercent, 0.0);
    EXPECT_LE(second.cpuPercent, 100.0);
}

TEST(WinLocalTime, ConvertsAsTheRuntimeDoes)
{
    const std::int64_t moment = 1700000000;  // 2023-11-14 22:13:20 UTC
    LocalDateTime local;
    ASSERT_TRUE(ToLocalDateTime(moment, local));
    const time_t t = static_cast<time_t>(moment);
    tm expected{};
    ASSERT_EQ(::localtime_s(&expected, &t), 0);
    // The runtime counts years from 1900 and months from 0: here tm_year is 123 and tm_mon is 10,
    // which must come out as 2023 and 11.
    EXPECT_EQ(local.year, expected.tm_year + 1900);
    EXPECT_EQ(local.month, expected.tm_mon + 1);
    EXPECT_EQ(local.day, expected.tm_mday);
    EXPECT_EQ(local.hour, expected.tm_hour);
    EXPECT_EQ(local.minute, 13);
    EXPECT_EQ(local.second, 20);
}

TEST(WinProcessSignals, KillStopContAndTheUnsupportedOnes)
{
    WinChild child({"threads", "2"});
    const std::vector<DWORD> workers = ThreadIdsOf(child.ReadyLine());
    ASSERT_EQ(workers.size(), 2u);
    ProcessKey stale = child.Key();
    stale.startTime += 1;
    // These are the signals the backend carries out, so a refusal here can only come from the key.
    // The errno of ESRCH says "no such process" rather than "not supported".
    for (int signal : {kSignalKill, kSignalStop, kSignalCont, kSignalTerm}) {
        errno = 0;
        EXPECT_FALSE(GetProcessEnum().SendSignal(stale, signal)) << signal;
        EXPECT_EQ(errno, ESRCH) << signal;
    }
    // The stale STOP in the loop above must not have touched the child: a count of 1 would mean
    // that the key was checked after the threads were suspended.
    EXPECT_EQ(SuspendCount(workers[0]), 0u);
    // Known signals without a Windows counterpart give ENOTSUP, while a number outside the known
    // set, 7 below, gives EINVAL. The key is good here, so the signal is what is refused.
    for (int signal : {kSignalHup, kSignalInt, kSignalQuit, kSignalUsr1, kSignalUsr2}) {
        errno = 0;
        EXPECT_FALSE(GetProcessEnum().SendSignal(child.Key(), signal)) << signal;
        EXPECT_EQ(errno, ENOTSUP) << signal;
    }
    errno = 0;
    EXPECT_FALSE(GetProcessEnum().SendSignal(child.Key(), 7));
    EXPECT_EQ(errno, EINVAL);
    // A console child has no window to take TERM's close request.
    errno = 0;
    EXPECT_FALSE(GetProcessEnum().SendSignal(child.Key(), kSignalTerm));
    EXPECT_EQ(errno, EDESTADDRREQ);

    // STOP suspends every thread once; CONT undoes only that: a thread suspended before stays
    // suspended, and a running thread's count does not go below zero.
    const HANDLE held = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, workers[1]);
    ASSERT_NE(held, nullptr);
    // The returned 0 is the count before the call, so the second worker now stands at 1 and the
    // first at 0. STOP must take them to 2 and 1, and the CONT after it back to 1 and 0.
    ASSERT_EQ(::SuspendThread(held), 0u);
    EXPECT_TRUE(SuspendProcess(child.Key()));
    EXPECT_EQ(SuspendCount(workers[0]), 1u);
    EXPECT_EQ(SuspendCount(workers[1]), 2u);
    EXPECT_TRUE(ResumeProcess(child.Key()));
    EXPECT_EQ(SuspendCount(workers[0]), 0u);
    EXPECT_EQ(SuspendCount(workers[1]), 1u);
    // A further CONT lowers the second worker from 1 to 0 and leaves the first at 0.
    EXPECT_TRUE(GetProcessEnum().SendSignal(child.Key(), kSignalCont));
    EXPECT_EQ(SuspendCount(workers[0]), 0u);
    EXPECT_EQ(SuspendCount(workers[1]), 0u);
    // Returns the 0 that was there and raises the count to 1, so the resume after it is needed to
    // leave the worker running for the STOP below.
    EXPECT_EQ(::SuspendThread(held), 0u);  // not below zero
    ::ResumeThread(held);
    ::CloseHandle(held);
    EXPECT_TRUE(GetProcessEnum().SendSignal(child.Key(), kSignalStop));
    EXPECT_EQ(SuspendCount(workers[0]), 1u);
    EXPECT_TRUE(GetProcessEnum().SendSignal(child.Key(), kSignalCont));
    EXPECT_EQ(SuspendCount(workers[0]), 0u);
    // Our own process is not suspended halfway.
    const ProcessKey self{::GetCurrentProcessId(), ReadProcessStartTime(::GetCurrentProcessId())};
    EXPECT_FALSE(SuspendProcess(self));

    // A wait of 0 just looks: the child must still be alive here, or the kill below would prove
    // nothing.
    EXPECT_FALSE(child.WaitExit(0));
    EXPECT_TRUE(GetProcessEnum().SendSignal(child.Key(), kSignalKill));
    EXPECT_TRUE(child.WaitExit(5000));
}

TEST(WinProcessSignals, TermClosesTheWindows)
{
    const std::string log = NewTempFolder() + "\\close.log";
    WinChild child({"windows", log});
    EXPECT_TRUE(GetProcessEnum().SendSignal(child.Key(), kSignalTerm));
    EXPECT_TRUE(child.WaitExit(5000));
    // One log entry for each of the child's eight windows, so the request reached them all and not
    // just the first one that could end the process.
    EXPECT_EQ(Lines(ReadTextFile(log)).size(), 8u);
}

TEST(WinProcessSignals, EndAsksTheWindowsThenKillsAfterTheWait)
{
    const std::string log = NewTempFolder() + "\\close.log";
    WinChild stays({"ignoreclose", log});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(GetProcessEnum().AskToExit(stays.Key(), 1, 5));
    // The wait asked for is one second; 900 ms leaves room for timer steps while still showing
    // that the kill did not come at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_TRUE(stays.WaitExit(0));
    // The windows logged the request although they ignored it, which proves that they were asked
    // before the process was killed.
    EXPECT_EQ(Lines(ReadTextFile(log)).size(), 8u);

    // A child that takes the request ends before the kill.
    const std::string closes = NewTempFolder() + "\\close.log";
    WinChild windowed({"windows", closes});
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(GetProcessEnum().AskToExit(windowed.Key(), 10, 5));
    // The wait allowed is 10 seconds, so a return within 8 shows that the call ended with the
    // process and did not sit out its time.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(8));
    EXPECT_TRUE(windowed.WaitExit(0));
    EXPECT_EQ(Lines(ReadTextFile(closes)).size(), 8u);

    // Without a kill after the wait, a console child that nothing can ask stays.
    WinChild console({"console"});
    errno = 0;
    EXPECT_FALSE(GetProcessEnum().AskToExit(console.Key(), 0, 0));
    EXPECT_EQ(errno, EDESTADDRREQ);
    EXPECT_FALSE(console.WaitExit(0));
    ProcessKey stale = console.Key();
    stale.startTime += 1;
    EXPECT_FALSE(GetProcessEnum().AskToExit(stale, 1, 1));
    // errno still holds EDESTADDRREQ from the call before, so ESRCH must have been set by this
    // one. The check after it shows that the console child was left alone.
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(console.WaitExit(0));
}

TEST(WinProcessControl, TerminatesOnlyTheProcessOfTheKey)
{
    WinChild child({"console"});
    ProcessKey stale = child.Key();
    stale.startTime += 1;
    errno = 0;
    EXPECT_FALSE(TerminateAndWait(stale, 5));
    EXPECT_EQ(errno, ESRCH);
    // Waits 200 ms instead of just looking, so a termination that was wrongly sent would have time
    // to show.
    EXPECT_FALSE(child.WaitExit(200));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(TerminateAndWait(child.Key(), 5));
    // Ending under 4 seconds with a limit of 5 shows that the wait is tied to the process and does
    // not run to the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(child.WaitExit(0));
    // Gone: no termination, and the wait is over at once.
    errno = 0;
    EXPECT_FALSE(TerminateAndWait(child.Key(), 0));
    EXPECT_EQ(errno, ESRCH);
    // A process that has already gone counts as ended, so waiting for it succeeds although
    // terminating it fails with ESRCH.
    EXPECT_TRUE(WaitForProcessEnd(child.Key(), 5));
}

TEST(WinProcessControl, SetsThePriorityClass)
{
    WinChild child({"console"});
    ProcessKey stale = child.Key();
    stale.startTime += 1;
    // Read from the system before the refused call, since the child's class need not be the normal
    // one on every machine that runs the test.
    const DWORD before = ::GetPriorityClass(child.Process());
    EXPECT_FALSE(SetProcessPriority(stale, kHighPriorityClass));
    EXPECT_EQ(::GetPriorityClass(child.Process()), before);
    // The key is good and the value is not a priority class, so it must be turned down with
    // EINVAL.
    EXPECT_FALSE(SetProcessPriority(child.Key(), 12345));
    EXPECT_EQ(errno, EINVAL);
    // Neighbouring classes in the list differ, so a call that reports success without changing
    // anything is caught by the next check. The result is read twice, from the system and through
    // the backend's own reader.
    for (std::uint32_t cls : {kHighPriorityClass, kIdlePriorityClass, kAboveNormalPriorityClass,
                              kNormalPriorityClass}) {
        EXPECT_TRUE(SetProcessPriority(child.Key(), cls)) << cls;
        EXPECT_EQ(::GetPriorityClass(child.Process()), cls);
        EXPECT_EQ(ReadPriorityClass(child.Pid()), cls);
    }
}

TEST(WinWindows, CloseRequestGoesToEveryWindowInOrderAndTheChildEnds)
{
    const std::string log = NewTempFolder() + "\\close.log";
    WinChild child({"windows", log});
    // Taken before the request: the windows vanish as they close, and the order the backend uses
    // is the one the system lists at that moment.
    const std::vector<std::string> expected = ExpectedCloseOrder(child.Pid());
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_TRUE(GetProcessEnum().HasTopLevelWindow(child.Pid()));
    EXPECT_EQ(Find(child.Pid()).hung, HungState::Running);
    EXPECT_TRUE(RequestClose(child.Key(), 5));
    EXPECT_TRUE(child.WaitExit(5000));
    // Compares order as well as content. The child writes an entry when a window receives its
    // request, so the log is the order of arrival.
    EXPECT_EQ(Lines(ReadTextFile(log)), expected);
    // Each top-level window is followed by its own child windows.
    const auto top1 = std::find(expected.begin(), expected.end(), "top1");
    ASSERT_NE(top1, expected.end());
    EXPECT_EQ(*(top1 + 1), "top1.child1");
    EXPECT_EQ(*(top1 + 2), "top1.child2");
}

TEST(WinWindows, CloseRequestToAProcessThatStaysFailsAfterTheWait)
{
    const std::string log = NewTempFolder() + "\\close.log";
    WinChild child({"ignoreclose", log});
    const auto start = std::chrono::steady_clock::now();
    errno = 0;
    EXPECT_FALSE(RequestClose(child.Key(), 1));
    // ETIMEDOUT tells "asked, but still running" apart from EDESTADDRREQ, where no window could be
    // asked at all.
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(Lines(ReadTextFile(log)).size(), 8u);
    EXPECT_FALSE(child.WaitExit(0));
    // Without a wait: delivered is success.
    EXPECT_TRUE(RequestClose(child.Key(), 0));
    // A stale key reaches no window.
    ProcessKey stale = child.Key();
    stale.startTime += 1;
    EXPECT_FALSE(RequestClose(stale, 0));
    EXPECT_EQ(errno, ESRCH);
}

TEST(WinWindows, AWindowThatStopsTakingMessagesIsNotResponding)
{
    WinChild child({"hang"});
    // The system calls a window hung once its thread has not asked for messages for 5 s.
    HungState state = HungState::Running;
    // Twice the five seconds the system needs, so a slow start of the child does not fail the
    // test. The loop leaves as soon as the state is seen; if that never happens, the last state
    // read fails the check below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        state = Find(child.Pid()).hung;
        if (state == HungState::NotResponding)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_EQ(state, HungState::NotResponding);
}

TEST(WinWindows, CountsTheWindowsOfAThread)
{
    const std::string log = NewTempFolder() + "\\close.log";
    WinChild child({"windows", log});
    CThreadEnum& threads = GetThreadEnum();
    // The first thread listed is taken as the one that owns the windows; the count of at least 4
    // below would fail if another thread came first.
    const ThreadId main = threads.First(child.Pid());
    ASSERT_NE(main, kNoThread);
    // Two top-level windows and two owned dialogs (and what the system adds); child windows are
    // not top-level.
    EXPECT_EQ(threads.CountThreadWindows(main), TopLevelWindowsOfThread(main));
    EXPECT_GE(threads.CountThreadWindows(main), 4);
    // The threads bar's cells: the window thread shows its count, a windowless one -1.
    const std::string count = std::to_string(TopLevelWindowsOfThread(main));
    // ThreadRowCells reads the thread the enumerator stands on, so the cells are fetched before
    // Next moves on.
    for (ThreadId tid = threads.First(child.Pid()); tid != kNoThread; tid = threads.Next()) {
        const std::vector<std::string> cells = ThreadRowCells(threads, ::GetCurrentProcessId());
        ASSERT_EQ(cells.size(), 4u);
        // A thread other than the first may own windows the system made; such a thread matches
        // neither branch and its cell is not checked.
        if (tid == main) {
            EXPECT_EQ(cells[3], count);
        } else if (TopLevelWindowsOfThread(tid) == 0) {
            EXPECT_EQ(cells[3], "-1") << tid;
        }
    }
}

// What the menus offer here: Send Signal only with what Windows does (TERM as a close request,
// STOP and CONT as suspend and resume, KILL), and no files bar to show in View.
TEST(WinMenus, OfferOnlyTheActsWindowsHas)
{
    // The comparison is between vectors, so the order of the menu entries is tested along with the
    // choice.
    const std::vector<cmd::Id> wanted = {cmd::ID_SIGNAL_TERM, cmd::ID_SIGNAL_STOP,
                                         cmd::ID_SIGNAL_CONT, cmd::ID_SIGNAL_KILL};
    // Collects the ids inside the signal submenu; the & in the text is the mnemonic mark and part
    // of the string. A menu without that submenu gives an empty list, which does not equal wanted.
    const auto signalIds = [](const std::vector<MenuItem>& items) {
        std::vector<cmd::Id> ids;
        for (const MenuItem& item : items)
            if (item.kind == MenuItem::Kind::Popup && std::string(item.text) == "Send Si&gnal")
                for (const MenuItem& signal : item.items)
                    ids.push_back(signal.id);
        return ids;
    };
    bool files = false;
    for (const MenuItem& popup : FindMenu(128)->popups) {
        if (std::string(popup.text) == "&Edit") {
            EXPECT_EQ(signalIds(popup.items), wanted);
        }
        for (const MenuItem& item : popup.items)
            files = files || item.id == cmd::ID_VIEW_FILES;
    }
    EXPECT_FALSE(files);
    EXPECT_EQ(signalIds(FindMenu(137)->popups.front().items), wanted);
    EXPECT_EQ(SupportedSignalNames(), "TERM, STOP, CONT, KILL");
    for (int signal : {kSignalHup, kSignalInt, kSignalQuit, kSignalUsr1, kSignalUsr2})
        EXPECT_FALSE(IsSignalSupported(signal)) << signal;
    EXPECT_FALSE(HasOpenFileBackend());
}

TEST(WinModules, ListsTheExecutableFirstAndKernel32)
{
    WinChild child({"console"});
    CModuleEnum& modules = GetModuleEnum();
    EXPECT_TRUE(modules.HasEntryPoint());
    std::vector<std::string> names;
    // First places the enumerator on the first module, and the getters below describe that one
    // until Next is called.
    ASSERT_NE(modules.First(child.Pid()), kNoModule);
    EXPECT_EQ(Lower(modules.GetPath()), Lower(WinChildPath()));
    EXPECT_NE(modules.GetBaseAddress(), 0u);
    EXPECT_NE(modules.GetSize(), 0u);
    EXPECT_EQ(modules.GetOwnerProcessId(), child.Pid());
    // A do-while, because the first module is already current: calling Next before reading would
    // lose the executable.
    do {
        names.push_back(Lower(modules.GetName()));
    } while (modules.Next() != kNoModule);
    EXPECT_EQ(names.front(), "kes-wchild.exe");
    EXPECT_NE(std::find(names.begin(), names.end(), "kernel32.dll"), names.end());
    // The comparison ignores case, and the pattern in the next check shows the other outcome: a
    // wildcard name that fits none of the child's modules.
    EXPECT_TRUE(modules.MatchesModule("KERNEL32.DLL", child.Pid()));
    EXPECT_FALSE(modules.MatchesModule("no-such-*.dll", child.Pid()));
    // This enumerator works on one process at a time and gives nothing for ALL_PROCESSES, unlike
    // the Toolhelp one in the next test.
    EXPECT_EQ(modules.First(ALL_PROCESSES), kNoModule);
}

TEST(WinModules, ToolhelpWalkOfOneAndOfAllProcesses)
{
    WinChild child({"console"});
    CToolhelpModuleEnum modules;
    EXPECT_FALSE(modules.HasEntryPoint());
    ASSERT_NE(modules.First(child.Pid()), kNoModule);
    EXPECT_EQ(Lower(modules.GetPath()), Lower(WinChildPath()));
    // Starts at 1 for the module First has already found; the loop counts the rest.
    std::size_t single = 1;
    while (modules.Next() != kNoModule)
        ++single;
    EXPECT_GT(single, 2u);
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = modules.First(ALL_PROCESSES); id != kNoModule; id = modules.Next())
        ids.push_back(id);
    // Sorting a copy puts equal ids side by side, so adjacent_find is enough to find a repeat: 1,
    // 5, 1 becomes 1, 1, 5.
    std::vector<std::uint32_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    // Each module id once (current systems give every module the id 1).
    EXPECT_FALSE(ids.empty());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(WinThreads, ListsSuspendsAndResumesByKey)
{
    WinChild child({"threads", "3"});
    const std::vector<DWORD> workers = ThreadIdsOf(child.ReadyLine());
    ASSERT_EQ(workers.size(), 3u);
    CThreadEnum& threads = GetThreadEnum();
    EXPECT_TRUE(threads.IsOpenThreadAvailable());
    std::vector<ThreadKey> keys;
    for (ThreadId tid = threads.First(child.Pid()); tid != kNoThread; tid = threads.Next()) {
        keys.push_back(threads.GetThreadKey());
        EXPECT_EQ(keys.back().pid, child.Pid());
        EXPECT_NE(keys.back().startTime, 0u);
    }
    // The three workers and the main thread of the child.
    EXPECT_EQ(keys.size(), 4u);
    // Looks the worker up by the id the child itself reported, so the main thread, which has to
    // stay responsive, is not the one suspended.
    const auto worker = std::find_if(keys.begin(), keys.end(),
                                     [&](const ThreadKey& k) { return k.tid == workers[1]; });
    ASSERT_NE(worker, keys.end());
    const ThreadKey key = *worker;
    EXPECT_TRUE(threads.CanOpenThread(key));
    EXPECT_FALSE(threads.IsThreadSuspended(key));
    // The suspend count goes 1, 2, 1, 0 over the four calls that follow, and the thread counts as
    // suspended until it is back at 0.
    EXPECT_TRUE(threads.SuspendOrResumeThread(key, true));
    EXPECT_TRUE(threads.IsThreadSuspended(key));
    EXPECT_TRUE(threads.SuspendOrResumeThread(key, true));
    EXPECT_TRUE(threads.SuspendOrResumeThread(key, false));
    EXPECT_TRUE(threads.IsThreadSuspended(key));  // twice suspended, once resumed
    EXPECT_TRUE(threads.SuspendOrResumeThread(key, false));
    EXPECT_FALSE(threads.IsThreadSuspended(key));
    ThreadKey stale = key;
    stale.startTime += 1;
    EXPECT_FALSE(threads.CanOpenThread(stale));
    EXPECT_FALSE(threads.SuspendOrResumeThread(stale, true));
    // The refused call asked for a suspension, so a running thread here shows that the stale key
    // was turned down before anything was done.
    EXPECT_FALSE(threads.IsThreadSuspended(key));
    ThreadKey otherProcess = key;
    // Thread id and start time are right and just the process is wrong; the key must match in all
    // three parts.
    otherProcess.pid = ::GetCurrentProcessId();
    EXPECT_FALSE(threads.SuspendOrResumeThread(otherProcess, true));
    EXPECT_EQ(threads.CountThreadWindows(key.tid), -1);  // it has none
    EXPECT_EQ(threads.First(0xFFFFFF00u), kNoThread);
}

TEST(WinOsVersion, NamesTheVersionTheSystemReports)
{
    OSVERSIONINFOEXW v{};
    // The size must be filled in before the call, as the system uses it to tell which form of the
    // structure it was given.
    v.dwOSVersionInfoSize = sizeof v;
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    // Looked up at run time in ntdll. RtlGetVersion reports the real version, while the documented
    // version calls may give a lower one to a program whose manifest does not name the system.
    const auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    ASSERT_NE(rtlGetVersion, nullptr);
    ASSERT_EQ(rtlGetVersion(&v), 0);
    // Feeds the system's raw numbers to the same table the backend uses, so this checks that
    // GetOsKind works from those numbers. The table itself is pinned by the name check for 6.1
    // below.
    const OsKind expected =
        DecideOsKind({v.dwMajorVersion, v.dwMinorVersion, v.dwPlatformId, v.wProductType}, -1);
    EXPECT_EQ(GetOsKind(), expected);
    EXPECT_EQ(GetOsName(), OsKindName(expected));
    // A new Wine prefix reports Windows 7 (6.1, workstation).
    if (v.dwMajorVersion == 6 && v.dwMinorVersion == 1 && v.wProductType == VER_NT_WORKSTATION) {
        EXPECT_EQ(GetOsName(), "Windows 7");
    }
    EXPECT_NE(GetOsName(), "Unknown Windows");
    EXPECT_FALSE(IsWin9xFamily());
    EXPECT_TRUE(IsNtPlatformOrLater());
    EXPECT_FALSE(IsWow64());  // a 64-bit program
    EXPECT_EQ(GetOsNameWithBitness(), GetOsName() + " 64x");
}

TEST(WinFileVersion, TheVersionApiReadsWhatTheFilesReaderReads)
{
    const std::string folder = NewTempFolder();
    for (const char* name : {"version", "twotables", "mismatch", "notranslation"}) {
        const std::string path = FixtureCopy(folder, name);
        const auto bytes = OpenFileBytes(path);
        ASSERT_TRUE(bytes) << path;
        const auto fromFile = ReadPeVersionResource(*bytes);
        ASSERT_TRUE(fromFile) << name;
        const auto fromSystem = ReadSystemVersionResource(path);
        // A string table is named by language and code page as eight hex digits: language 0x0409
        // and code page 0x04b0 give "040904b0". The key in the file may use capital digits, hence
        // the lowering.
        if (!fromFile->hasTranslation ||
            ToLowerInvariant(fromFile->tableKey) !=
                StrFormat("%04x%04x", fromFile->language, fromFile->codePage)) {
            // Without a translation table, or one that names no string table, the file's reader
            // picks the table.
            EXPECT_FALSE(fromSystem) << name;
            continue;
        }
        ASSERT_TRUE(fromSystem) << name;
        EXPECT_EQ(fromSystem->fixed, fromFile->fixed) << name;
        EXPECT_EQ(fromSystem->language, fromFile->language);
        EXPECT_EQ(fromSystem->codePage, fromFile->codePage);
        // Both readers are asked for the same key and need only agree; the texts themselves are
        // checked with the version fixture after the loop.
        for (const char* key :
             {"CompanyName", "FileDescription", "ProductName", "FileVersion", "ProductVersion",
              "InternalName", "OriginalFileName", "LegalCopyRight"})
            EXPECT_EQ(fromSystem->GetString(key), fromFile->GetString(key)) << name << " " << key;
    }
    const std::string version = FixtureCopy(folder, "version");
    const FileVersionInfo info(version);
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetVersion(), "5.1.2600.5512");
    EXPECT_EQ(GetVersionTipText(version), "Kernel library\nOperating system");
    // A valid file without a version resource: the system reader finds nothing and the tip is
    // empty rather than an error text.
    const std::string none = FixtureCopy(folder, "noversion");
    EXPECT_FALSE(ReadSystemVersionResource(none));
    EXPECT_EQ(GetVersionTipText(none), "");
}

TEST(WinCommandLine, ArgumentsSplitBackAsTheyStood)
{
    // The hard cases for quoting: an empty argument, blanks and tabs, a quote inside, and
    // backslashes before a quote or at the end. Two backslashes and a quote must be written as
    // five backslashes and a quote, and a trailing backslash inside quotes is doubled, or it would
    // escape the closing quote.
    const std::vector<std::wstring> args = {L"plain",      L"",
                                            L"two words",  L"quote\"inside",
                                            L"trailing\\", L"back\\\\\"quote",
                                            L"tab\there",  L"C:\\Program Files\\x\\",
                                            L"ümlaut"};
    const std::wstring line = BuildWindowsCommandLine(L"C:\\a b\\prog.exe", args);
    int count = 0;
    // The system's own splitter is the judge, so the builder is not tested against its own idea of
    // the rules. The array it returns is one block, released with LocalFree after the last use of
    // argv.
    LPWSTR* argv = ::CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    // Nine arguments and the program make ten. Checked first, since the loop below reads argv up
    // to that number.
    ASSERT_EQ(count, static_cast<int>(args.size()) + 1);
    EXPECT_EQ(std::wstring(argv[0]), L"C:\\a b\\prog.exe");
    for (std::size_t i = 0; i < args.size(); ++i)
        EXPECT_EQ(std::wstring(argv[i + 1]), args[i]) << i;
    ::LocalFree(argv);
}

TEST(WinSpawn, StartsTheProgramWithEachArgumentAsItStands)
{
    const std::string folder = NewTempFolder();
    const std::string out = folder + "\\args.txt";
    // The last argument would be expanded or split if a command shell stood between the request
    // and the program; it has to arrive as plain text.
    const std::vector<std::string> args = {"two words", "",      "quote\"inside",  "trailing\\",
                                           "a\\\\\"b",  "Grüße", "%PATH% & echo x"};
    SpawnRequest request;
    request.program = WinChildPath();
    // The child is told to write its working folder and then each further argument to the file,
    // one per line.
    request.arguments = {"args", out};
    request.arguments.insert(request.arguments.end(), args.begin(), args.end());
    request.workingDirectory = folder;
    ASSERT_EQ(SpawnDetached(request), 0);
    std::vector<std::string> lines;
    // The start does not wait for the child, so the file is polled: 100 tries at 100 ms, about ten
    // seconds.
    for (int i = 0; i < 100; ++i) {
        const std::string text = ReadTextFile(out);
        // The child may still be writing. The text is taken once it ends in a line feed and has
        // eight of them, one for the folder and seven for the arguments; a shorter text is read
        // again on the next try.
        if (!text.empty() && text.back() == '\n' &&
            std::count(text.begin(), text.end(), '\n') == static_cast<long>(args.size()) + 1) {
            // Split here and not with Lines, which would drop the line of the empty argument and
            // shift the ones after it.
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            break;
        }
        ::Sleep(100);
    }
    ASSERT_EQ(lines.size(), args.size() + 1);
    EXPECT_EQ(Lower(lines[0]), Lower(folder));
    for (std::size_t i = 0; i < args.size(); ++i)
        EXPECT_EQ(lines[i + 1], args[i]) << i;

    SpawnRequest missing;
    missing.program = folder + "\\no-such-program.exe";
    // The error comes back as the return value, so the caller need not look at errno.
    EXPECT_EQ(SpawnDetached(missing), ENOENT);
}
