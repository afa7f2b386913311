// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// kestrum-cli.exe end to end under Windows: its lists and acts on the test's own children.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "WinChild.h"
#include "sysinfo/windows/CommandLine.h"
#include "util/JsonWriter.h"
#include "util/TextUtil.h"
#include "util/windows/WinText.h"

// windows.h names LoadStringA so; the string table's LoadString is meant here.
#undef LoadString
#include "res/StringTable.h"

namespace {

// Columns of `processes --pid`.
constexpr std::size_t kPid = 0, kName = 1, kPath = 2, kParent = 3, kThreads = 4, kClass = 5,
                      kState = 8;

// Starts the tool afresh on each call, so the row shows the child as it is at that moment. The
// checks are EXPECT because ASSERT returns without a value and compiles only in a void function.
// Callers read cells with at(), so a row that is too short throws instead of being read past its
// end.
std::vector<std::string> ProcessRow(DWORD pid)
{
    const CliResult r = RunCli({"processes", "--pid"});
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    return FindRow(ListRows(r.out), kPid, std::to_string(pid));
}

// Counts through the system's own snapshot, so the tool's Threads Count cell is compared with a
// figure it did not produce.
int ToolhelpThreadCount(DWORD pid)
{
    // TH32CS_SNAPTHREAD takes in the threads of the whole system whatever process id is passed,
    // hence the test of the owner in the loop.
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 e{};
    // Thread32First fails unless dwSize is set beforehand, and the count would then stay 0.
    e.dwSize = sizeof e;
    int count = 0;
    for (BOOL ok = ::Thread32First(snapshot, &e); ok; ok = ::Thread32Next(snapshot, &e))
        if (e.th32OwnerProcessID == pid)
            ++count;
    ::CloseHandle(snapshot);
    return count;
}

// Splits at "\n" and drops empty lines: "a\n\nb\n" gives "a" and "b". The size is therefore the
// number of lines with text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The object of a `--format json` list whose "pid" is pid, as the tool wrote it (one per line).
std::string JsonObjectOf(const std::string& json, DWORD pid)
{
    // The comma in the search text keeps pid 12 from matching 123. The brace in it demands that
    // pid is the object's first key, so a caller must name pid first in --columns.
    for (const std::string& line : Lines(json))
        if (line.find("{\"pid\": " + std::to_string(pid) + ",") != std::string::npos)
            return line;
    return {};
}

// The number after "key": in a JSON object line; -1 when there is none.
long long JsonNumber(const std::string& object, const std::string& key)
{
    const std::string tag = "\"" + key + "\": ";
    const std::size_t at = object.find(tag);
    if (at == std::string::npos)
        return -1;
    // Points just behind the tag, at the first character of the value. It points into object's own
    // buffer.
    const char* start = object.c_str() + at + tag.size();
    char* end = nullptr;
    const long long value = std::strtoll(start, &end, 10);
    // strtoll leaves end at start when it finds no digits, as with a value in quotes; that also
    // gives -1.
    return end == start ? -1 : value;
}

// The suspended cells of the threads command's rows for pid.
std::vector<std::string> SuspendedCells(DWORD pid)
{
    // One cell for each listed thread, so comparing the result with a vector of known length
    // checks the number of threads as well as their state.
    const CliResult r = RunCli({"threads", std::to_string(pid)});
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    std::vector<std::string> cells;
    for (const auto& row : ListRows(r.out))
        cells.push_back(row.at(2));
    return cells;
}

}  // namespace

TEST(CliWindows, ProcessesJsonHasTheFurtherColumnsOfTheChild)
{
    WinChild child({"console"});
    const CliResult r = RunCli({"processes", "--columns",
                                "pid,module,user,cpu,memory,command-line,started,process-state",
                                "--format", "json"});
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    // rfind from position 0 can match only at the very start, so this asks whether the output
    // begins with "[" on a line of its own.
    EXPECT_EQ(r.out.rfind("[\n", 0), 0u) << r.out;
    const std::string object = JsonObjectOf(r.out, child.Pid());
    ASSERT_FALSE(object.empty()) << r.out;
    EXPECT_NE(object.find("\"module\": \"kes-wchild.exe\""), std::string::npos) << object;
    // A missing number comes back as -1 and fails here too.
    EXPECT_GT(JsonNumber(object, "memory"), 0) << object;
    // The command line as the child was started (its backslashes as they are, no control to
    // escape), then as a JSON string: each backslash escaped once, as JSON has it.
    const std::string commandLine =
        Utf8FromWide(BuildWindowsCommandLine(WideFromUtf8(WinChildPath()), {L"console"}));
    // JsonString is expected to supply the surrounding quotes, so the search text adds none after
    // the key.
    EXPECT_NE(object.find("\"command-line\": " + JsonString(commandLine)), std::string::npos)
        << object;
    // This is not the State column of the saved list format: a console child reads "Running" here
    // and "Not Defined" there.
    EXPECT_NE(object.find("\"process-state\": \"Running\""), std::string::npos) << object;
    // The user and the start time differ from run to run, so these two checks only rule out an
    // empty text.
    EXPECT_EQ(object.find("\"user\": \"\""), std::string::npos) << object;
    EXPECT_EQ(object.find("\"started\": \"\""), std::string::npos) << object;
}

