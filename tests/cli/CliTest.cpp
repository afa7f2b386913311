// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of kestrum-cli on children it starts: listing, kill, priority, errors, escaped names.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pwd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "TestChild.h"
#include "processlist/ProcessColumns.h"
#include "sysinfo/linux/LinuxPriority.h"

// Runs the built kestrum-cli at KES_CLI_PATH as a separate process and compares its exit code,
// standard output and standard error with facts about processes the tests started themselves. A
// typical test creates a TestChild, calls RunCli and takes the table apart with Lines, SplitCells
// and RowsOfPid; JSON output goes through CheckJson to a Python script instead. RunCli returns
// once the tool has ended, but the effect of a signal on the child can show later, so such effects
// are polled with CliWaitUntil. Tests that need the tool under another user or another /proc fork
// and exec it themselves.
extern char** environ;

namespace {

struct CliResult {
    // Stays -1 when the program could not be started, and is 128 when a signal ended it, so
    // neither can pass for the codes 0, 1 and 2 the tests expect.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads the whole file as raw bytes, with no newline translation, so control characters reach the
// checks unchanged. A file that cannot be opened gives an empty string, the same as an empty file.
std::string Slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Starts the tool with the given arguments, waits for its end and returns what it wrote. Output
// goes to temporary files and not to pipes, so a long listing cannot fill a pipe and block the
// tool while this process sits in waitpid.
CliResult RunCli(std::vector<std::string> args)
{
    char outPath[] = "/tmp/kes-cli-out-XXXXXX";
    char errPath[] = "/tmp/kes-cli-err-XXXXXX";
    const int outFd = ::mkstemp(outPath);
    const int errFd = ::mkstemp(errPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    // The program name goes in before any pointer is taken: inserting moves the strings, and argv
    // would then point at stale storage. The vector is a by-value copy, so its strings can be
    // handed over as writable char pointers.
    args.insert(args.begin(), KES_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    CliResult r;
    if (posix_spawn(&pid, KES_CLI_PATH, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WEXITSTATUS has a meaning only after a normal exit; death by a signal is mapped to 128.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    ::close(errFd);
    // The files are opened anew by path and so read from the start, whatever offset the tool left
    // on the shared descriptors. This has to follow waitpid, or the output could be incomplete.
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    ::unlink(outPath);
    ::unlink(errPath);
    return r;
}

// Cuts a table line at its tabs, where a tab ends a cell and does not separate two. "a\tb\t" gives
// "a" and "b" with start at 4, the line's size; "a\tb" gives only "a" and fails the check, as
// start stays at 2 of 3. Two tabs in a row give an empty cell.
std::vector<std::string> SplitCells(const std::string& line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
    EXPECT_EQ(start, line.size()) << "every cell is followed by a tab: " << line;
    return cells;
}

// Splits at line feeds; a final line feed adds no empty last line, so the size of the result is
// the number of lines printed. Empty text gives an empty vector, so check the size before
// indexing.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Checks the default table against a child whose every cell is known in advance: its parent is
// this test process, it has one thread, and its priority follows from the class the test itself
// was started with.
TEST(Cli, ProcessesListsASleepingChild)
{
    TestChild sleeper = TestChild::Program({"/usr/bin/sleep", "1000"});
    const CliResult r = RunCli({"processes", "--pid"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    const std::vector<std::string> lines = Lines(r.out);
    // Header, rule and at least one process; the indexing below relies on it.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "Process ID\tModule\tPath\tParent Process\tThreads Count\tProcess Priority\t"
              "Thread Base Priority\tReferences\tState\t");
    // The rule is as long as the header line in bytes, with each tab counted as one.
    EXPECT_EQ(lines[1], std::string(lines[0].size(), '-'));

    const std::vector<std::string> expected = {
        std::to_string(sleeper.pid()),
        "sleep",
        "/usr/bin/sleep",
        std::to_string(::getpid()),
        "1",
        PriorityClassText(StartingPriorityClass()),
        std::to_string(ClassBasePriority(StartingPriorityClass())),
        "0",
        "Not Defined"};
    bool found = false;
    // Process rows start at index 2, after the header and the rule. Each row is checked for nine
    // cells, not only the child's, since a stray tab in any process name would shift the columns.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string> cells = SplitCells(lines[i]);
        ASSERT_EQ(cells.size(), 9u) << lines[i];
        if (cells[0] == expected[0]) {
            found = true;
            EXPECT_EQ(cells, expected);
        }
    }
    EXPECT_TRUE(found);

    const CliResult plain = RunCli({"processes"});
    ASSERT_EQ(plain.exitCode, 0);
    // rfind with position 0 can match only at the very start, so this is a prefix test: without
    // --pid the table begins with Module.
    EXPECT_EQ(Lines(plain.out)[0].rfind("Module\tPath\t", 0), 0u);
}

// The command must return after the process has ended, so Reap gets a limit of 500 here, against
// 5000 where a test only sends a signal.
TEST(Cli, KillWaitsForTheEnd)
{
    TestChild child;
    const CliResult r = RunCli({"kill", "--wait", std::to_string(child.pid())});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(child.Reap(500));
}

// Exit code 2 stands for a command line the tool rejects, 1 for a well-formed request that could
// not be carried out. "kill --polite" on the windowless child is therefore 1, while "kill --force"
// is 2.
TEST(Cli, ErrorsAreReportedAndNothingIsDone)
{
    TestChild child;
    const std::string pid = std::to_string(child.pid());
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // A part of the expected message; the tool may print more around it, such as the rejected
        // word.
        const char* message;
    } cases[] = {
        {{"kill", "999999"}, 1, "no such process"},
        {{"priority", "999999", "Normal"}, 1, "no such process"},
        {{"threads", "999999"}, 1, "no such process"},
        {{"modules", "999999"}, 1, "no such process"},
        {{"files", "999999"}, 1, "no such process"},
        {{"files"}, 2, "no process id"},
        {{"files", "-3"}, 2, "is not a process id"},
        {{"files", "x1"}, 2, "is not a process id"},
        {{"files", pid, pid}, 2, "unexpected argument"},
        {{"kill", "--polite", pid}, 1, "no window to close"},
        {{"kill", "12abc"}, 2, "is not a process id"},
        {{"kill"}, 2, "no process id"},
        {{"kill", "--force", pid}, 2, "unexpected argument"},
        {{"priority", pid, "Urgent"}, 2, "is not a priority class"},
        {{"priority", pid, "33"}, 2, "is not a priority class"},
        {{"priority", pid}, 2, "expected a process id and a class"},
        {{"frobnicate"}, 2, "unknown command"},
        {{}, 2, "no command"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Several of the cases name the live child, so its survival and unchanged nice value show that
    // a rejected command had no partial effect.
    EXPECT_TRUE(child.Alive());
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(child.pid())), StartingNice());
}

// A zombie still has its process id and a /proc entry, yet nothing can be done to it any more. The
// tool must tell this apart from "no such process".
TEST(Cli, KillAndPriorityOfAZombieSayItHasEnded)
{
    TestChild child;
    const std::string pid = std::to_string(child.pid());
    ::kill(child.pid(), SIGKILL);
    siginfo_t info{};
    // WNOWAIT waits for the child's end but leaves it uncollected. Without that flag waitid would
    // remove the zombie, and the commands below would meet a process id that no longer exists.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"kill", pid}, {"kill", "--wait", pid}, {"priority", pid, "Idle"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_NE(r.err.find("has ended and waits for its parent"), std::string::npos) << r.err;
    }
}

// Help that was asked for is a success and goes to standard output, unlike the usage text that
// accompanies an error.
TEST(Cli, Help)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"},
                                                                  {"processes", "--help"},
                                                                  {"kill", "--help"},
                                                                  {"priority", "--help"},
                                                                  {"files", "--help"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("Usage: kestrum-cli"), std::string::npos);
    }
}

// The child holds a file and a listening socket, and both must appear as rows with their own
// details. The test picks them out by target and by local address, as the child has other
// descriptors too.
TEST(Cli, FilesListsAChildsFileAndListeningSocket)
{
    char dir[] = "/tmp/kes-cli-files-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    // The name holds a real tab, the character that ends a cell, so an unescaped name would split
    // its row into ten cells.
    const std::string file = std::string(dir) + "/held\tfile.txt";
    const std::string portFile = std::string(dir) + "/port";
    {
        // The inner block ends the TestChild object's life before the files and the directory are
        // removed.
        TestChild child({"--open-file", file, "--listen-tcp", portFile});
        int port = 0;
        // The port is read once, without waiting, so the child must have written it by the time
        // the TestChild constructor returns. If the file is missing, port stays 0 and the
        // assertion below stops the test.
        std::ifstream(portFile) >> port;
        ASSERT_GT(port, 0);
        const CliResult r = RunCli({"files", std::to_string(child.pid())});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "FD\tType\tTarget\tPosition\tFlags\tProtocol\tLocal Address\t"
                            "Remote Address\tSocket State\t");
        EXPECT_EQ(lines[1], std::string(lines[0].size(), '-'));
        bool sawFile = false;
        bool sawSocket = false;
        for (std::size_t i = 2; i < lines.size(); ++i) {
            const std::vector<std::string> cells = SplitCells(lines[i]);
            ASSERT_EQ(cells.size(), 9u) << lines[i];
            // The tab in the file's name is written as an escape, so the row keeps its columns.
            if (cells[2] == std::string(dir) + "/held\\tfile.txt") {
                sawFile = true;
                EXPECT_EQ(cells[1], "File");
                EXPECT_EQ(cells[3], "5");
                // Only the beginning of the flags is fixed; further flags may follow the last bar.
                EXPECT_EQ(cells[4].rfind("O_RDWR|O_APPEND|", 0), 0u) << cells[4];
            }
            if (cells[5] == "TCP" && cells[6] == "127.0.0.1:" + std::to_string(port)) {
                sawSocket = true;
                EXPECT_EQ(cells[1], "Socket");
                EXPECT_EQ(cells[2].rfind("socket:[", 0), 0u);
                // A listening socket has no peer, which shows as the zero address and port 0.
                EXPECT_EQ(cells[7], "0.0.0.0:0");
                EXPECT_EQ(cells[8], "LISTEN");
            }
        }
        EXPECT_TRUE(sawFile) << r.out;
        EXPECT_TRUE(sawSocket) << r.out;
    }
    ::unlink(file.c_str());
    ::unlink(portFile.c_str());
    ::rmdir(dir);
}

// Process 1 serves as a process of another user. The test runs only where the kernel really
// refuses access to its descriptors.
TEST(Cli, FilesOfAProcessWhoseDescriptorsMayNotBeReadFailsWithTheReason)
{
    char buf[256];
    // Success means this user may read them, and an errno such as ENOENT means descriptor 0 is
    // merely closed. Neither leads to the permission error expected below, so both skip.
    if (::readlink("/proc/1/fd/0", buf, sizeof buf) >= 0 || (errno != EACCES && errno != EPERM))
        GTEST_SKIP() << "init's descriptors are readable here";
    const CliResult r = RunCli({"files", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot read the open files: permission denied"), std::string::npos)
        << r.err;
    // The header and the rule are already printed when reading fails, unlike the errors above that
    // leave standard output empty.
    EXPECT_EQ(Lines(r.out).size(), 2u) << r.out;
}

// The class can be given by name in either case or by its number, and must reach each thread of
// the process.
TEST(Cli, PriorityByNameAndNumber)
{
    TestChild child({"--threads", "3"});
    const std::string pid = std::to_string(child.pid());
    const std::vector<pid_t> tids = ThreadIds(child.pid());
    ASSERT_EQ(tids.size(), 3u);
    // On Linux the nice value belongs to a thread, not to the process, and getpriority accepts a
    // thread id. Asking only for the process id would show the main thread and miss the other two.
    auto niceOf = [](pid_t tid) { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)); };

    ASSERT_EQ(RunCli({"priority", pid, "idle"}).exitCode, 0);
    for (pid_t tid : tids)
        EXPECT_EQ(niceOf(tid), 16);
    ASSERT_EQ(RunCli({"priority", pid, "16384"}).exitCode, 0);
    for (pid_t tid : tids)
        EXPECT_EQ(niceOf(tid), 8);
    if (::geteuid() != 0)
        GTEST_SKIP() << "raising a priority needs root";
    ASSERT_EQ(RunCli({"priority", pid, "High"}).exitCode, 0);
    for (pid_t tid : tids)
        EXPECT_EQ(niceOf(tid), -16);
}

}  // namespace

