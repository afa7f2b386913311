// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// kestrum-cli: the process, module and thread lists, the module search, ending a process and
// changing its priority from a terminal.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "bars/DetailColumns.h"
#include "processlist/ProcessColumns.h"
#include "res/StringTable.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ProcessControl.h"
#include "sysinfo/ProcessEnum.h"
#include "sysinfo/ThreadEnum.h"
#include "sysinfo/WindowServices.h"
#include "tools/KillRequest.h"
#include "tools/ListExport.h"
#include "util/Format.h"
#include "util/NumberFormat.h"
#include "util/OwnProcess.h"
#include "util/PathUtil.h"
#include "util/TextUtil.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::uint32_t kStateSettleMs = 1000;

const char kMainHelp[] =
    "Usage: kestrum-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  processes [--pid]            list the processes\n"
    "  kill [--polite] [--wait] PID end a process\n"
    "  priority PID CLASS           change the priority class of a process\n"
    "  modules PID|--all            list the modules of a process or of all processes\n"
    "  threads PID                  list the threads of a process\n"
    "  find-module [--pid] TEMPLATE list the processes that have a matching module\n"
    "\n"
    "Run 'kestrum-cli COMMAND --help' for the options of a command.\n";

const char kProcessesHelp[] =
    "Usage: kestrum-cli processes [--pid]\n"
    "\n"
    "Lists the running processes in the format of the program's saved lists: a header line,\n"
    "a rule, and one line per process, every cell followed by a tab. In every list of this\n"
    "tool a tab, line end or other control character, a byte that is not UTF-8 and a\n"
    "backslash in a cell are written as \\t, \\n, \\r, \\xNN and \\\\.\n"
    "\n"
    "  --pid   add a first column \"Process ID\"\n";

const char kKillHelp[] =
    "Usage: kestrum-cli kill [--polite] [--wait] PID\n"
    "\n"
    "Ends the process PID. Without --polite it is killed (SIGKILL); with --polite each of its\n"
    "windows is asked to close, so it can save its work.\n"
    "\n"
    "  --polite  ask the process's windows to close instead of killing it\n"
    "  --wait    wait up to 5 seconds for the process to end; fail if it does not\n";

const char kPriorityHelp[] =
    "Usage: kestrum-cli priority PID CLASS\n"
    "\n"
    "Gives every thread of the process PID the priority class CLASS:\n"
    "  \"Real Time\", \"High\", \"Normal\" or \"Idle\" (case and spaces do not matter),\n"
    "  or a class value: 64 Idle, 16384 Below Normal, 32 Normal, 32768 Above Normal,\n"
    "  128 High, 256 Real Time.\n";

const char kModulesHelp[] =
    "Usage: kestrum-cli modules PID|--all\n"
    "\n"
    "Lists the executable modules (program image and libraries) of the process PID, or with\n"
    "--all every module of every process once, in the format of the modules bar's saved list.\n"
    "A library replaced on disk since it was loaded keeps its own name and path; its File Size\n"
    "is that of the file still loaded.\n";

const char kThreadsHelp[] =
    "Usage: kestrum-cli threads PID\n"
    "\n"
    "Lists the threads of the process PID in the format of the threads bar's saved list.\n"
    "Suspending a thread is offered in the window only: a held thread runs again as soon as\n"
    "the program that holds it ends, so a command that exits cannot keep one suspended.\n";

const char kFindModuleHelp[] =
    "Usage: kestrum-cli find-module [--pid] TEMPLATE\n"
    "\n"
    "Lists, in the format of the process list, the processes that have a module whose file\n"
    "name matches TEMPLATE (\"*\" any run of characters, \"?\" one character, case ignored);\n"
    "a TEMPLATE with \"/\" after its first character is matched against full paths.\n"
    "\n"
    "  --pid   add a first column \"Process ID\"\n";

