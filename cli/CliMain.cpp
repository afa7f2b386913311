// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// kestrum-cli: the process, module, thread and open-file lists, the module search, ending a
// process and changing its priority from a terminal.

#include <algorithm>
#include <cerrno>
#include <chrono>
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
#include "res/ProgramVersion.h"
#include "res/StringTable.h"
#include "sysinfo/FileEnum.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ProcessControl.h"
#include "sysinfo/ProcessEnum.h"
#include "sysinfo/ProcessSignals.h"
#include "sysinfo/ThreadEnum.h"
#include "sysinfo/WindowServices.h"
#include "tools/KillRequest.h"
#include "tools/ListExport.h"
#include "tools/ListOutput.h"
#include "util/Format.h"
#include "util/NumberFormat.h"
#include "util/OwnProcess.h"
#include "util/PathUtil.h"
#include "util/TextUtil.h"

namespace {

// Runs one command per call: main picks a handler by the first argument and passes it the
// arguments after that word. A handler parses its arguments first, then reads the shared
// enumerators or acts through them. An enumerator is a cursor: First and Next move it, and the row
// builders read the entry it stands on, so a row must be built before the next step. Commands that
// act on a process first take its ProcessKey from a walk over the processes and pass that on
// instead of the bare id. Lists go to stdout, messages to stderr, and the handler's result is the
// exit code.
constexpr int kExitFailure = 1;
// A command line that cannot be understood gives 2, one that was understood but failed gives 1.
// The value must differ from 0 and 1 for another reason too: TakeFormatOption returns it beside 1
// for "not my option" and 0 for "taken".
constexpr int kExitUsage = 2;
constexpr std::uint32_t kStateSettleMs = 1000;
// The least time in milliseconds from the start of the base snapshot to the listed one. A smaller
// value makes the command quicker but measures the CPU share over a shorter stretch.
constexpr int kCpuSampleMs = 500;

// Each help text carries its own final line end, because neither fputs nor Usage adds one.
const char kMainHelp[] =
    "Usage: kestrum-cli COMMAND [OPTIONS]\n"
    "       kestrum-cli --version\n"
    "\n"
    "Commands:\n"
    "  processes [--pid] [--columns LIST] [--format text|json]\n"
    "                               list the processes\n"
    "  kill [--polite] [--wait] PID end a process\n"
    "  priority PID CLASS           change the priority class of a process\n"
    "  modules PID|--all            list the modules of a process or of all processes\n"
    "  threads PID                  list the threads of a process\n"
    "  files PID                    list the open files of a process\n"
    "  find-module [--pid] TEMPLATE list the processes that have a matching module\n"
    "  signal PID SIGNAL            send a signal to a process\n"
    "  suspend PID                  stop every thread of a process (STOP)\n"
    "  resume PID                   let a stopped process run again (CONT)\n"
    "\n"
    "The list commands take --format text (the default) or --format json.\n"
    "Run 'kestrum-cli COMMAND --help' for the options of a command.\n";

const char kProcessesHelp[] =
    "Usage: kestrum-cli processes [--pid] [--columns LIST] [--format text|json]\n"
    "\n"
    "Lists the running processes in the format of the program's saved lists: a header line,\n"
    "a rule, and one line per process, every cell followed by a tab. In every list of this\n"
    "tool a tab, line end or other control character, a byte that is not UTF-8 and a\n"
    "backslash in a cell are written as \\t, \\n, \\r, \\xNN and \\\\.\n"
    "\n"
    "  --pid             add a first column \"Process ID\"\n"
    "  --columns LIST    the columns to show, names separated by commas (e.g.\n"
    "                    pid,module,user,cpu,memory,command-line,process-state);\n"
    "                    '--columns help' lists the names. Default: the first eight.\n"
    "  --format FORMAT   text (the default) or json: an array of objects keyed by the\n"
    "                    column names, numbers as numbers (memory and virtual in bytes, cpu\n"
    "                    null when not measured); control characters and bytes that are not\n"
    "                    UTF-8 as \\u escapes (a byte NN as \\udcNN).\n";

// The 5 seconds are fixed text as well; the wait itself is kKillWaitSeconds in Kill.
const char kKillHelp[] =
    "Usage: kestrum-cli kill [--polite] [--wait] PID\n"
    "\n"
    "Ends the process PID. Without --polite it is killed (KILL); with --polite each of its\n"
    "windows is asked to close, so it can save its work.\n"
    "\n"
    "  --polite  ask the process's windows to close instead of killing it\n"
    "  --wait    wait up to 5 seconds for the process to end; fail if it does not\n";

// The values here are the ones the switch in ParseClass accepts, so a class added there belongs in
// this text too.
const char kPriorityHelp[] =
    "Usage: kestrum-cli priority PID CLASS\n"
    "\n"
    "Gives every thread of the process PID the priority class CLASS:\n"
    "  \"Real Time\", \"High\", \"Normal\" or \"Idle\" (case and spaces do not matter),\n"
    "  or a class value: 64 Idle, 16384 Below Normal, 32 Normal, 32768 Above Normal,\n"
    "  128 High, 256 Real Time.\n";

const char kModulesHelp[] =
    "Usage: kestrum-cli modules [--format text|json] PID|--all\n"
    "\n"
    "Lists the executable modules (program image and libraries) of the process PID, or with\n"
    "--all every module of every process once, in the format of the modules bar's saved list.\n"
    "A library replaced on disk since it was loaded keeps its own name and path; its File Size\n"
    "is that of the file still loaded.\n";

const char kThreadsHelp[] =
    "Usage: kestrum-cli threads [--format text|json] PID\n"
    "\n"
    "Lists the threads of the process PID in the format of the threads bar's saved list.\n"
    "Suspending a thread is offered in the window only: a held thread runs again as soon as\n"
    "the program that holds it ends, so a command that exits cannot keep one suspended.\n";

const char kFilesHelp[] =
    "Usage: kestrum-cli files [--format text|json] PID\n"
    "\n"
    "Lists the open files (descriptors) of the process PID in the format of the files bar's\n"
    "saved list: the descriptor, its type, what it refers to, its position and open flags,\n"
    "and for a socket its protocol, local and remote address and state. Fails when the\n"
    "process's descriptors may not be read (another user's process).\n";

const char kFindModuleHelp[] =
    "Usage: kestrum-cli find-module [--pid] [--format text|json] TEMPLATE\n"
    "\n"
    "Lists, in the format of the process list, the processes that have a module whose file\n"
    "name matches TEMPLATE (\"*\" any run of characters, \"?\" one character, case ignored);\n"
    "a TEMPLATE with \"/\" after its first character is matched against full paths.\n"
    "\n"
    "  --pid   add a first column \"Process ID\"\n";

const char kSignalHelp[] =
    "Usage: kestrum-cli signal PID SIGNAL\n"
    "\n"
    "Sends SIGNAL to the process PID. SIGNAL is a name, with or without \"SIG\" and in any\n"
    "case, or its number:\n"
    "  TERM 15   ask the process to exit      HUP 1    hang up (many daemons reload)\n"
    "  INT 2     interrupt, as Ctrl+C does    QUIT 3   quit with a core dump\n"
    "  USR1 10   the program's own meaning    USR2 12  the program's own meaning\n"
    "  STOP 19   stop every thread            CONT 18  continue a stopped process\n"
    "  KILL 9    end the process at once\n"
    "On Windows only TERM (a close request to its windows), STOP, CONT and KILL reach a process.\n";

const char kSuspendHelp[] =
    "Usage: kestrum-cli suspend PID\n"
    "\n"
    "Stops every thread of the process PID (STOP) until it is resumed; the process stays\n"
    "stopped after this command exits.\n";

const char kResumeHelp[] = "Usage: kestrum-cli resume PID\n"
                           "\n"
                           "Lets the stopped process PID run again (CONT).\n";

// The handlers test this before they take an argument as anything else, so "kill 12 --help" prints
// the help and ends nothing. A word used up as an option's value is not tested: in "--columns -h"
// the -h is looked up as a column name.
bool IsHelp(const char* arg)
{
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

// Returns the exit code so that a caller can report and leave in one statement. The message comes
// without program name or line end. Callers may pass the c_str() of a temporary string, since it
// lives until the whole call has finished.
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

// Accepts a text that is a decimal number from its first to its last character and at most max. On
// failure out may already have been overwritten, so callers look at the result before the value.
bool ParseNumber(const char* text, unsigned long long max, unsigned long long& out)
{
    // strtoull by itself skips leading blanks and takes a sign, and would turn "-1" into the
    // largest unsigned value. Asking for a digit first refuses those texts and the empty one.
    if (*text < '0' || *text > '9')
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like an overflow here.
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    // For "12x" the end pointer stops at the x and the text is refused; a number too large for the
    // type sets errno to ERANGE.
    return errno == 0 && *end == '\0' && out <= max;
}

// Takes 1 to 2147483647 and leaves pid alone on failure. The upper bound keeps the id positive in
// a signed 32-bit pid_t. Zero and negative numbers do not name a single process in the POSIX kill
// call, so they must not get through.
bool ParsePid(const char* text, ProcessId& pid)
{
    unsigned long long v = 0;
    if (!ParseNumber(text, 0x7FFFFFFFull, v) || v == 0)
        return false;
    pid = static_cast<ProcessId>(v);
    return true;
}

// Tries the text as a class value first and as a class name second. cls is written only on
// success.
bool ParseClass(const std::string& text, std::uint32_t& cls)
{
    unsigned long long v = 0;
    // A text that is a number within 32 bits is settled here: 32 is accepted, 33 is refused
    // without a look at the names.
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
    // Removes the spaces and ignores case on both sides of the comparison, so "real time",
    // "RealTime" and "Real Time" all become "REALTIME". Tabs and other blanks are kept and prevent
    // a match.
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
    // This is the same shared enumerator the list commands walk. A lookup moves its cursor, so it
    // must not be made in the middle of another walk over it.
    CProcessEnum& processes = GetProcessEnum();
    for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next()) {
        if (id == pid) {
            // The system can give an id to a new process once the old one has ended. The key ties
            // a later act to the process seen here. Both outputs stay as they were when the id is
            // not found.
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
    // Enough for modules and threads, whose enumerators take a bare id; commands that need a
    // ProcessKey go through FindProcess.
    return GetProcessEnum().IsProcessId(pid);
}

// Writes a list to stdout; a failed write is reported (a full disk, a closed pipe).
int WriteOutput(const std::string& text)
{
    // fwrite may only fill stdio's buffer, so a full disk can first show at the flush; without it
    // such a failure would pass as success. The flush is not tried after a short write, which
    // keeps errno from the step that failed.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
        std::fprintf(stderr, "kestrum-cli: cannot write the list: %s\n", Reason(errno).c_str());
        return kExitFailure;
    }
    return 0;
}

// Takes "--format FORMAT" at argv[i] (moving i past its value). Returns 1 when it was not that
// option, 0 when it was taken, kExitUsage after reporting a bad use.
int TakeFormatOption(int argc, char** argv, int& i, ListFormat& format, const char* command,
                     const char* help)
{
    if (std::strcmp(argv[i], "--format") != 0)
        return 1;
    if (i + 1 >= argc)
        return Usage(StrFormat("%s: --format needs text or json", command).c_str(), help);
    // The step onto the value happens here and the caller's loop makes the next one: for "--format
    // json 42" i goes from 0 to 1 here and to 2 in the loop, where 42 is read.
    if (!ParseListFormat(argv[++i], format))
        return Usage(
            StrFormat("%s: unknown format '%s' (text or json)", command, Shown(argv[i]).c_str())
                .c_str(),
            help);
    return 0;
}

// The names and headers of the process columns, for '--columns help'.
std::string ProcessColumnsHelp()
{
    std::string out = "Columns of 'processes --columns' (name: header):\n";
    // Relies on the column enumerators running from 0 without gaps up to ProcessColumnCount, so a
    // new column has to be placed before that one to be listed.
    for (int i = 0; i < ColumnIndex(ProcessColumn::ProcessColumnCount); ++i) {
        const auto c = static_cast<ProcessColumn>(i);
        // Names are padded to 22 characters to line up the headers; a longer name is not cut but
        // pushes its header to the right.
        out +=
            StrFormat("  %-22s %s\n", ProcessColumnName(c).c_str(), ProcessColumnHeader(c).c_str());
    }
    return out;
}

// The columns of a comma-separated list of names; false (and the bad name) for an unknown or
// empty one.
bool ParseColumnList(const std::string& list, std::vector<ProcessColumn>& out, std::string& bad)
{
    // The caller passes a vector that already holds the default columns. Clearing it makes
    // --columns replace them, and makes a second --columns replace the first.
    out.clear();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = list.find(',', pos);
        // For "pid,cpu" the first comma is at 3, which gives "pid" and moves pos to 4; no comma
        // follows, so the rest, "cpu", is the last name.
        const std::string name =
            list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        ProcessColumn c{};
        if (!FindProcessColumn(name, c)) {
            bad = name;
            return false;
        }
        // Order and repeats are kept as typed: a name given twice gives two columns.
        out.push_back(c);
        if (comma == std::string::npos)
            return true;
        // After a trailing comma pos equals the length of the list. substr allows that and gives
        // an empty name, so "pid," is refused like any unknown name.
        pos = comma + 1;
    }
}

// The default columns are the first enumerators in enum order. Inserting or moving one among them
// changes the output of both processes and find-module.
std::vector<ProcessColumn> ClassicProcessColumns()
{
    std::vector<ProcessColumn> columns;
    for (int i = 0; i < kClassicProcessColumnCount; ++i)
        columns.push_back(static_cast<ProcessColumn>(i));
    return columns;
}

// The columns of a process list: the chosen ones, after the "Process ID" of --pid.
std::vector<ListColumn> ProcessListColumns(const std::vector<ProcessColumn>& columns, bool withPid)
{
    std::vector<ListColumn> out;
    if (withPid) {
        // The key of this extra column is made from its header text, whereas the other columns
        // have a name of their own in the column table.
        const std::string header = LoadString(ids::IDS_COL_PROCESS_ID);
        out.push_back({ColumnKeyOf(header), header});
    }
    for (ProcessColumn c : columns)
        out.push_back({ProcessColumnName(c), ProcessColumnHeader(c)});
    return out;
}

// Builds the row of the process the enumerator stands on. Its cells must match ProcessListColumns
// one for one, so both have to be given the same columns and the same withPid.
std::vector<ListValue> ProcessListRow(CProcessEnum& processes,
                                      const std::vector<ProcessColumn>& columns, bool withPid)
{
    std::vector<ListValue> row = ProcessRowValues(processes, columns);
    if (withPid) {
        const ProcessId id = processes.GetProcessId();
        // The value carries the id as text and as a number, so that each output format can take
        // the form it needs. It goes in front because ProcessListColumns puts its header first.
        row.insert(row.begin(), ListValue::Unsigned(std::to_string(id), id));
    }
    return row;
}

// Works in a fixed order: parse, tell the enumerator what to read, take the base snapshot if CPU
// is shown, let the windows settle, then list. The read settings have to be made before the first
// walk.
int Processes(int argc, char** argv)
{
    bool withPid = false;
    ListFormat format = ListFormat::Text;
    std::vector<ProcessColumn> columns = ClassicProcessColumns();
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kProcessesHelp, stdout);
            return 0;
        }
        // A result of 1 means the argument is something else and falls through to the tests below,
        // 0 goes on with the next argument, and any other value is the exit code.
        if (const int rc = TakeFormatOption(argc, argv, i, format, "processes", kProcessesHelp);
            rc != 1) {
            if (rc != 0)
                return rc;
            continue;
        }
        if (std::strcmp(argv[i], "--pid") == 0) {
            withPid = true;
        } else if (std::strcmp(argv[i], "--columns") == 0) {
            if (i + 1 >= argc)
                return Usage("processes: --columns needs a list of column names", kProcessesHelp);
            const std::string list = argv[++i];
            // Answered at once, so arguments after "--columns help" are not looked at.
            if (list == "help") {
                std::fputs(ProcessColumnsHelp().c_str(), stdout);
                return 0;
            }
            std::string bad;
            if (!ParseColumnList(list, columns, bad))
                return Usage(StrFormat("processes: unknown column '%s' (see --columns help)",
                                       Shown(bad).c_str())
                                 .c_str(),
                             kProcessesHelp);
        } else {
            return Usage(
                StrFormat("processes: unknown option '%s'", Shown(argv[i]).c_str()).c_str(),
                kProcessesHelp);
        }
    }
    CProcessEnum& processes = GetProcessEnum();
    // Used to ask for costly data just when a chosen column shows it.
    const auto shows = [&](ProcessColumn c) {
        return std::find(columns.begin(), columns.end(), c) != columns.end();
    };
    processes.SetReadCommandLines(shows(ProcessColumn::ColCommandLine));
    processes.SetReadUsers(shows(ProcessColumn::ColUser));
    // A CPU share needs two snapshots: a first one is the base of the one listed, at least
    // kCpuSampleMs later.
    const bool wantsCpu = shows(ProcessColumn::ColCpu);
    // Taken before the base walk, so the time of that walk counts towards the sampling distance.
    const auto base = std::chrono::steady_clock::now();
    // The loop body is empty on purpose: the walk itself reads the processes, and it runs to the
    // end so that the later ones have a base as well.
    if (wantsCpu)
        for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next()) {
        }
    // One snapshot has no history for the "State" column: give the windows' clients up to a
    // second to show that they read what the window services sent them.
    processes.Windows().Refresh();
    // The wait has to come before the listing walk, since the rows are built during that walk.
    processes.Windows().Settle(kStateSettleMs);
    // Waits until a point in time rather than for a length of time. If the base walk took 120 ms
    // and settling 80 ms, 300 ms remain; if they took more than 500 ms together, there is no
    // further wait.
    if (wantsCpu)
        std::this_thread::sleep_until(base + std::chrono::milliseconds(kCpuSampleMs));
    // The last snapshot: nothing of it is kept for another. Each row goes into the output as it
    // is made: the list is held once, as text.
    processes.SetKeepForNextSnapshot(false);
    CListOutputWriter out(ProcessListColumns(columns, withPid), format);
    for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next())
        out.AddRow(ProcessListRow(processes, columns, withPid));
    // Nothing reaches stdout before the walk is over, and Finish must be called to complete the
    // text.
    return WriteOutput(out.Finish());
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
        // Options and the id may come in any order. A second id is refused, and so is any other
        // word with a leading dash, so -5 is reported as an unexpected argument and not as a bad
        // id.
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
    // Checked after the loop, so "kill abc --help" still prints the help.
    if (!ParsePid(pidText, pid))
        return Usage(StrFormat("kill: '%s' is not a process id", pidText).c_str(), kKillHelp);

    ProcessKey key;
    std::string name;
    if (!FindProcess(pid, key, name)) {
        std::fprintf(stderr, "kestrum-cli: kill %u: no such process\n", pid);
        return kExitFailure;
    }
    // With no window there is nobody to ask, so this is reported in its own words before anything
    // is attempted.
    if (polite && !GetProcessEnum().HasTopLevelWindow(pid)) {
        std::fprintf(stderr, "kestrum-cli: kill %u (%s): the process has no window to close\n", pid,
                     Shown(name).c_str());
        return kExitFailure;
    }
    // Without --wait the time is 0 and a success does not say that the process is already gone.
    if (!GetProcessEnum().EndProcess(key, polite, wait ? kKillWaitSeconds : 0)) {
        // Saved at once, because building the message calls other functions that may change errno.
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
    // The class has to be a single argument. Unquoted, "priority 42 Real Time" arrives as three
    // words and ends here.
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

// signal, suspend and resume: one signal to one process, keyed to the process the snapshot
// found under the id. signal < 0: the command takes the signal as its second argument.
int SendSignalCommand(const char* command, const char* help, int signal, int argc, char** argv)
{
    // The words are collected first and judged after the loop, so --help is honoured in any
    // position, even among too many arguments.
    std::vector<const char*> args;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(help, stdout);
            return 0;
        }
        args.push_back(argv[i]);
    }
    // Must be worked out before signal is replaced by the parsed one below, since a negative
    // signal is what marks the form with two arguments.
    const std::size_t wanted = signal < 0 ? 2 : 1;
    if (args.size() != wanted)
        return Usage(StrFormat("%s: expected %s", command,
                               wanted == 2 ? "a process id and a signal" : "a process id")
                         .c_str(),
                     help);
    ProcessId pid = 0;
    if (!ParsePid(args[0], pid))
        return Usage(
            StrFormat("%s: '%s' is not a process id", command, Shown(args[0]).c_str()).c_str(),
            help);
    if (signal < 0) {
        const std::optional<int> parsed = ParseSignal(args[1]);
        if (!parsed)
            return Usage(
                StrFormat("%s: '%s' is not a signal", command, Shown(args[1]).c_str()).c_str(),
                help);
        // From here on signal, suspend and resume take the same path.
        signal = *parsed;
    }
    // Refused before any process is looked up: this system has no such act to take.
    if (!IsSignalSupported(signal)) {
        std::fprintf(stderr, "kestrum-cli: %s: %s is not supported on this system (it takes %s)\n",
                     command, SignalName(signal).c_str(), SupportedSignalNames().c_str());
        return kExitFailure;
    }
    ProcessKey key;
    std::string name;
    if (!FindProcess(pid, key, name)) {
        std::fprintf(stderr, "kestrum-cli: %s %u: no such process\n", command, pid);
        return kExitFailure;
    }
    // The key from the lookup is passed, so the signal is meant for the process found there and
    // not for a later holder of the id.
    if (!GetProcessEnum().SendSignal(key, signal)) {
        const int error = errno;
        std::fprintf(stderr, "kestrum-cli: %s %u (%s): %s\n", command, pid, Shown(name).c_str(),
                     Reason(error).c_str());
        return kExitFailure;
    }
    return 0;
}

