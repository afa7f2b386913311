// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of ending processes and setting their priority on children the test starts, and that a
// reused id is never hit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestChild.h"
#include "sysinfo/linux/LinuxProcessControl.h"
#include "sysinfo/linux/LinuxProcessEnum.h"
#include "sysinfo/ProcessCommandLine.h"
#include "sysinfo/ProcessControl.h"
#include "sysinfo/ProcessSignals.h"
#include "sysinfo/WindowServices.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

TEST(ProcessControl, TerminateWithAndWithoutWait)
{
    {
        TestChild child;
        const auto t = Clock::now();
        EXPECT_TRUE(TerminateAndWait(KeyOf(child.pid()), 5));
        EXPECT_LT(SecondsSince(t), 2.0);
        EXPECT_TRUE(child.Reap(1000));
    }
    {
        TestChild child;
        EXPECT_TRUE(TerminateAndWait(KeyOf(child.pid()), 0));
        EXPECT_TRUE(child.Reap(2000));
    }
    {
        TestChild child;
        const ProcessKey key = KeyOf(child.pid());
        ::kill(child.pid(), SIGKILL);
        ASSERT_TRUE(child.Reap(2000));
        errno = 0;
        EXPECT_FALSE(TerminateAndWait(key, 0));
        EXPECT_EQ(errno, ESRCH);
        EXPECT_FALSE(GetProcessEnum().EndProcess(key, false, 5));
    }
}

TEST(ProcessControl, ActsOnlyOnTheProcessOfTheKey)
{
    TestChild child;
    ProcessKey stale = KeyOf(child.pid());
    stale.startTime -= 1;
    errno = 0;
    EXPECT_FALSE(TerminateAndWait(stale, 0));
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(SetProcessPriority(stale, kIdlePriorityClass));
    EXPECT_FALSE(RequestClose(stale, 0));
    EXPECT_TRUE(WaitForProcessEnd(stale, 1));  // cannot be opened: counts as ended
    EXPECT_FALSE(child.Reap(100));
    EXPECT_TRUE(child.Alive());
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(child.pid())), StartingNice());
}

TEST(ProcessControl, WaitForProcessEnd)
{
    TestChild ends({"--exit-after", "300"});
    const auto t = Clock::now();
    EXPECT_TRUE(WaitForProcessEnd(KeyOf(ends.pid()), 5));
    EXPECT_LT(SecondsSince(t), 3.0);

    TestChild stays;
    const auto t2 = Clock::now();
    EXPECT_FALSE(WaitForProcessEnd(KeyOf(stays.pid()), 1));
    EXPECT_GE(SecondsSince(t2), 0.95);
    EXPECT_TRUE(stays.Alive());
}

TEST(ProcessControl, PoliteRequestToWindowlessProcess)
{
    TestChild child;
    const ProcessKey key = KeyOf(child.pid());
    // Nothing to send to: without a wait that fails at once (no request was delivered); with
    // one it fails after it.
    errno = 0;
    EXPECT_FALSE(RequestClose(key, 0));
    EXPECT_EQ(errno, EDESTADDRREQ);
    const auto t = Clock::now();
    EXPECT_FALSE(GetProcessEnum().EndProcess(key, true, 5));
    const double took = SecondsSince(t);
    EXPECT_GE(took, 4.9);
    EXPECT_LT(took, 7.0);
    EXPECT_TRUE(child.Alive());
}

// A copy of the process's stat in a procfs tree of its own, marked as a kernel thread.
class KernelThreadFixture {
public:
    explicit KernelThreadFixture(pid_t pid)
    {
        char dirTemplate[] = "/tmp/kes-kthread-XXXXXX";
        m_root = ::mkdtemp(dirTemplate);
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The fields after the name: state, ppid, pgrp, session, tty, tpgid, flags (9).
        const std::size_t close = stat.rfind(')');
        std::istringstream fields(stat.substr(close + 2));
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        f.at(6) = std::to_string(std::stoul(f.at(6)) | 0x00200000u);  // PF_KTHREAD
        std::string text = stat.substr(0, close + 1);
        for (const std::string& w : f)
            text += " " + w;
        std::filesystem::create_directories(m_root + "/" + std::to_string(pid));
        std::ofstream(m_root + "/" + std::to_string(pid) + "/stat") << text << "\n";
    }
    ~KernelThreadFixture() { std::filesystem::remove_all(m_root); }
    const std::string& Root() const { return m_root; }

private:
    std::string m_root;
};