bool IsHelp(const char* arg)
{
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

int Usage(const char* message, const char* help)
{
    std::fprintf(stderr, "kestrum-cli: %s\n\n%s", message, help);
    return kExitUsage;
}

// The reason of a failed operation, as a clause ("no such process").
std::string Reason(int error)
{
    return ProcessFailureReason(error);
}

// A process's name for a message on the terminal: its controls as visible escapes, so that a
// name another user chose cannot drive the terminal.
std::string Shown(const std::string& name)
{
    return EscapeControlText(name);
}

bool ParseNumber(const char* text, unsigned long long max, unsigned long long& out)
{
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && out <= max;
}

bool ParsePid(const char* text, ProcessId& pid)
{
    unsigned long long v = 0;
    if (!ParseNumber(text, 0x7FFFFFFFull, v) || v == 0)
        return false;
    pid = static_cast<ProcessId>(v);
    return true;
}

bool ParseClass(const std::string& text, std::uint32_t& cls)
{
    unsigned long long v = 0;
    if (ParseNumber(text.c_str(), 0xFFFFFFFFull, v)) {
        switch (v) {
        case kIdlePriorityClass:
        case kBelowNormalPriorityClass:
        case kNormalPriorityClass:
        case kAboveNormalPriorityClass:
        case kHighPriorityClass:
        case kRealtimePriorityClass: cls = static_cast<std::uint32_t>(v); return true;
        default: return false;
        }
    }
    auto squeeze = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != ' ')
                out += c;
        return ToUpperInvariant(out);
    };
    const std::string wanted = squeeze(text);
    for (std::int32_t i = 0; i < kPriorityClassCount; ++i) {
        const PriorityClassEntry e = GetPriorityClassEntryAt(i);
        if (squeeze(e.name) == wanted) {
            cls = e.value;
            return true;
        }
    }
    return false;
}

// The identity of a running process, taken from a fresh snapshot.
bool FindProcess(ProcessId pid, ProcessKey& key, std::string& name)
{
    CProcessEnum& processes = GetProcessEnum();
    for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next()) {
        if (id == pid) {
            key = processes.GetProcessKey();
            name = processes.GetName();
            return true;
        }
    }
    return false;
}

// Whether a process of that id runs, without a snapshot to read.
bool ProcessExists(ProcessId pid)
{
    return GetProcessEnum().IsProcessId(pid);
}

int Processes(int argc, char** argv)
{
    bool withPid = false;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kProcessesHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--pid") == 0)
            withPid = true;
        else
            return Usage(StrFormat("processes: unknown option '%s'", argv[i]).c_str(),
                         kProcessesHelp);
    }
    std::vector<std::string> headers = ProcessColumnHeaders();
    if (withPid)
        headers.insert(headers.begin(), LoadString(ids::IDS_COL_PROCESS_ID));
    std::vector<std::vector<std::string>> rows;
    CProcessEnum& processes = GetProcessEnum();
    // One snapshot has no history for the "State" column: give the windows' clients up to a
    // second to show that they read what the window services sent them.
    processes.Windows().Refresh();
    processes.Windows().Settle(kStateSettleMs);
    for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next()) {
        rows.push_back(ProcessRowCells(processes));
        if (withPid)
            rows.back().insert(rows.back().begin(), StrFormat("%u", id));
    }
    const std::string text = EscapedListText(headers, rows, "\n");
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
        std::fprintf(stderr, "kestrum-cli: cannot write the list: %s\n", Reason(errno).c_str());
        return kExitFailure;
    }
    return 0;
}