int Modules(int argc, char** argv)
{
    const char* target = nullptr;
    ListFormat format = ListFormat::Text;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kModulesHelp, stdout);
            return 0;
        }
        if (const int rc = TakeFormatOption(argc, argv, i, format, "modules", kModulesHelp);
            rc != 1) {
            if (rc != 0)
                return rc;
            continue;
        }
        // "--all" is stored as the target like an id, so giving both "--all" and an id is refused
        // here as a second target.
        if (target != nullptr)
            return Usage(
                StrFormat("modules: unexpected argument '%s'", Shown(argv[i]).c_str()).c_str(),
                kModulesHelp);
        target = argv[i];
    }
    if (target == nullptr)
        return Usage("modules: no process id given", kModulesHelp);
    // Stays at ALL_PROCESSES for "--all", because the comparison then skips ParsePid; the check
    // for a running process is skipped by the same value.
    ProcessId pid = ALL_PROCESSES;
    if (std::strcmp(target, "--all") != 0 && !ParsePid(target, pid))
        return Usage(StrFormat("modules: '%s' is not a process id", Shown(target).c_str()).c_str(),
                     kModulesHelp);
    if (pid != ALL_PROCESSES && !ProcessExists(pid)) {
        std::fprintf(stderr, "kestrum-cli: modules %u: no such process\n", pid);
        return kExitFailure;
    }
    CModuleEnum& modules = GetModuleEnum();
    // Asked once and used for the headers and every row, so that both agree on whether the entry
    // point column exists.
    const bool withEntry = modules.HasEntryPoint();
    ListTable table;
    table.columns = ColumnsOfHeaders(ModuleColumnHeaders(withEntry));
    for (std::uint32_t id = modules.First(pid); id != kNoModule; id = modules.Next()) {
        // A size the enumerator already has is preferred; the file at the mapped path is measured
        // only when there is none. This order bears on the help's promise about libraries replaced
        // on disk.
        const std::optional<std::uint64_t> known = modules.GetMappedFileSize();
        const std::uint64_t fileSize = known ? *known : GetFileSize(modules.GetMappedFilePath());
        const std::vector<std::string> cells =
            ModuleRowCells(modules, withEntry, FormatNumber(static_cast<std::int64_t>(fileSize)));
        // TextRows works on a list of rows, so the one row is wrapped and its single result taken
        // out. All cells start as text, and the numeric ones are replaced below.
        std::vector<ListValue> row = TextRows({cells}).front();
        // Sizes in bytes and counts as numbers; addresses stay hexadecimal texts.
        auto number = [&](ModuleColumn c, std::int64_t v) {
            // Keeps the cell's formatted text and adds the plain number to it, so the text list
            // looks the same and json gets a number.
            ListValue& cell = row[static_cast<std::size_t>(ColumnIndex(c))];
            cell = ListValue::Integer(cell.text, v);
        };
        number(ModuleColumn::ColModuleSize, static_cast<std::int64_t>(modules.GetSize()));
        number(ModuleColumn::ColModuleFileSize, static_cast<std::int64_t>(fileSize));
        // The cast to a signed 32-bit value makes a count held as 0xFFFFFFFF come out as -1
        // instead of 4294967295.
        number(ModuleColumn::ColModuleGlobalRefs,
               static_cast<std::int32_t>(modules.GetGlobalRefCount()));
        number(ModuleColumn::ColModuleLocalRefs,
               static_cast<std::int32_t>(modules.GetLocalRefCount()));
        table.rows.push_back(std::move(row));
    }
    return WriteOutput(FormatListOutput(table, format));
}