// A kernel thread ignores every signal and a zombie has ended already: a kill or a priority
// change of one is a failure with its reason, never a success.
TEST(ProcessControl, KernelThreadsAndZombiesAreNotReportedEnded)
{
    {
        TestChild child;
        const ProcessKey key = KeyOf(child.pid());
        KernelThreadFixture fixture(child.pid());
        CLinuxProcessControl control(fixture.Root(), GetWindowServices());
        for (int wait : {0, 5}) {
            errno = 0;
            EXPECT_FALSE(control.TerminateAndWait(key, wait)) << wait;
            EXPECT_EQ(errno, ENOTSUP) << wait;
        }
        EXPECT_TRUE(child.Alive());
    }
    {
        TestChild child;
        const ProcessKey key = KeyOf(child.pid());
        ::kill(child.pid(), SIGKILL);
        siginfo_t info{};
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0);
        for (int wait : {0, 5}) {
            errno = 0;
            EXPECT_FALSE(TerminateAndWait(key, wait)) << wait;
            EXPECT_EQ(errno, EALREADY) << wait;
        }
        errno = 0;
        EXPECT_FALSE(SetProcessPriority(key, kIdlePriorityClass));
        EXPECT_EQ(errno, EALREADY);
        EXPECT_TRUE(WaitForProcessEnd(key, 1));
    }
    {
        // Only the main thread has ended (its stat reads 'Z'); another thread still runs.
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::thread([] {
                for (;;)
                    ::pause();
            }).detach();
            ::syscall(SYS_exit, 0);  // ends this thread only, without unwinding
            ::_exit(1);
        }
        ProcessKey key;
        for (int i = 0; i < 200; ++i) {
            std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
            std::string stat((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            if (stat.find(") Z ") != std::string::npos) {
                key = KeyOf(pid);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(key.pid, static_cast<ProcessId>(pid));
        EXPECT_TRUE(TerminateAndWait(key, 5));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

int NiceOf(pid_t tid)
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
}

TEST(ProcessControl, PriorityReachesEveryThread)
{
    TestChild child({"--threads", "5"});
    const ProcessKey key = KeyOf(child.pid());
    const std::vector<pid_t> tids = ThreadIds(child.pid());
    ASSERT_EQ(tids.size(), 5u);

    ASSERT_TRUE(SetProcessPriority(key, kIdlePriorityClass));
    for (pid_t tid : tids)
        EXPECT_EQ(NiceOf(tid), 16) << tid;
    EXPECT_EQ(ReadPriorityClass(key.pid), kIdlePriorityClass);

    if (::geteuid() != 0)
        GTEST_SKIP() << "raising a priority needs root";
    ASSERT_TRUE(SetProcessPriority(key, kHighPriorityClass));
    for (pid_t tid : tids)
        EXPECT_EQ(NiceOf(tid), -16) << tid;
    EXPECT_EQ(ReadPriorityClass(key.pid), kHighPriorityClass);

    ASSERT_TRUE(SetProcessPriority(key, kRealtimePriorityClass));
    for (pid_t tid : tids) {
        EXPECT_EQ(::sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK, SCHED_RR) << tid;
        sched_param p{};
        ::sched_getparam(tid, &p);
        EXPECT_EQ(p.sched_priority, 9);
    }
    EXPECT_EQ(ReadPriorityClass(key.pid), kRealtimePriorityClass);

    ASSERT_TRUE(SetProcessPriority(key, kNormalPriorityClass));
    for (pid_t tid : tids) {
        EXPECT_EQ(::sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK, SCHED_OTHER) << tid;
        EXPECT_EQ(NiceOf(tid), 0) << tid;
    }
    EXPECT_FALSE(SetProcessPriority(key, 12345));
}

// Runs body in a child process as an unprivileged user; its exit code is the result.
int AsNobody(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 91;
}

TEST(ProcessControl, RefusedActsAreFailures)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process another user may not touch";
    TestChild child;
    const ProcessKey key = KeyOf(child.pid());
    const int rc = AsNobody([&] {
        errno = 0;
        if (TerminateAndWait(key, 0))
            return 1;  // a refused kill reported as done
        if (errno != EPERM)
            return 2;
        if (SetProcessPriority(key, kHighPriorityClass))
            return 3;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(child.Alive());
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(child.pid())), StartingNice());
}

// In a private PID namespace (where ids are small and the next one can be chosen), a process
// ends and a new one gets its id: a request made with the old process's key must not reach
// the new one.
int PidReuseScenario()
{
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        return 20;
    const pid_t a = ::fork();
    if (a == 0) {
        for (;;)
            ::pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const ProcessKey keyA = KeyOf(a);
    if (keyA.pid != static_cast<ProcessId>(a))
        return 21;
    ::kill(a, SIGKILL);
    ::waitpid(a, nullptr, 0);
    // Start times are in clock ticks: let at least one pass so the two processes differ.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (FILE* f = std::fopen("/proc/sys/kernel/ns_last_pid", "w")) {
        std::fprintf(f, "%d", a - 1);
        std::fclose(f);
    }
    const pid_t b = ::fork();
    if (b == 0) {
        for (;;)
            ::pause();
    }
    if (b != a) {
        ::kill(b, SIGKILL);
        return 22;  // the id was not taken again
    }
    int result = 0;
    CLinuxProcessControl control("/proc", GetWindowServices());
    errno = 0;
    if (control.TerminateAndWait(keyA, 5) || errno != ESRCH)
        result = 23;
    else if (control.SetProcessPriority(keyA, kIdlePriorityClass))
        result = 24;
    else if (control.RequestClose(keyA, 0))
        result = 25;
    else if (control.SendProcessSignal(keyA, SIGKILL) || control.SendProcessSignal(keyA, SIGSTOP))
        result = 29;
    else if (control.AskProcessToExit(keyA, 1, 0))
        result = 30;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (result == 0 && (::waitpid(b, nullptr, WNOHANG) != 0 || ::kill(b, 0) != 0))
        result = 26;  // the newcomer was hit
    if (result == 0 && ::getpriority(PRIO_PROCESS, static_cast<id_t>(b)) != StartingNice())
        result = 27;
    // The newcomer's own key does reach it.
    if (result == 0 && !control.TerminateAndWait(KeyOf(b), 5))
        result = 28;
    ::kill(b, SIGKILL);
    ::waitpid(b, nullptr, 0);
    return result;
}

TEST(ProcessControl, PidReuseIsNeverHit)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a private PID namespace needs root";
    const int result = RunInPrivatePidNamespace(PidReuseScenario);
    if (result == 77)
        GTEST_SKIP() << "no private PID namespace here";
    EXPECT_EQ(result, 0);
}

// The state letter of a process or thread from its stat ('S', 'T', ...); 0 when unreadable.
char StateOf(const std::string& statPath)
{
    std::ifstream in(statPath);
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

char ProcessState(pid_t pid)
{
    return StateOf("/proc/" + std::to_string(pid) + "/stat");
}

// Waits up to ms for pred.
template <class Pred>
bool WaitUntil(Pred pred, int ms = 5000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file name of its own in the temporary folder, removed at the end.
class TempPath {
public:
    TempPath()
        : m_path((std::filesystem::temp_directory_path() /
                  ("kes-signals-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++)))
                     .string())
    {}
    ~TempPath() { std::filesystem::remove(m_path); }
    const std::string& str() const { return m_path; }

private:
    static inline int s_next = 0;
    std::string m_path;
};

TEST(ProcessSignalsControl, EachOfferedSignalReachesTheChildAndTermEndsIt)
{
    TempPath log;
    TestChild child = TestChild::Program({SignalChildPath(), "--signal-log", log.str()}, true);
    const ProcessKey key = KeyOf(child.pid());
    // The ones the child catches arrive as themselves, and it goes on running.
    for (int signal : {kSignalUsr1, kSignalHup, kSignalUsr2, kSignalInt, kSignalQuit}) {
        SCOPED_TRACE(SignalName(signal));
        const std::string line = "signal " + std::to_string(signal) + "\n";
        ASSERT_TRUE(SendProcessSignal(key, signal));
        EXPECT_TRUE(WaitUntil([&] { return ReadText(log.str()).find(line) != std::string::npos; }));
    }
    EXPECT_EQ(ReadText(log.str()), "signal 10\nsignal 1\nsignal 12\nsignal 2\nsignal 3\n");
    EXPECT_TRUE(child.Alive());
    // Through the enumerator as the front ends call it: TERM ends it.
    ASSERT_TRUE(GetProcessEnum().SendSignal(key, kSignalTerm));
    EXPECT_TRUE(child.Reap(5000));
}

TEST(ProcessSignalsControl, OnlyOfferedSignalsAreSent)
{
    TestChild child;
    const ProcessKey key = KeyOf(child.pid());
    for (int signal : {0, -1, 11, 6, 64, 1000}) {
        errno = 0;
        EXPECT_FALSE(SendProcessSignal(key, signal)) << signal;
        EXPECT_EQ(errno, EINVAL) << signal;
    }
    EXPECT_FALSE(child.Reap(50));
    EXPECT_TRUE(child.Alive());
}

TEST(ProcessSignalsControl, SuspendStopsEveryThreadAndResumeLetsThemRun)
{
    TestChild child({"--threads", "3"});
    const ProcessKey key = KeyOf(child.pid());
    const std::vector<pid_t> tids = ThreadIds(child.pid());
    ASSERT_EQ(tids.size(), 3u);
    const auto taskState = [&](pid_t tid) {
        return StateOf("/proc/" + std::to_string(child.pid()) + "/task/" + std::to_string(tid) +
                       "/stat");
    };
    ASSERT_TRUE(SuspendProcess(key));
    for (pid_t tid : tids)
        EXPECT_TRUE(WaitUntil([&] { return taskState(tid) == 'T'; })) << tid << taskState(tid);
    // Twice is still stopped; one resume is enough, as the system counts no stops.
    EXPECT_TRUE(SuspendProcess(key));
    ASSERT_TRUE(ResumeProcess(key));
    for (pid_t tid : tids)
        EXPECT_TRUE(WaitUntil([&] { return taskState(tid) == 'S' || taskState(tid) == 'R'; }))
            << tid << taskState(tid);
    EXPECT_TRUE(child.Alive());
}

// A key whose start time is not the live child's (its id was reused): no act reaches the child.
TEST(ProcessSignalsControl, AStaleKeyReachesNothing)
{
    TestChild child;
    ProcessKey stale = KeyOf(child.pid());
    stale.startTime += 1;
    for (int signal : {kSignalTerm, kSignalKill, kSignalStop, kSignalInt}) {
        errno = 0;
        EXPECT_FALSE(SendProcessSignal(stale, signal)) << signal;
        EXPECT_EQ(errno, ESRCH) << signal;
    }
    errno = 0;
    EXPECT_FALSE(SuspendProcess(stale));
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(AskProcessToExit(stale, 1, 1));
    EXPECT_EQ(ReadProcessCommandLine(stale), "");
    EXPECT_FALSE(child.Reap(100));
    EXPECT_TRUE(child.Alive());
    EXPECT_NE(ProcessState(child.pid()), 'T');
    EXPECT_EQ(ReadProcessCommandLine(KeyOf(child.pid())), TestChildPath());
}

TEST(ProcessSignalsControl, KernelThreadsAndZombiesTakeNoSignal)
{
    {
        TestChild child;
        const ProcessKey key = KeyOf(child.pid());
        KernelThreadFixture fixture(child.pid());
        CLinuxProcessControl control(fixture.Root(), GetWindowServices());
        for (int signal : {kSignalTerm, kSignalStop, kSignalCont}) {
            errno = 0;
            EXPECT_FALSE(control.SendProcessSignal(key, signal)) << signal;
            EXPECT_EQ(errno, ENOTSUP) << signal;
        }
        errno = 0;
        EXPECT_FALSE(control.AskProcessToExit(key, 0, 0));
        EXPECT_EQ(errno, ENOTSUP);
        EXPECT_TRUE(child.Alive());
        EXPECT_NE(ProcessState(child.pid()), 'T');
    }
    {
        TestChild child;
        const ProcessKey key = KeyOf(child.pid());
        ::kill(child.pid(), SIGKILL);
        siginfo_t info{};
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0);
        for (int signal : {kSignalTerm, kSignalStop, kSignalCont}) {
            errno = 0;
            EXPECT_FALSE(SendProcessSignal(key, signal)) << signal;
            EXPECT_EQ(errno, EALREADY) << signal;
        }
        errno = 0;
        EXPECT_FALSE(AskProcessToExit(key, 1, 1));
        EXPECT_EQ(errno, EALREADY);
        EXPECT_EQ(ReadProcessCommandLine(key), "");
    }
}

TEST(ProcessSignalsControl, AskToExitAndItsKillAfterTheTimeOut)
{
    {
        TestChild child;
        const auto t = Clock::now();
        EXPECT_TRUE(AskProcessToExit(KeyOf(child.pid()), 0, 5));
        EXPECT_LT(SecondsSince(t), 2.0);
        EXPECT_TRUE(child.Reap(1000));
    }
    {
        // A process that ignores TERM: without the kill the wait runs out and it lives on...
        TestChild child = TestChild::Program({SignalChildPath(), "--ignore-term"}, true);
        const ProcessKey key = KeyOf(child.pid());
        errno = 0;
        EXPECT_FALSE(AskProcessToExit(key, 0, 1));
        EXPECT_EQ(errno, ETIMEDOUT);
        EXPECT_TRUE(child.Alive());
        // ...with it, it is killed once the time-out has passed, not before.
        const auto t = Clock::now();
        EXPECT_TRUE(GetProcessEnum().AskToExit(key, 1, 5));
        const double took = SecondsSince(t);
        EXPECT_GE(took, 0.95);
        EXPECT_LT(took, 3.0);
        EXPECT_TRUE(child.Reap(1000));
    }
    {
        // A stopped process is continued, so that it can act on the TERM.
        TestChild child;
        const ProcessKey key = KeyOf(child.pid());
        ASSERT_TRUE(SuspendProcess(key));
        ASSERT_TRUE(WaitUntil([&] { return ProcessState(child.pid()) == 'T'; }));
        const auto t = Clock::now();
        EXPECT_TRUE(AskProcessToExit(key, 0, 5));
        EXPECT_LT(SecondsSince(t), 2.0);
        EXPECT_TRUE(child.Reap(1000));
    }
}

}  // namespace