int Kill(int argc, char** argv)
{
    bool polite = false;
    bool wait = false;
    const char* pidText = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kKillHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--polite") == 0)
            polite = true;
        else if (std::strcmp(argv[i], "--wait") == 0)
            wait = true;
        else if (argv[i][0] == '-' || pidText != nullptr)
            return Usage(StrFormat("kill: unexpected argument '%s'", argv[i]).c_str(), kKillHelp);
        else
            pidText = argv[i];
    }
    ProcessId pid = 0;
    if (pidText == nullptr)
        return Usage("kill: no process id given", kKillHelp);
    if (!ParsePid(pidText, pid))
        return Usage(StrFormat("kill: '%s' is not a process id", pidText).c_str(), kKillHelp);

    ProcessKey key;
    std::string name;
    if (!FindProcess(pid, key, name)) {
        std::fprintf(stderr, "kestrum-cli: kill %u: no such process\n", pid);
        return kExitFailure;
    }
    if (polite && !GetProcessEnum().HasTopLevelWindow(pid)) {
        std::fprintf(stderr, "kestrum-cli: kill %u (%s): the process has no window to close\n", pid,
                     Shown(name).c_str());
        return kExitFailure;
    }
    if (!GetProcessEnum().EndProcess(key, polite, wait ? kKillWaitSeconds : 0)) {
        const int error = errno;
        std::fprintf(stderr, "kestrum-cli: kill %u (%s): %s\n", pid, Shown(name).c_str(),
                     Reason(error).c_str());
        return kExitFailure;
    }
    return 0;
}

int Priority(int argc, char** argv)
{
    std::vector<const char*> args;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kPriorityHelp, stdout);
            return 0;
        }
        args.push_back(argv[i]);
    }
    if (args.size() != 2)
        return Usage("priority: expected a process id and a class", kPriorityHelp);
    ProcessId pid = 0;
    if (!ParsePid(args[0], pid))
        return Usage(StrFormat("priority: '%s' is not a process id", args[0]).c_str(),
                     kPriorityHelp);
    std::uint32_t cls = 0;
    if (!ParseClass(args[1], cls))
        return Usage(StrFormat("priority: '%s' is not a priority class", args[1]).c_str(),
                     kPriorityHelp);

    ProcessKey key;
    std::string name;
    if (!FindProcess(pid, key, name)) {
        std::fprintf(stderr, "kestrum-cli: priority %u: no such process\n", pid);
        return kExitFailure;
    }
    if (!SetProcessPriority(key, cls)) {
        const int error = errno;
        std::fprintf(stderr, "kestrum-cli: priority %u (%s): %s\n", pid, Shown(name).c_str(),
                     Reason(error).c_str());
        return kExitFailure;
    }
    return 0;
}

int WriteList(const std::vector<std::string>& headers,
              const std::vector<std::vector<std::string>>& rows)
{
    const std::string text = EscapedListText(headers, rows, "\n");
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
        std::fprintf(stderr, "kestrum-cli: cannot write the list: %s\n", Reason(errno).c_str());
        return kExitFailure;
    }
    return 0;
}

int Modules(int argc, char** argv)
{
    const char* target = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kModulesHelp, stdout);
            return 0;
        }
        if (target != nullptr)
            return Usage(StrFormat("modules: unexpected argument '%s'", argv[i]).c_str(),
                         kModulesHelp);
        target = argv[i];
    }
    if (target == nullptr)
        return Usage("modules: no process id given", kModulesHelp);
    ProcessId pid = ALL_PROCESSES;
    if (std::strcmp(target, "--all") != 0 && !ParsePid(target, pid))
        return Usage(StrFormat("modules: '%s' is not a process id", target).c_str(), kModulesHelp);
    if (pid != ALL_PROCESSES && !ProcessExists(pid)) {
        std::fprintf(stderr, "kestrum-cli: modules %u: no such process\n", pid);
        return kExitFailure;
    }
    CModuleEnum& modules = GetModuleEnum();
    const bool withEntry = modules.HasEntryPoint();
    std::vector<std::vector<std::string>> rows;
    for (std::uint32_t id = modules.First(pid); id != kNoModule; id = modules.Next()) {
        const std::optional<std::uint64_t> known = modules.GetMappedFileSize();
        const std::uint64_t size = known ? *known : GetFileSize(modules.GetMappedFilePath());
        rows.push_back(
            ModuleRowCells(modules, withEntry, FormatNumber(static_cast<std::int64_t>(size))));
    }
    return WriteList(ModuleColumnHeaders(withEntry), rows);
}