int Threads(int argc, char** argv)
{
    const char* target = nullptr;
    ListFormat format = ListFormat::Text;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kThreadsHelp, stdout);
            return 0;
        }
        if (const int rc = TakeFormatOption(argc, argv, i, format, "threads", kThreadsHelp);
            rc != 1) {
            if (rc != 0)
                return rc;
            continue;
        }
        if (target != nullptr)
            return Usage(
                StrFormat("threads: unexpected argument '%s'", Shown(argv[i]).c_str()).c_str(),
                kThreadsHelp);
        target = argv[i];
    }
    ProcessId pid = 0;
    if (target == nullptr)
        return Usage("threads: no process id given", kThreadsHelp);
    if (!ParsePid(target, pid))
        return Usage(StrFormat("threads: '%s' is not a process id", Shown(target).c_str()).c_str(),
                     kThreadsHelp);
    if (!ProcessExists(pid)) {
        std::fprintf(stderr, "kestrum-cli: threads %u: no such process\n", pid);
        return kExitFailure;
    }
    CThreadEnum& threads = GetThreadEnum();
    const ProcessId self = static_cast<ProcessId>(OwnProcessId());
    ListTable table;
    table.columns = ColumnsOfHeaders(ThreadColumnHeaders());
    for (ThreadId tid = threads.First(pid); tid != kNoThread; tid = threads.Next()) {
        std::vector<ListValue> row = TextRows({ThreadRowCells(threads, self)}).front();
        ListValue& delta = row[static_cast<std::size_t>(ColumnIndex(ThreadColumn::ColThreadDelta))];
        // The number is taken from the enumerator, which still stands on this thread, while the
        // text stays as the row builder made it.
        delta = ListValue::Integer(delta.text, threads.GetDeltaPriority());
        ListValue& windows =
            row[static_cast<std::size_t>(ColumnIndex(ThreadColumn::ColThreadWindows))];
        // The count is read back from its own cell: "3" gives 3, and a text that does not begin
        // with a number gives 0.
        windows = ListValue::Integer(windows.text, std::strtoll(windows.text.c_str(), nullptr, 10));
        table.rows.push_back(std::move(row));
    }
    return WriteOutput(FormatListOutput(table, format));
}

