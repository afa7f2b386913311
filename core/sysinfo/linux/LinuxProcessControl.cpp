// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Ending processes and setting their priority on Linux through pidfds checked by start time.
#include "sysinfo/linux/LinuxProcessControl.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "sysinfo/linux/LinuxPriority.h"
#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"
#include "sysinfo/ProcessControl.h"
#include "sysinfo/ProcessSignals.h"
#include "sysinfo/WindowServices.h"
#include "util/posix/UniqueFd.h"

// The offered signals carry the numbers of this system.
static_assert(kSignalHup == SIGHUP && kSignalInt == SIGINT && kSignalQuit == SIGQUIT &&
              kSignalKill == SIGKILL && kSignalUsr1 == SIGUSR1 && kSignalUsr2 == SIGUSR2 &&
              kSignalTerm == SIGTERM && kSignalCont == SIGCONT && kSignalStop == SIGSTOP);

namespace {

int PidfdOpen(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int PidfdSendSignal(int pidfd, int sig)
{
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

bool ReadStat(const std::string& path, ProcStat& st)
{
    std::string text;
    return ReadWholeFile(path, text) && ParseProcStat(text, st);
}

std::int64_t NowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Gives one thread the class's scheduling; false (errno set) when the system refused.
bool ApplySched(pid_t tid, const SchedTarget& target)
{
    const int current = ::sched_getscheduler(tid);
    if (current < 0)
        return false;
    const int policy = current & ~SCHED_RESET_ON_FORK;
    if (target.realTime) {
        sched_param p{};
        p.sched_priority = static_cast<int>(target.rtPriority);
        return ::sched_setscheduler(tid, SCHED_RR, &p) == 0;
    }
    if (policy != SCHED_OTHER && policy != SCHED_BATCH) {
        sched_param p{};
        if (::sched_setscheduler(tid, SCHED_OTHER, &p) != 0)
            return false;
    }
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), target.nice) == 0;
}

// Ended, not yet collected by its parent: a zombie ('Z'), or one being collected ('X'). A main
// thread that ended by itself shows 'Z' too while the process's other threads still run; they
// count in the thread count, which is 1 for a process that has ended.
bool HasEnded(const ProcStat& st)
{
    return (st.state == 'Z' || st.state == 'X') && st.numThreads <= 1;
}

// False (errno set) when no signal can end the process: it has ended already (EALREADY) or is
// a kernel thread (ENOTSUP).
bool CanStillEnd(const ProcStat& st)
{
    if (HasEnded(st)) {
        errno = EALREADY;
        return false;
    }
    if ((st.flags & kPfKthread) != 0) {
        errno = ENOTSUP;
        return false;
    }
    return true;
}

}  // namespace

bool WaitPidfd(int pidfd, std::int64_t timeoutMs)
{
    const std::int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        pollfd p{pidfd, POLLIN, 0};
        const std::int64_t left = deadline - NowMs();
        const int r = ::poll(&p, 1, static_cast<int>(left < 0 ? 0 : left));
        if (r > 0)
            return true;
        if (r == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR)
            return false;
    }
}

CLinuxProcessControl::CLinuxProcessControl(std::string procRoot, CWindowServices& windows)
    : m_procRoot(std::move(procRoot)), m_windows(windows)
{}

int CLinuxProcessControl::OpenProcess(const ProcessKey& process, ProcStat* stat)
{
    if (process.pid == kNoProcess || process.pid == 0 || process.pid > 0x7FFFFFFFu) {
        errno = ESRCH;
        return -1;
    }
    const pid_t pid = static_cast<pid_t>(process.pid);
    UniqueFd fd(PidfdOpen(pid));
    if (!fd)
        return -1;
    // The pidfd pins whatever process had the id when it was opened. If the stat read now shows
    // the key's start time, that process is alive and is the key's: a process that had died and
    // whose id was taken again would show the newcomer's start time instead.
    ProcStat st;
    if (!ReadStat(m_procRoot + "/" + std::to_string(pid) + "/stat", st) ||
        st.startTime != process.startTime) {
        errno = ESRCH;
        return -1;
    }
    if (stat != nullptr)
        *stat = st;
    return fd.release();
}

bool CLinuxProcessControl::EndProcess(const ProcessKey& process, bool polite,
                                      std::int32_t waitSeconds)
{
    return polite ? RequestClose(process, waitSeconds) : TerminateAndWait(process, waitSeconds);
}

int CLinuxProcessControl::OpenSignallable(const ProcessKey& process, ProcStat& stat)
{
    UniqueFd processFd(OpenProcess(process, &stat));
    if (!processFd || !CanStillEnd(stat))
        return -1;
    return processFd.release();
}

bool CLinuxProcessControl::TerminateAndWait(const ProcessKey& process, std::int32_t waitSeconds)
{
    ProcStat st;
    const UniqueFd processFd(OpenSignallable(process, st));
    if (!processFd)
        return false;
    const int fd = processFd.get();
    // A refused signal is a failure even without a wait: the caller must not report a process
    // it could not touch as ended.
    if (PidfdSendSignal(fd, SIGKILL) != 0)
        return false;
    if (waitSeconds <= 0)
        return true;
    return WaitPidfd(fd, static_cast<std::int64_t>(waitSeconds) * 1000);
}