namespace {

// Every line of a list holds as many cells as its header line; the lines whose first cell is
// the given process id.
std::vector<std::vector<std::string>> RowsOfPid(const std::string& out, pid_t pid)
{
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = Lines(out);
    if (lines.size() < 2) {
        // ASSERT macros can only be used in functions returning void, so the failure is recorded
        // by hand and the function returns before it touches lines[0].
        ADD_FAILURE() << "no header: " << out;
        return rows;
    }
    const std::size_t columns = SplitCells(lines[0]).size();
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::vector<std::string> cells = SplitCells(lines[i]);
        EXPECT_EQ(cells.size(), columns) << lines[i];
        if (!cells.empty() && cells[0] == std::to_string(pid))
            rows.push_back(std::move(cells));
    }
    return rows;
}

// Finds bytes that could act on a terminal: those below 0x20 and DEL. Tab and line feed are let
// through as the table's own separators, so an unescaped one in a name is caught by the cell count
// instead.
bool HasControlBytes(const std::string& text)
{
    // The unsigned type matters: as a signed char a UTF-8 byte such as 0xC3 would be negative,
    // less than 0x20, and be reported as a control.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            return true;
    return false;
}

}  // namespace

// Covers both sources of a displayed name: the executable's path and the name a process sets for
// itself. The second one is visible only to a user who may not read the executable's link, hence
// the extra run under another user id when the test is root.
TEST(Cli, ProcessesEscapesControlsInFileNamesAndProcessNames)
{
    // A copy of the test child whose file name holds a tab, a line feed and "clear the screen".
    char dir[] = "/tmp/kes-cli-name-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    // These are 14 bytes, within the 15 that Linux keeps of a process name. The name is therefore
    // whole even where the tool has to take it from there and not from the path.
    const std::string name = "kes\tchild\n\x1b[2J";
    const std::string path = std::string(dir) + "/" + name;
    {
        // The block closes the output stream before the copy is started. Until then data could be
        // unflushed, and Linux refuses to execute a file that is open for writing.
        std::ifstream in(TestChildPath(), std::ios::binary);
        std::ofstream out(path, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    TestChild odd = TestChild::Program({path}, true);

    // A process that names itself with prctl, as any local user can.
    int ready[2];
    // The forked child writes one byte after it has set its name, and the read below blocks until
    // then. Without this the tool could list the child under its inherited name.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t named = ::fork();
    if (named == 0) {
        ::prctl(PR_SET_NAME, "x\x1b[2Jy\tz\xff", 0, 0, 0);
        ::write(ready[1], "r", 1);
        // The child must not fall through into the rest of the test, so it sleeps here until it is
        // killed below.
        for (;;)
            ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    // Runs while the copied executable still exists: once it is unlinked, Linux appends "
    // (deleted)" to the link in /proc and the expected path would no longer match.
    const CliResult r = RunCli({"processes", "--pid"});
    // Another user cannot read the executable's link, so the tool shows that user the name the
    // process gave itself.
    std::string asNobody;
    if (::geteuid() == 0) {
        char outPath[] = "/tmp/kes-cli-out-XXXXXX";
        const int outFd = ::mkstemp(outPath);
        // Forked by hand and not through RunCli, because the user has to change between fork and
        // exec.
        const pid_t cli = ::fork();
        if (cli == 0) {
            ::dup2(outFd, STDOUT_FILENO);
            // The group goes first: after the user id has been given up, the process no longer has
            // the right to change its group. Real, effective and saved ids are all set, so root
            // cannot be regained.
            if (::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0)
                ::execl(KES_CLI_PATH, KES_CLI_PATH, "processes", "--pid",
                        static_cast<char*>(nullptr));
            ::_exit(91);
        }
        ::waitpid(cli, nullptr, 0);
        ::close(outFd);
        // The exit status is not looked at; a run that failed leaves no header line, which
        // RowsOfPid reports.
        asNobody = Slurp(outPath);
        ::unlink(outPath);
    }
    ::kill(named, SIGKILL);
    ::waitpid(named, nullptr, 0);
    ::unlink(path.c_str());
    ::rmdir(dir);
    // The checks wait until the forked child and the files are cleaned up, since a failing ASSERT
    // returns from the test at once.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(HasControlBytes(r.out));
    const auto oddRows = RowsOfPid(r.out, odd.pid());
    ASSERT_EQ(oddRows.size(), 1u) << r.out;
    // The tool writes tab and line feed as \t and \n and the escape byte as \x1b; the printable
    // "[2J" stays as it is.
    EXPECT_EQ(oddRows[0][1], "kes\\tchild\\n\\x1b[2J");
    EXPECT_EQ(oddRows[0][2], std::string(dir) + "/kes\\tchild\\n\\x1b[2J");
    // Without root there was no run as another user, and asNobody is empty.
    if (::geteuid() != 0)
        return;
    EXPECT_FALSE(HasControlBytes(asNobody));
    const auto namedRows = RowsOfPid(asNobody, named);
    ASSERT_EQ(namedRows.size(), 1u) << asNobody;
    // The byte 0xFF is not valid UTF-8 and is written as \xff, next to the controls.
    EXPECT_EQ(namedRows[0][1], "x\\x1b[2Jy\\tz\\xff");
    const auto oddByName = RowsOfPid(asNobody, odd.pid());
    ASSERT_EQ(oddByName.size(), 1u) << asNobody;
    EXPECT_EQ(oddByName[0][1], "kes\\tchild\\n\\x1b[2J");
}

// Fixed /proc content makes the whole list predictable, including names and paths with bytes that
// are hard to produce with live processes. The child process alone sees the fixture; it becomes
// the tool by exec and keeps the mount.
TEST(Cli, ProcessesOverAFixtureTreeKeepsOneLinePerProcess)
{
    // The tool reads /proc: a private mount namespace shows it the fixture tree there.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount the fixture over /proc";
    // The sanitizers' runtime reads the tool's own entry in /proc, which the fixture has not.
    if (Slurp(KES_CLI_PATH).find("__asan_init") != std::string::npos)
        GTEST_SKIP() << "a sanitizer build of the tool needs the real /proc";
    const std::string fixture = std::string(KES_TEST_DATA_DIR) + "/procfs-names";
    char outPath[] = "/tmp/kes-cli-out-XXXXXX";
    const int outFd = ::mkstemp(outPath);
    ASSERT_GE(outFd, 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The order matters. The process first gets its own mount namespace, then turns
        // propagation off for all mounts, and only then covers /proc; a shared mount would
        // otherwise carry the fixture over to the rest of the system. Code 90 reports that this
        // setup failed, 91 that the tool could not be executed.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(fixture.c_str(), "/proc", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(90);
        ::dup2(outFd, STDOUT_FILENO);
        ::execl(KES_CLI_PATH, KES_CLI_PATH, "processes", "--pid", static_cast<char*>(nullptr));
        ::_exit(91);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(outFd);
    const std::string out = Slurp(outPath);
    ::unlink(outPath);
    ASSERT_TRUE(WIFEXITED(status));
    // A refused mount setup depends on the environment and skips the test; every other nonzero
    // code, 91 included, fails it below.
    if (WEXITSTATUS(status) == 90)
        GTEST_SKIP() << "no private mount namespace here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(HasControlBytes(out));
    const std::vector<std::string> lines = Lines(out);
    // The header, the rule and the fixture's three processes.
    ASSERT_EQ(lines.size(), 5u) << out;
    // The expected text after escaping. In 701 the valid UTF-8 pair c3 a9 passes unchanged while
    // the stray ff and fe are escaped, and a real backslash is doubled, so a name that contains
    // the text \x41 cannot be mistaken for an escape. In 702 the bytes c2 9b are valid UTF-8 but
    // encode a C1 control, so they are escaped too; its path cell is empty.
    struct Case {
        pid_t pid;
        const char* name;
        const char* path;
    } cases[] = {
        {700, "tab\\there", "/opt/a\\tb\\nc/tab\\there"},
        {701, "esc\\x1b[2J\\x07", "/opt/caf\xc3\xa9\\xff\\xfe\\\\x41/esc\\x1b[2J\\x07"},
        {702, "c1\\xc2\\x9b2J\\x7f", ""},
    };
    for (const Case& c : cases) {
        const auto rows = RowsOfPid(out, c.pid);
        ASSERT_EQ(rows.size(), 1u) << c.pid;
        EXPECT_EQ(rows[0][1], c.name) << c.pid;
        EXPECT_EQ(rows[0][2], c.path) << c.pid;
    }
}

namespace {

// Linux hands out process ids below pid_max, so pid_max + 1 belongs to no process. If the file
// cannot be opened, the starting value 4194304 stays and the result is 4194305.
std::string NoSuchPid()
{
    long max = 4194304;
    std::ifstream("/proc/sys/kernel/pid_max") >> max;
    return std::to_string(max + 1);
}

// Returns the one-letter state from /proc/PID/stat, such as 'S' for sleeping or 'T' for stopped,
// or 0 when the entry is gone or too short.
char CliChildState(pid_t pid)
{
    const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
    // The name stands in parentheses and may itself contain ')', so the last one is searched for.
    // In "700 (a) b) S 1" it is the one after b, and the state follows two characters later.
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

template <class Pred>
bool CliWaitUntil(Pred pred)
{
    for (int i = 0; i < 1000 && !pred(); ++i)
        ::usleep(5000);
    return pred();
}

// Runs python3 on a file of JSON with a script that reads it as `d`; its output and exit code.
CliResult CheckJson(const std::string& json, const std::string& script)
{
    char path[] = "/tmp/kes-cli-json-XXXXXX";
    const int fd = ::mkstemp(path);
    {
        // Closing the stream at the end of the block flushes the JSON before python3 opens the
        // file.
        std::ofstream f(path, std::ios::binary);
        f << json;
    }
    ::close(fd);
    char outPath[] = "/tmp/kes-cli-py-XXXXXX";
    const int outFd = ::mkstemp(outPath);
    // With -c, sys.argv[1] is the first argument after the program text, here the file's path. The
    // fixed encoding makes the check independent of the locale, and output that is not valid UTF-8
    // fails while loading. The script starts on a new line, so its statements must begin without
    // indentation.
    const std::string program =
        "import json,sys\nd=json.load(open(sys.argv[1],encoding='utf-8'))\n" + script;
    const pid_t py = ::fork();
    if (py == 0) {
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(outFd, STDERR_FILENO);
        ::execlp("python3", "python3", "-c", program.c_str(), path, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(py, &status, 0);
    ::close(outFd);
    CliResult r;
    // 127 means that python3 could not be executed, 128 that a signal ended it.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    r.out = Slurp(outPath);
    ::unlink(outPath);
    ::unlink(path);
    return r;
}

// The shell gives a nonzero status both when python3 is missing and when the import fails, so one
// comparison covers both cases.
bool HavePython()
{
    return ::system("python3 -c 'import json' >/dev/null 2>&1") == 0;
}

// Entries of /proc made up only of digits are processes; others, such as "self" or "meminfo", are
// left out.
std::set<std::string> ProcPids()
{
    std::set<std::string> pids;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            pids.insert(name);
    }
    return pids;
}

}  // namespace

// The child logs each signal it receives, which shows what really arrived and not just what the
// tool reported. Names work with or without SIG and in either case, and so do numbers.
TEST(Cli, SignalByNameOrNumberReachesTheChild)
{
    // The process id in the name keeps test runs that happen at the same time from sharing a log.
    const std::string log = "/tmp/kes-cli-signals-" + std::to_string(::getpid());
    {
        TestChild child = TestChild::Program({SignalChildPath(), "--signal-log", log}, true);
        const std::string pid = std::to_string(child.pid());
        std::string expected;
        for (const auto& [text, number] : std::vector<std::pair<std::string, int>>{
                 {"USR1", 10}, {"sigusr2", 12}, {"1", 1}, {"SIGINT", 2}}) {
            const CliResult r = RunCli({"signal", pid, text});
            EXPECT_EQ(r.exitCode, 0) << text << ": " << r.err;
            EXPECT_TRUE(r.out.empty() && r.err.empty()) << r.out << r.err;
            expected += "signal " + std::to_string(number) + "\n";
            // The whole log is compared, so an extra or doubled signal fails as well. Waiting
            // before the next send keeps the order fixed, as signals pending together need not
            // arrive in the order they were sent.
            EXPECT_TRUE(CliWaitUntil([&] { return Slurp(log) == expected; })) << Slurp(log);
        }
        EXPECT_TRUE(child.Alive());
        const CliResult r = RunCli({"signal", pid, "term"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(child.Reap(5000));
    }
    ::unlink(log.c_str());
}

// The tool can return before the kernel shows the new state, so both states are polled. After
// resuming, the child may be caught running or already asleep again, and either is right.
TEST(Cli, SuspendAndResume)
{
    TestChild child({"--threads", "2"});
    const std::string pid = std::to_string(child.pid());
    CliResult r = RunCli({"suspend", pid});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(CliWaitUntil([&] { return CliChildState(child.pid()) == 'T'; }));
    r = RunCli({"resume", pid});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(CliWaitUntil([&] {
        const char state = CliChildState(child.pid());
        return state == 'S' || state == 'R';
    }));
    EXPECT_TRUE(child.Alive());
}

// Covers a wrong signal, a wrong count of arguments, a wrong process id and a process that does
// not exist. "TERMINATE" must not pass as TERM, and "11" is refused although Linux has a signal of
// that number.
TEST(Cli, SignalErrorsAreReportedAndNothingIsSent)
{
    TestChild child;
    const std::string pid = std::to_string(child.pid());
    const std::string none = NoSuchPid();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"signal", pid, "TERMINATE"}, 2, "'TERMINATE' is not a signal"},
        {{"signal", pid, "11"}, 2, "is not a signal"},
        {{"signal", pid, "-9"}, 2, "is not a signal"},
        {{"signal", pid, "\x1b[2J"}, 2, "'\\x1b[2J' is not a signal"},
        {{"signal", pid}, 2, "expected a process id and a signal"},
        {{"signal", pid, "TERM", "KILL"}, 2, "expected a process id and a signal"},
        {{"signal", "12abc", "TERM"}, 2, "is not a process id"},
        {{"signal", "0", "KILL"}, 2, "is not a process id"},
        {{"suspend"}, 2, "expected a process id"},
        {{"resume", pid, pid}, 2, "expected a process id"},
        {{"suspend", "x"}, 2, "is not a process id"},
        {{"signal", none, "TERM"}, 1, "no such process"},
        {{"suspend", none}, 1, "no such process"},
        {{"resume", none}, 1, "no such process"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_TRUE(child.Alive());
    // A stopped process still exists, so being alive does not rule out a suspend that took effect;
    // the state does.
    EXPECT_NE(CliChildState(child.pid()), 'T');

    // A zombie has ended: a signal to it is a failure with the reason.
    ::kill(child.pid(), SIGKILL);
    siginfo_t info{};
    // WNOWAIT keeps the zombie in place for the three commands below.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"signal", pid, "TERM"}, {"suspend", pid}, {"resume", pid}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_NE(r.err.find("has ended and waits for its parent"), std::string::npos) << r.err;
    }
}

TEST(Cli, SignalHelp)
{
    // Usage must be the first thing printed and must name the command itself, not the general
    // help.
    for (const char* command : {"signal", "suspend", "resume"}) {
        const CliResult r = RunCli({command, "--help"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind(std::string("Usage: kestrum-cli ") + command, 0), 0u) << r.out;
    }
    const CliResult r = RunCli({"signal", "--help"});
    for (const char* name : {"TERM 15", "HUP 1", "INT 2", "QUIT 3", "USR1 10", "USR2 12", "STOP 19",
                             "CONT 18", "KILL 9"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    const CliResult main = RunCli({"--help"});
    for (const char* line : {"signal PID SIGNAL", "suspend PID", "resume PID"})
        EXPECT_NE(main.out.find(line), std::string::npos) << line;
}

// The table holds just the chosen columns in the order given, under their own headers. RowsOfPid
// works here because pid is named first.
TEST(Cli, ProcessesWithChosenColumns)
{
    TestChild sleeper = TestChild::Program({"/usr/bin/sleep", "1000"});
    const CliResult r =
        RunCli({"processes", "--columns", "pid,module,user,cpu,memory,command-line,process-state"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "PID\tModule\tUser\tCPU %\tMemory\tCommand Line\tProcess State\t");
    const auto rows = RowsOfPid(r.out, sleeper.pid());
    ASSERT_EQ(rows.size(), 1u) << r.out;
    const std::vector<std::string>& cells = rows[0];
    EXPECT_EQ(cells[1], "sleep");
    const passwd* pw = ::getpwuid(::geteuid());
    // A user id without an account entry is shown as its number, as happens in some containers.
    EXPECT_EQ(cells[2], pw ? std::string(pw->pw_name) : std::to_string(::geteuid()));
    // Two snapshots apart: a sleeping child has a share, and it is none.
    EXPECT_EQ(cells[3], "0.0");
    EXPECT_NE(cells[4].find("iB"), std::string::npos) << cells[4];
    EXPECT_EQ(cells[5], "/usr/bin/sleep 1000");
    EXPECT_EQ(cells[6], "Sleeping");

    // Each column once more, in any order, with --pid in front.
    const CliResult again = RunCli({"processes", "--pid", "--columns", "started,pid"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // --pid adds its own column in front even when pid is also chosen, so the id appears twice and
    // the start time is in cell 1.
    EXPECT_EQ(Lines(again.out)[0], "Process ID\tStarted\tPID\t");
    const auto started = RowsOfPid(again.out, sleeper.pid());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0][2], std::to_string(sleeper.pid()));
    // Started today, a moment ago: the time of day.
    EXPECT_EQ(started[0][1].size(), 8u) << started[0][1];
}

// The help text must cover each column the program knows, so a new column without a help line
// fails here. Bad values must give the usage on standard error and no partial output.
TEST(Cli, ColumnsHelpAndBadNames)
{
    const CliResult help = RunCli({"processes", "--columns", "help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    // ProcessColumnCount closes the enumeration, so its index is the number of columns and each
    // smaller index is a column.
    for (int i = 0; i < ColumnIndex(ProcessColumn::ProcessColumnCount); ++i) {
        const auto c = static_cast<ProcessColumn>(i);
        EXPECT_NE(help.out.find(ProcessColumnName(c) + " "), std::string::npos)
            << ProcessColumnName(c);
        EXPECT_NE(help.out.find(ProcessColumnHeader(c) + "\n"), std::string::npos)
            << ProcessColumnHeader(c);
    }
    // Names must match exactly: "PID" is refused though "pid" is valid, and the comma in "pid,"
    // leaves an empty name at the end. An option that lacks its value is an error too.
    const std::vector<std::vector<std::string>> bad = {{"processes", "--columns", "pid,bogus"},
                                                       {"processes", "--columns", ""},
                                                       {"processes", "--columns", "pid,"},
                                                       {"processes", "--columns", "PID"},
                                                       {"processes", "--columns"},
                                                       {"processes", "--format", "xml"},
                                                       {"processes", "--format"},
                                                       {"threads", "--format", "csv", "1"},
                                                       {"modules", "1", "--format", "yaml"},
                                                       {"find-module", "--format", "x", "libc*"}};
    for (const auto& args : bad) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_TRUE(r.out.empty()) << args.back();
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << args.back();
    }
    EXPECT_NE(RunCli({"processes", "--columns", "pid,bogus"}).err.find("'bogus'"),
              std::string::npos);
}

TEST(Cli, Version)
{
    const CliResult r = RunCli({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // The same line as the window's `kestrum --version`: the program's own version text.
    EXPECT_EQ(r.out, "Kestrum 5.25 (build 459)\n");
}

// The script checks types and key order and prints one "pid module" line per object, which is then
// compared with /proc.
TEST(Cli, ProcessesAsJsonParseBackWithThePidsOfProc)
{
    if (!HavePython())
        GTEST_SKIP() << "no python3";
    TestChild sleeper = TestChild::Program({"/usr/bin/sleep", "1000"});
    // Processes can start and end during the run, so /proc is read before and after. Only an id
    // found in both must be listed.
    const std::set<std::string> before = ProcPids();
    const CliResult r =
        RunCli({"processes", "--columns", "pid,module,cpu,memory", "--format", "json"});
    const std::set<std::string> after = ProcPids();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // list(o) gives the keys in the order of the text, so the column order is checked as well.
    // type() is compared exactly because in Python True also counts as an int. A CPU share that is
    // not known may be null.
    const CliResult py =
        CheckJson(r.out, "assert isinstance(d, list) and d\n"
                         "for o in d:\n"
                         "    assert list(o) == ['pid','module','cpu','memory'], o\n"
                         "    assert type(o['pid']) is int and type(o['memory']) is int, o\n"
                         "    assert o['cpu'] is None or type(o['cpu']) in (int, float), o\n"
                         "    assert type(o['module']) is str, o\n"
                         "    print(o['pid'], o['module'])\n");
    ASSERT_EQ(py.exitCode, 0) << py.out << r.out.substr(0, 2000);
    std::set<std::string> listed;
    bool sawSleeper = false;
    for (const std::string& line : Lines(py.out)) {
        const std::string pid = line.substr(0, line.find(' '));
        listed.insert(pid);
        if (pid == std::to_string(sleeper.pid())) {
            sawSleeper = true;
            EXPECT_EQ(line.substr(line.find(' ') + 1), "sleep");
        }
    }
    EXPECT_TRUE(sawSleeper);
    // Every process that lived through the run is listed (others may come and go meanwhile).
    for (const std::string& pid : before) {
        if (after.count(pid)) {
            EXPECT_TRUE(listed.count(pid)) << pid;
        }
    }
    // One object per process.
    EXPECT_EQ(listed.size(), Lines(py.out).size());
}

TEST(Cli, EveryListCommandWritesJson)
{
    if (!HavePython())
        GTEST_SKIP() << "no python3";
    TestChild sleeper = TestChild::Program({"/usr/bin/sleep", "1000"});
    const std::string pid = std::to_string(sleeper.pid());
    // The option stands before, after and between other arguments, so its position is tested along
    // with the keys. Without --pid a process has 8 keys, the nine table columns less the process
    // id.
    struct Case {
        std::vector<std::string> args;
        std::string check;
    } cases[] = {
        {{"modules", pid, "--format", "json"},
         "assert any(o['module'] == 'sleep' and type(o['module-size']) is int for o in d), d\n"},
        {{"threads", "--format", "json", pid},
         "assert len(d) == 1 and type(d[0]['delta-priority']) is int, d\n"},
        {{"find-module", "--pid", "--format", "json", "libc.so*"},
         "assert any(o['process-id'] == " + pid +
             " and o['module'] == 'sleep' for o in d), d\n"
             "assert all(type(o['parent-process']) is int and type(o['threads-count']) is int"
             " and type(o['references']) is int for o in d)\n"},
        {{"processes", "--format", "json"},
         "assert len(d[0]) == 8 and 'thread-base-priority' in d[0], d[0]\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args[0] << r.err;
        const CliResult py = CheckJson(r.out, c.check);
        EXPECT_EQ(py.exitCode, 0) << c.args[0] << ": " << py.out;
    }
}

// JSON has to carry the name without loss, so the exact bytes must be recoverable from it, while
// the command line holds the table's readable escapes.
TEST(Cli, JsonEscapesInvalidUtf8AndControlsInNames)
{
    if (!HavePython())
        GTEST_SKIP() << "no python3";
    // A copy of the test child whose file name holds a byte that is not UTF-8 and an escape.
    char dir[] = "/tmp/kes-cli-json-name-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    // The literal is split because a hex escape takes as many hex digits as follow: in "\x1bchild"
    // the c would become part of the number.
    const std::string name = "kes\xff\x1b"
                             "child";
    const std::string path = std::string(dir) + "/" + name;
    {
        std::ifstream in(TestChildPath(), std::ios::binary);
        std::ofstream out(path, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    TestChild odd = TestChild::Program({path}, true);
    // The list is taken before the copy is unlinked, while the executable's link still shows its
    // plain path.
    const CliResult r =
        RunCli({"processes", "--columns", "pid,module,command-line", "--format", "json"});
    ::unlink(path.c_str());
    ::rmdir(dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(HasControlBytes(r.out));
    const std::string pid = std::to_string(odd.pid());
    EXPECT_NE(r.out.find("{\"pid\": " + pid + ", \"module\": \"kes\\udcff\\u001bchild\""),
              std::string::npos)
        << r.out;
    // The bytes come back as they were (Python keeps them as lone surrogates).
    const CliResult py = CheckJson(
        r.out,
        "o = [o for o in d if o['pid'] == " + pid +
            "][0]\n"
            "assert o['module'].encode('utf-8', 'surrogateescape') == b'kes\\xff\\x1bchild', o\n"
            "assert o['command-line'].endswith('/kes\\\\xff\\\\x1bchild'), o\n");
    EXPECT_EQ(py.exitCode, 0) << py.out;
}