TEST(CliWindows, SignalKillEndsAConsoleChild)
{
    WinChild child({"console"});
    const CliResult r = RunCli({"signal", std::to_string(child.Pid()), "KILL"});
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    // The child may disappear slightly after the tool has returned, so the exit is waited for.
    EXPECT_TRUE(child.WaitExit(5000));
}

TEST(CliWindows, SignalsWithoutAWindowsMeaningFailWithAReason)
{
    WinChild child({"console"});
    // Covers a bare name, a name with the SIG prefix and a number. One child serves all five,
    // since none of them may end it; the check after the loop confirms that it still runs.
    for (const char* signal : {"HUP", "INT", "SIGQUIT", "10", "USR2"}) {
        const CliResult r = RunCli({"signal", std::to_string(child.Pid()), signal});
        EXPECT_EQ(r.exitCode, 1u) << signal;
        EXPECT_NE(r.err.find("not supported"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("TERM, STOP, CONT, KILL"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_FALSE(child.WaitExit(0));
}

TEST(CliWindows, SuspendAndResumeEveryThread)
{
    WinChild child({"threads", "2"});
    const std::string pid = std::to_string(child.Pid());
    const std::string yes = LoadString(ids::IDS_YES), no = LoadString(ids::IDS_NO);
    // The child started with "2" has three threads: its first one and two more. Likewise "3" gives
    // four rows in ThreadsListTheThreadsAndASuspendedOne.
    EXPECT_EQ(SuspendedCells(child.Pid()), std::vector<std::string>(3, no));
    const CliResult suspend = RunCli({"suspend", pid});
    EXPECT_EQ(suspend.exitCode, 0u) << suspend.err;
    EXPECT_EQ(SuspendedCells(child.Pid()), std::vector<std::string>(3, yes));
    const CliResult resume = RunCli({"resume", pid});
    EXPECT_EQ(resume.exitCode, 0u) << resume.err;
    // One resume must undo one suspend on each thread. The STOP and CONT round below relies on
    // this, because a suspend count left over here would still show as suspended after CONT.
    EXPECT_EQ(SuspendedCells(child.Pid()), std::vector<std::string>(3, no));
    // STOP and CONT are the same acts.
    EXPECT_EQ(RunCli({"signal", pid, "STOP"}).exitCode, 0u);
    EXPECT_EQ(SuspendedCells(child.Pid()), std::vector<std::string>(3, yes));
    EXPECT_EQ(RunCli({"signal", pid, "CONT"}).exitCode, 0u);
    EXPECT_EQ(SuspendedCells(child.Pid()), std::vector<std::string>(3, no));
}

TEST(CliWindows, ProcessesListsTheChildInTheSavedListFormat)
{
    WinChild child({"console"});
    const CliResult r = RunCli({"processes", "--pid"});
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    // The header, the rule and "\n" line ends, every cell followed by a tab.
    const std::string header = r.out.substr(0, r.out.find('\n'));
    // The last cell has its tab as well, so the header ends in one after "State".
    EXPECT_EQ(header, "Process ID\tModule\tPath\tParent Process\tThreads Count\tProcess "
                      "Priority\tThread Base Priority\tReferences\tState\t");
    // A stdout in text mode would write "\r\n" on Windows.
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    const auto row = FindRow(ListRows(r.out), kPid, std::to_string(child.Pid()));
    // Must stop the test on failure, as the cells below are read with an unchecked index.
    ASSERT_EQ(row.size(), 9u) << r.out;
    EXPECT_EQ(row[kName], "kes-wchild.exe");
    // A path shows its backslashes as they are, one each.
    EXPECT_EQ(ToLowerInvariant(row[kPath]), ToLowerInvariant(WinChildPath()));
    EXPECT_EQ(row[kPath].find("\\\\"), std::string::npos) << row[kPath];
    // The test process started the child, so it is the parent.
    EXPECT_EQ(row[kParent], std::to_string(::GetCurrentProcessId()));
    EXPECT_EQ(row[kThreads], std::to_string(ToolhelpThreadCount(child.Pid())));
    // 32 is the value of NORMAL_PRIORITY_CLASS (0x20).
    EXPECT_EQ(row[kClass], "Normal (32)");
    EXPECT_EQ(row[kState], "Not Defined");
}

TEST(CliWindows, StateOfAWindowedAndOfAHungChild)
{
    const std::string log = NewTempFolder() + "\\close.log";
    WinChild windowed({"windows", log});
    EXPECT_EQ(ProcessRow(windowed.Pid()).at(kState), "Running");

    WinChild hung({"hang"});
    std::string state;
    // A window counts as hung only after it has left its messages unhandled for a while, so the
    // state is asked for repeatedly, with half a second between tries. After 12 seconds the last
    // state read is what the final check reports.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    while (std::chrono::steady_clock::now() < deadline) {
        state = ProcessRow(hung.Pid()).at(kState);
        if (state == "Not Responding")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(state, "Not Responding");
}

TEST(CliWindows, KillEndsAConsoleChild)
{
    WinChild child({"console"});
    const CliResult r = RunCli({"kill", std::to_string(child.Pid())});
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    EXPECT_TRUE(child.WaitExit(5000));
    // The exit has been seen by now, so the second kill names a process that is gone: exit code 1
    // and a reason on the error output.
    const CliResult again = RunCli({"kill", std::to_string(child.Pid())});
    EXPECT_EQ(again.exitCode, 1u);
    EXPECT_NE(again.err.find("no such process"), std::string::npos) << again.err;
}

TEST(CliWindows, PoliteKillClosesTheWindowsInOrderAndWaits)
{
    const std::string log = NewTempFolder() + "\\close.log";
    WinChild child({"windows", log});
    const CliResult r = RunCli({"kill", "--polite", "--wait", std::to_string(child.Pid())});
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    // The tool has already waited for the end itself, so a shorter limit is enough than in the
    // test without --wait.
    EXPECT_TRUE(child.WaitExit(2000));
    const std::vector<std::string> closed = Lines(ReadTextFile(log));
    // Top1 and top2 with two children each make up six of the eight lines. The loop fixes the
    // order within each group, "top1", "top1.child1", "top1.child2", and leaves open which group
    // comes first.
    ASSERT_EQ(closed.size(), 8u);
    // Every top-level window before its own child windows, each window once.
    for (const char* top : {"top1", "top2"}) {
        const auto at = std::find(closed.begin(), closed.end(), top);
        ASSERT_NE(at, closed.end());
        EXPECT_EQ(*(at + 1), std::string(top) + ".child1");
        EXPECT_EQ(*(at + 2), std::string(top) + ".child2");
    }
}

TEST(CliWindows, PoliteKillWithoutWaitSendsTheCloseCommands)
{
    const std::string log = NewTempFolder() + "\\close.log";
    WinChild child({"windows", log});
    const CliResult r = RunCli({"kill", "--polite", std::to_string(child.Pid())});
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    // Without --wait the tool may return while the windows are still closing. The log is read only
    // after the child has ended, when its lines are complete.
    EXPECT_TRUE(child.WaitExit(5000));
    EXPECT_EQ(Lines(ReadTextFile(log)).size(), 8u);
}

TEST(CliWindows, PoliteKillOfAChildThatStaysFails)
{
    const std::string log = NewTempFolder() + "\\close.log";
    WinChild child({"ignoreclose", log});
    const CliResult r = RunCli({"kill", "--polite", "--wait", std::to_string(child.Pid())});
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_NE(r.err.find("did not end within 5 seconds"), std::string::npos) << r.err;
    // A polite kill that runs out of time must leave the child running, not fall back to ending it
    // by force.
    EXPECT_FALSE(child.WaitExit(0));
    // A child without windows is a failure of its own kind, with a different message, even when no
    // wait was asked for.
    WinChild console({"console"});
    const CliResult none = RunCli({"kill", "--polite", std::to_string(console.Pid())});
    EXPECT_EQ(none.exitCode, 1u);
    EXPECT_NE(none.err.find("no window to close"), std::string::npos) << none.err;
}

TEST(CliWindows, PriorityChangesTheClass)
{
    WinChild child({"console"});
    const CliResult r = RunCli({"priority", std::to_string(child.Pid()), "High"});
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    // Asks Windows directly through the child's handle, before the tool's own listing is compared.
    // HIGH_PRIORITY_CLASS is 0x80, the 128 in the cell below.
    EXPECT_EQ(::GetPriorityClass(child.Process()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_EQ(ProcessRow(child.Pid()).at(kClass), "High (128)");
    // Lower case on purpose: the class name is accepted in either case, while the listing shows
    // "Idle".
    EXPECT_EQ(RunCli({"priority", std::to_string(child.Pid()), "idle"}).exitCode, 0u);
    EXPECT_EQ(ProcessRow(child.Pid()).at(kClass), "Idle (64)");
}

TEST(CliWindows, ModulesListTheExecutableFirstAndKernel32)
{
    WinChild child({"console"});
    const CliResult r = RunCli({"modules", std::to_string(child.Pid())});
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    const auto rows = ListRows(r.out);
    // Also guards the calls of front() below, which need at least one row.
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows.front().at(0), "kes-wchild.exe");
    EXPECT_EQ(ToLowerInvariant(rows.front().at(1)), ToLowerInvariant(WinChildPath()));
    bool kernel32 = false;
    // Module names are compared in lower case, since the case in which Windows reports them is not
    // fixed.
    for (const auto& row : rows)
        kernel32 = kernel32 || ToLowerInvariant(row.at(0)) == "kernel32.dll";
    EXPECT_TRUE(kernel32) << r.out;
}

TEST(CliWindows, ThreadsListTheThreadsAndASuspendedOne)
{
    WinChild child({"threads", "3"});
    // Skips the five characters in front of the ids on the ready line. The local ids does not hide
    // the namespace: a name before "::" is looked up among namespaces and types only, so
    // ids::IDS_NO still works.
    std::istringstream ids(child.ReadyLine().substr(5));
    DWORD first = 0;
    // If no number can be read, first is 0, OpenThread fails and the test stops at the ASSERT
    // after it.
    ids >> first;
    const CliResult before = RunCli({"threads", std::to_string(child.Pid())});
    ASSERT_EQ(before.exitCode, 0u) << before.err;
    const auto rows = ListRows(before.out);
    EXPECT_EQ(rows.size(), 4u) << before.out;
    for (const auto& row : rows)
        EXPECT_EQ(row.at(2), LoadString(ids::IDS_NO));

    const HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, first);
    ASSERT_NE(thread, nullptr);
    // SuspendThread returns the previous suspend count. 0 means the thread was running, so the
    // single ResumeThread below sets it going again.
    ASSERT_EQ(::SuspendThread(thread), 0u);
    // The thread is resumed and its handle closed before the result is checked, so a failed ASSERT
    // cannot leave it suspended.
    const CliResult after = RunCli({"threads", std::to_string(child.Pid())});
    ::ResumeThread(thread);
    ::CloseHandle(thread);
    ASSERT_EQ(after.exitCode, 0u) << after.err;
    const auto suspendedRows = ListRows(after.out);
    ASSERT_EQ(suspendedRows.size(), 4u);
    const auto yes = std::count_if(suspendedRows.begin(), suspendedRows.end(), [](const auto& row) {
        return row.at(2) == LoadString(ids::IDS_YES);
    });
    // Exactly one, so the other three threads must still read as not suspended.
    EXPECT_EQ(yes, 1);
}

TEST(CliWindows, FindModuleListsTheProcessesThatLoadIt)
{
    WinChild child({"console"});
    // Upper case and a wildcard in one pattern; the rows must still show the module's real name,
    // "kes-wchild.exe".
    const CliResult r = RunCli({"find-module", "--pid", "KES-WCHILD.*"});
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    const auto rows = ListRows(r.out);
    EXPECT_FALSE(FindRow(rows, kPid, std::to_string(child.Pid())).empty()) << r.out;
    for (const auto& row : rows)
        EXPECT_EQ(row.at(kName), "kes-wchild.exe");
    const CliResult kernel = RunCli({"find-module", "--pid", "kernel32.dll"});
    EXPECT_FALSE(FindRow(ListRows(kernel.out), kPid, std::to_string(child.Pid())).empty());
    // A pattern that matches nothing gives a list without rows.
    const CliResult none = RunCli({"find-module", "no-such-module-*.dll"});
    EXPECT_EQ(ListRows(none.out).size(), 0u);
}
