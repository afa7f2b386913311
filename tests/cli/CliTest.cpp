// Kestrum - process viewer and task manager.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "../sysinfo/linux/TestChild.h"
#include "sysinfo/linux/LinuxPriority.h"
#include "tools/ProcessColumns.h"

extern char** environ;

namespace {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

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
    args.insert(args.begin(), KES_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    CliResult r;
    if (posix_spawn(&pid, KES_CLI_PATH, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    ::close(errFd);
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    ::unlink(outPath);
    ::unlink(errPath);
    return r;
}

std::vector<std::string> SplitCells(const std::string& line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
    EXPECT_EQ(start, line.size()) << "every cell is followed by a tab: " << line;
    return cells;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

TEST(Cli, ProcessesListsASleepingChild)
{
    TestChild sleeper = TestChild::Program({"/usr/bin/sleep", "1000"});
    const CliResult r = RunCli({"processes", "--pid"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "Process ID\tModule\tPath\tParent Process\tThreads Count\tProcess Priority\t"
              "Thread Base Priority\tReferences\tState\t");
    EXPECT_EQ(lines[1], std::string(lines[0].size(), '-'));

    const std::vector<std::string> expected = {
        std::to_string(sleeper.pid()), "sleep", "/usr/bin/sleep", std::to_string(::getpid()),
        "1", PriorityClassText(StartingPriorityClass()),
        std::to_string(ClassBasePriority(StartingPriorityClass())), "0", "Not Defined"};
    bool found = false;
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
    EXPECT_EQ(Lines(plain.out)[0].rfind("Module\tPath\t", 0), 0u);
}

TEST(Cli, KillWaitsForTheEnd)
{
    TestChild child;
    const CliResult r = RunCli({"kill", "--wait", std::to_string(child.pid())});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(child.Reap(500));
}

TEST(Cli, ErrorsAreReportedAndNothingIsDone)
{
    TestChild child;
    const std::string pid = std::to_string(child.pid());
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"kill", "999999"}, 1, "no such process"},
        {{"priority", "999999", "Normal"}, 1, "no such process"},
        {{"threads", "999999"}, 1, "no such process"},
        {{"modules", "999999"}, 1, "no such process"},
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
    EXPECT_TRUE(child.Alive());
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(child.pid())), StartingNice());
}

TEST(Cli, KillAndPriorityOfAZombieSayItHasEnded)
{
    TestChild child;
    const std::string pid = std::to_string(child.pid());
    ::kill(child.pid(), SIGKILL);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"kill", pid}, {"kill", "--wait", pid}, {"priority", pid, "Idle"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_NE(r.err.find("has ended and waits for its parent"), std::string::npos) << r.err;
    }
}

TEST(Cli, Help)
{
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"processes", "--help"}, {"kill", "--help"}, {"priority", "--help"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("Usage: kestrum-cli"), std::string::npos);
    }
}

TEST(Cli, PriorityByNameAndNumber)
{
    TestChild child({"--threads", "3"});
    const std::string pid = std::to_string(child.pid());
    const std::vector<pid_t> tids = ThreadIds(child.pid());
    ASSERT_EQ(tids.size(), 3u);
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