int Files(int argc, char** argv)
{
    const char* target = nullptr;
    ListFormat format = ListFormat::Text;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kFilesHelp, stdout);
            return 0;
        }
        if (const int rc = TakeFormatOption(argc, argv, i, format, "files", kFilesHelp); rc != 1) {
            if (rc != 0)
                return rc;
            continue;
        }
        if (target != nullptr)
            return Usage(
                StrFormat("files: unexpected argument '%s'", Shown(argv[i]).c_str()).c_str(),
                kFilesHelp);
        target = argv[i];
    }
    ProcessId pid = 0;
    if (target == nullptr)
        return Usage("files: no process id given", kFilesHelp);
    if (!ParsePid(target, pid))
        return Usage(StrFormat("files: '%s' is not a process id", Shown(target).c_str()).c_str(),
                     kFilesHelp);
    ProcessKey key;
    std::string name;
    // A full lookup rather than ProcessExists, because the file enumerator takes a key; the name
    // is used in the error message.
    if (!FindProcess(pid, key, name)) {
        std::fprintf(stderr, "kestrum-cli: files %u: no such process\n", pid);
        return kExitFailure;
    }
    CFileEnum& files = GetFileEnum();
    ListTable table;
    table.columns = ColumnsOfHeaders(FileColumnHeaders());
    // Descriptor 0 is a valid entry, so the loop must compare with kNoFile and not test for zero.
    for (std::int32_t fd = files.First(key); fd != kNoFile; fd = files.Next()) {
        const OpenFileEntry& entry = files.GetEntry();
        std::vector<ListValue> row = TextRows({FileRowCells(entry)}).front();
        // The descriptor and a position that could be read are numbers.
        ListValue& fdCell = row[static_cast<std::size_t>(ColumnIndex(FileColumn::ColFileFd))];
        fdCell = ListValue::Integer(fdCell.text, entry.fd);
        // Without the details the position cell stays plain text, so json does not show a number
        // that was not read.
        if (entry.hasInfo) {
            ListValue& pos =
                row[static_cast<std::size_t>(ColumnIndex(FileColumn::ColFilePosition))];
            pos = ListValue::Unsigned(pos.text, entry.position);
        }
        table.rows.push_back(std::move(row));
    }
    const int error = files.LastError();
    // Fails only when nothing at all was listed and an error is recorded. An empty list without an
    // error is a success, and so is a list with rows even if an error is recorded.
    if (table.rows.empty() && error != 0) {
        // The list is written (empty) all the same, so a reader of the output sees its columns.
        WriteOutput(FormatListOutput(table, format));
        // ESRCH means the process ended after the lookup above and gets the general wording; other
        // errors get the wording made for the file list.
        std::fprintf(stderr, "kestrum-cli: files %u (%s): %s\n", pid, Shown(name).c_str(),
                     error == ESRCH ? Reason(error).c_str() : FilesErrorText(error).c_str());
        return kExitFailure;
    }
    return WriteOutput(FormatListOutput(table, format));
}