int Threads(int argc, char** argv)
{
    const char* target = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kThreadsHelp, stdout);
            return 0;
        }
        if (target != nullptr)
            return Usage(StrFormat("threads: unexpected argument '%s'", argv[i]).c_str(),
                         kThreadsHelp);
        target = argv[i];
    }
    ProcessId pid = 0;
    if (target == nullptr)
        return Usage("threads: no process id given", kThreadsHelp);
    if (!ParsePid(target, pid))
        return Usage(StrFormat("threads: '%s' is not a process id", target).c_str(), kThreadsHelp);
    if (!ProcessExists(pid)) {
        std::fprintf(stderr, "kestrum-cli: threads %u: no such process\n", pid);
        return kExitFailure;
    }
    CThreadEnum& threads = GetThreadEnum();
    const ProcessId self = static_cast<ProcessId>(OwnProcessId());
    std::vector<std::vector<std::string>> rows;
    for (ThreadId tid = threads.First(pid); tid != kNoThread; tid = threads.Next())
        rows.push_back(ThreadRowCells(threads, self));
    return WriteList(ThreadColumnHeaders(), rows);
}

int FindModule(int argc, char** argv)
{
    bool withPid = false;
    const char* pattern = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kFindModuleHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--pid") == 0)
            withPid = true;
        else if (pattern != nullptr)
            return Usage(StrFormat("find-module: unexpected argument '%s'", argv[i]).c_str(),
                         kFindModuleHelp);
        else
            pattern = argv[i];
    }
    if (pattern == nullptr)
        return Usage("find-module: no template given", kFindModuleHelp);
    std::vector<std::string> headers = ProcessColumnHeaders();
    if (withPid)
        headers.insert(headers.begin(), LoadString(ids::IDS_COL_PROCESS_ID));
    // The maps of every process are searched (on threads of their own) while the snapshot
    // reads the processes; a process counts when both saw it.
    CProcessEnum& processes = GetProcessEnum();
    const std::vector<ProcessId> pids = processes.ListProcessIds();
    std::vector<bool> matched;
    std::thread search([&] { matched = GetModuleEnum().MatchesModuleInEach(pattern, pids); });
    std::vector<std::pair<ProcessId, std::vector<std::string>>> cells;
    for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next()) {
        cells.emplace_back(id, ProcessRowCells(processes));
        if (withPid)
            cells.back().second.insert(cells.back().second.begin(), StrFormat("%u", id));
    }
    search.join();
    std::unordered_set<ProcessId> hits;
    for (std::size_t i = 0; i < pids.size(); ++i)
        if (matched[i])
            hits.insert(pids[i]);
    std::vector<std::vector<std::string>> rows;
    for (auto& [id, row] : cells)
        if (hits.count(id))
            rows.push_back(std::move(row));
    return WriteList(headers, rows);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage("no command given", kMainHelp);
    const char* command = argv[1];
    if (IsHelp(command) || std::strcmp(command, "help") == 0) {
        std::fputs(kMainHelp, stdout);
        return 0;
    }
    if (std::strcmp(command, "processes") == 0)
        return Processes(argc - 2, argv + 2);
    if (std::strcmp(command, "kill") == 0)
        return Kill(argc - 2, argv + 2);
    if (std::strcmp(command, "priority") == 0)
        return Priority(argc - 2, argv + 2);
    if (std::strcmp(command, "modules") == 0)
        return Modules(argc - 2, argv + 2);
    if (std::strcmp(command, "threads") == 0)
        return Threads(argc - 2, argv + 2);
    if (std::strcmp(command, "find-module") == 0)
        return FindModule(argc - 2, argv + 2);
    return Usage(StrFormat("unknown command '%s'", command).c_str(), kMainHelp);
}
