// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Starting, ending and reaping test children; process and thread identities read from /proc.
#include "TestChild.h"

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "sysinfo/linux/LinuxPriority.h"
#include "sysinfo/linux/LinuxProcessEnum.h"
#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"

// Starts helper programs with posix_spawn, owns each one through a TestChild until it is reaped,
// and reads process and thread identities from /proc. Both ways of starting a child go through
// Spawn, which stores the pid that Reap, Alive and the destructor act on. The pair m_pid and
// m_reaped decides whether there is still a child to signal or wait for. The free functions at the
// end keep no child: they read stat data, report the scheduling that children inherit, or fork a
// scenario into its own namespaces.
extern char** environ;

std::string TestChildPath()
{
    return std::string(KES_TEST_HELPER_DIR) + "/kes-testchild";
}

std::string SignalChildPath()
{
    return std::string(KES_TEST_HELPER_DIR) + "/kes-signalchild";
}

TestChild::TestChild(std::vector<std::string> args, bool waitReady)
{
    args.insert(args.begin(), TestChildPath());
    Spawn(args, waitReady);
}

TestChild TestChild::Program(std::vector<std::string> argv, bool waitReady)
{
    // The Empty constructor starts nothing; the default one would already launch kes-testchild.
    TestChild c{Empty{}};
    c.Spawn(argv, waitReady);
    return c;
}

TestChild::TestChild(TestChild&& other) noexcept : m_pid(other.m_pid), m_reaped(other.m_reaped)
{
    // With -1 the moved-from object's destructor neither kills nor reaps, so the child has one
    // owner.
    other.m_pid = -1;
}

void TestChild::Spawn(const std::vector<std::string>& argv, bool waitReady)
{
    // A child that is not waited for keeps our stdout: a pipe nobody reads would kill it with
    // SIGPIPE at its first line.
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (waitReady) {
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        // File actions run in the order added, so the write end is duplicated onto stdout before
        // both pipe descriptors are closed in the child.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    }
    std::vector<char*> cargv;
    for (const std::string& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    const int rc = posix_spawn(&m_pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end before reading: otherwise a child that dies early would
    // never produce end of file, and the read below would block.
    if (fds[1] >= 0)
        ::close(fds[1]);
    if (rc != 0) {
        if (fds[0] >= 0)
            ::close(fds[0]);
        m_pid = -1;
        throw std::runtime_error("posix_spawn " + argv[0]);
    }
    if (waitReady) {
        // Six bytes hold "ready" and its newline. Reads may be short, say 2 bytes and then 4,
        // hence the loop; end of file or an error ends the wait without an exception.
        char buf[6] = {};
        std::size_t got = 0;
        while (got < sizeof buf) {
            const ssize_t n = ::read(fds[0], buf + got, sizeof buf - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fds[0]);
    }
}

bool TestChild::Reap(int timeoutMs)
{
    if (m_pid <= 0 || m_reaped)
        return m_reaped;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The test comes after the body, so a timeout of 0 still makes one attempt.
    do {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool TestChild::Alive() const
{
    // Signal 0 only probes for existence, so a child that has ended but is not yet reaped still
    // counts as alive.
    return m_pid > 0 && !m_reaped && ::kill(m_pid, 0) == 0;
}

TestChild::~TestChild()
{
    // Once reaped, the pid may belong to another process, so it must not be signalled.
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::vector<pid_t> ThreadIds(pid_t pid)
{
    std::vector<pid_t> tids;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] >= '0' && e->d_name[0] <= '9')
                tids.push_back(static_cast<pid_t>(std::atoi(e->d_name)));
        ::closedir(d);
    }
    return tids;
}

ProcessKey KeyOf(pid_t pid)
{
    CLinuxProcessEnum e;
    LinuxProcessRecord rec;
    if (!e.ReadProcess(static_cast<ProcessId>(pid), rec))
        return {};
    return {rec.entry.processId, rec.entry.startTime};
}

char StateOf(pid_t pid)
{
    std::string text;
    ProcStat st;
    return ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", text) && ParseProcStat(text, st)
               ? st.state
               : 0;
}

int StartingNice()
{
    // The static keeps the value of the first call, so that call must come before anything changes
    // this process's nice value.
    static const int nice = ::getpriority(PRIO_PROCESS, 0);
    return nice;
}

std::uint32_t StartingPriorityClass()
{
    sched_param param{};
    ::sched_getparam(0, &param);
    // The kernel may report the reset-on-fork flag mixed into the policy; masking it leaves the
    // plain policy number.
    const int policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    return PriorityClassFromSched({static_cast<std::uint32_t>(policy),
                                   static_cast<std::uint32_t>(param.sched_priority),
                                   StartingNice()});
}

ThreadKey ThreadKeyOf(pid_t pid, pid_t tid)
{
    std::string text;
    ProcStat st;
    const std::string path =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat";
    if (!ReadWholeFile(path, text) || !ParseProcStat(text, st))
        return {};
    return {static_cast<ProcessId>(pid), static_cast<ThreadId>(tid), st.startTime};
}

int RunInPrivatePidNamespace(const std::function<int()>& scenario)
{
    const pid_t outer = ::fork();
    if (outer == 0) {
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0)
            ::_exit(77);
        // Unsharing the PID namespace moves later children, not the caller, so a second fork is
        // needed.
        const pid_t init = ::fork();  // pid 1 of the new namespace
        if (init == 0)
            ::_exit(scenario());
        int status = 0;
        ::waitpid(init, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
    }
    int status = 0;
    // A failed fork or a death by signal gives 99; a scenario returning 3 passes through both
    // processes as 3.
    if (outer < 0 || ::waitpid(outer, &status, 0) != outer || !WIFEXITED(status))
        return 99;
    return WEXITSTATUS(status);
}