bool CLinuxProcessControl::RequestClose(const ProcessKey& process, std::int32_t waitSeconds)
{
    const UniqueFd processFd(OpenProcess(process));
    if (!processFd)
        return false;
    const int fd = processFd.get();
    std::vector<WindowId> windows;
    m_windows.Refresh();
    if (!BuildCloseList(m_windows, process.pid, windows))
        return false;
    const std::uint32_t timeoutMs =
        waitSeconds > 0 ? static_cast<std::uint32_t>(waitSeconds) * 1000u : 0u;
    bool delivered = false;
    for (WindowId w : windows)
        delivered = m_windows.SendCloseRequest(w, timeoutMs) || delivered;
    if (waitSeconds <= 0) {
        // Without a wait the result is all the caller learns: a request that reached no window
        // did nothing.
        if (!delivered)
            errno = EDESTADDRREQ;
        return delivered;
    }
    return WaitPidfd(fd, static_cast<std::int64_t>(waitSeconds) * 1000);
}

bool CLinuxProcessControl::SendProcessSignal(const ProcessKey& process, int signal)
{
    if (!IsOfferedSignal(signal)) {
        errno = EINVAL;
        return false;
    }
    ProcStat st;
    const UniqueFd processFd(OpenSignallable(process, st));
    if (!processFd)
        return false;
    return PidfdSendSignal(processFd.get(), signal) == 0;
}

bool CLinuxProcessControl::AskProcessToExit(const ProcessKey& process,
                                            std::int32_t killAfterSeconds, std::int32_t waitSeconds)
{
    ProcStat st;
    const UniqueFd processFd(OpenSignallable(process, st));
    if (!processFd)
        return false;
    const int fd = processFd.get();
    if (PidfdSendSignal(fd, SIGTERM) != 0)
        return false;
    // A stopped process keeps a SIGTERM pending until it runs again: it is continued so that
    // it can act on it. (A traced one, 't', belongs to its debugger.)
    if (st.state == 'T')
        PidfdSendSignal(fd, SIGCONT);
    if (killAfterSeconds > 0) {
        if (WaitPidfd(fd, static_cast<std::int64_t>(killAfterSeconds) * 1000))
            return true;
        if (errno != ETIMEDOUT)
            return false;
        // The pidfd still pins the process asked to exit: the kill reaches it and no other.
        if (PidfdSendSignal(fd, SIGKILL) != 0)
            return false;
    }
    if (waitSeconds <= 0)
        return true;
    return WaitPidfd(fd, static_cast<std::int64_t>(waitSeconds) * 1000);
}

bool CLinuxProcessControl::WaitForProcessEnd(const ProcessKey& process, std::int32_t waitSeconds)
{
    const UniqueFd processFd(OpenProcess(process));
    if (!processFd)
        return true;
    const int fd = processFd.get();
    return WaitPidfd(fd, waitSeconds > 0 ? static_cast<std::int64_t>(waitSeconds) * 1000 : 0);
}

bool CLinuxProcessControl::SetProcessPriority(const ProcessKey& process,
                                              std::uint32_t priorityClass)
{
    SchedTarget target;
    if (!SchedTargetForClass(priorityClass, target)) {
        errno = EINVAL;
        return false;
    }
    ProcStat st;
    // The pidfd pins the process, so its id names no newcomer while its threads are changed.
    const UniqueFd processFd(OpenProcess(process, &st));
    if (!processFd)
        return false;
    // A zombie takes a new scheduling without complaint, but it will never run again.
    if (HasEnded(st)) {
        errno = EALREADY;
        return false;
    }
    const pid_t pid = static_cast<pid_t>(process.pid);
    // The main thread first: when it refuses, no other thread is touched.
    if (!ApplySched(pid, target))
        return false;
    const std::string taskDir = m_procRoot + "/" + std::to_string(pid) + "/task";
    if (DIR* dir = ::opendir(taskDir.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            char* end = nullptr;
            const long tid = std::strtol(e->d_name, &end, 10);
            if (end == e->d_name || *end != '\0' || tid <= 0 || tid == pid)
                continue;
            // A thread that refuses or has just ended keeps what it had.
            ApplySched(static_cast<pid_t>(tid), target);
        }
        ::closedir(dir);
    }
    return true;
}

std::uint32_t CLinuxProcessControl::ReadPriorityClass(ProcessId pid)
{
    ProcStat st;
    if (!ReadStat(m_procRoot + "/" + std::to_string(pid) + "/stat", st))
        return 0;
    return PriorityClassFromSched({st.policy, st.rtPriority, st.nice});
}

namespace {

CLinuxProcessControl& DefaultControl()
{
    static CLinuxProcessControl control("/proc", GetWindowServices());
    return control;
}

}  // namespace

bool TerminateAndWait(const ProcessKey& process, std::int32_t waitSeconds)
{
    return DefaultControl().TerminateAndWait(process, waitSeconds);
}

bool RequestClose(const ProcessKey& process, std::int32_t waitSeconds)
{
    return DefaultControl().RequestClose(process, waitSeconds);
}

bool WaitForProcessEnd(const ProcessKey& process, std::int32_t waitSeconds)
{
    return DefaultControl().WaitForProcessEnd(process, waitSeconds);
}

bool SetProcessPriority(const ProcessKey& process, std::uint32_t priorityClass)
{
    return DefaultControl().SetProcessPriority(process, priorityClass);
}

bool IsSignalSupported(int number)
{
    return IsOfferedSignal(number);
}

bool SendProcessSignal(const ProcessKey& process, int signal)
{
    return DefaultControl().SendProcessSignal(process, signal);
}

bool SuspendProcess(const ProcessKey& process)
{
    return DefaultControl().SendProcessSignal(process, kSignalStop);
}

bool ResumeProcess(const ProcessKey& process)
{
    return DefaultControl().SendProcessSignal(process, kSignalCont);
}

bool AskProcessToExit(const ProcessKey& process, std::int32_t killAfterSeconds,
                      std::int32_t waitSeconds)
{
    return DefaultControl().AskProcessToExit(process, killAfterSeconds, waitSeconds);
}

std::uint32_t ReadPriorityClass(ProcessId pid)
{
    return DefaultControl().ReadPriorityClass(pid);
}