int FindModule(int argc, char** argv)
{
    bool withPid = false;
    const char* pattern = nullptr;
    ListFormat format = ListFormat::Text;
    for (int i = 0; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(kFindModuleHelp, stdout);
            return 0;
        }
        if (const int rc = TakeFormatOption(argc, argv, i, format, "find-module", kFindModuleHelp);
            rc != 1) {
            if (rc != 0)
                return rc;
            continue;
        }
        if (std::strcmp(argv[i], "--pid") == 0)
            withPid = true;
        else if (pattern != nullptr)
            return Usage(
                StrFormat("find-module: unexpected argument '%s'", Shown(argv[i]).c_str()).c_str(),
                kFindModuleHelp);
        else
            pattern = argv[i];
    }
    if (pattern == nullptr)
        return Usage("find-module: no template given", kFindModuleHelp);
    const std::vector<ProcessColumn> columns = ClassicProcessColumns();
    // The maps of every process are searched (on threads of their own) while the snapshot
    // reads the processes; a process counts when both saw it.
    CProcessEnum& processes = GetProcessEnum();
    // The default columns show neither command lines nor users, so reading them would only slow
    // the walk down.
    processes.SetReadCommandLines(false);
    processes.SetReadUsers(false);
    processes.SetKeepForNextSnapshot(false);
    // The ids are fixed before the search starts, because the answer comes back by position:
    // matched[i] belongs to pids[i].
    const std::vector<ProcessId> pids = processes.ListProcessIds();
    std::vector<bool> matched;
    // The thread works on references to matched, pattern and pids. They must outlive it, and
    // matched must not be touched before the join.
    std::thread search([&] { matched = GetModuleEnum().MatchesModuleInEach(pattern, pids); });
    // Rows are made for every process because the matches are not known yet; the id is kept beside
    // each row for the choice below.
    std::vector<std::pair<ProcessId, std::vector<ListValue>>> cells;
    for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next())
        cells.emplace_back(id, ProcessListRow(processes, columns, withPid));
    // Has to come before matched is read and before any return: destroying a thread that was not
    // joined ends the program.
    search.join();
    std::unordered_set<ProcessId> hits;
    // With ids 10, 20, 30 and matches no, yes, no, hits holds just 20. A process started after the
    // ids were listed has a row but no hit, and one that ended before the walk has a hit but no
    // row; neither is shown.
    for (std::size_t i = 0; i < pids.size(); ++i)
        if (matched[i])
            hits.insert(pids[i]);
    ListTable table;
    table.columns = ProcessListColumns(columns, withPid);
    // Going through the rows and not through the hits keeps the order of the process list, since
    // the set has no order of its own.
    for (auto& [id, row] : cells)
        if (hits.count(id))
            table.rows.push_back(std::move(row));
    // No match is not a failure: the list is written with its columns and no rows, and the exit
    // code is 0.
    return WriteOutput(FormatListOutput(table, format));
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
    if (std::strcmp(command, "--version") == 0) {
        std::printf("%s\n", ProgramVersionLine().c_str());
        // The flush brings out a write error while it can still change the exit code.
        return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    }
    // Two is taken off the count and added to the pointer to drop the program name and the command
    // word, so the handlers count their own arguments from 0.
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
    if (std::strcmp(command, "files") == 0)
        return Files(argc - 2, argv + 2);
    if (std::strcmp(command, "find-module") == 0)
        return FindModule(argc - 2, argv + 2);
    // The -1 tells SendSignalCommand to read the signal from the arguments; suspend and resume
    // pass a fixed one and so accept an id alone.
    if (std::strcmp(command, "signal") == 0)
        return SendSignalCommand("signal", kSignalHelp, -1, argc - 2, argv + 2);
    if (std::strcmp(command, "suspend") == 0)
        return SendSignalCommand("suspend", kSuspendHelp, kSignalStop, argc - 2, argv + 2);
    if (std::strcmp(command, "resume") == 0)
        return SendSignalCommand("resume", kResumeHelp, kSignalCont, argc - 2, argv + 2);
    return Usage(StrFormat("unknown command '%s'", command).c_str(), kMainHelp);
}
