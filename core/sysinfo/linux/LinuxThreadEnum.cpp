// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The thread snapshot of /proc/PID/task, and thread acts checked by the key's start time.
#include "sysinfo/linux/LinuxThreadEnum.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "sysinfo/linux/LinuxPriority.h"
#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"
#include "sysinfo/linux/ThreadHolder.h"
#include "sysinfo/WindowServices.h"
#include "util/posix/UniqueFd.h"

namespace {

// A procfs file that reads empty belongs to a process or thread that is gone.
bool ReadNonEmpty(const std::string& path, std::string& buf)
{
    return ReadWholeFile(path, buf) && !buf.empty();
}

// Whether the task folder dir holds the key's thread: its stat shows the key's start time.
// A thread that ended and whose id was handed out again shows the newcomer's start time, or no
// folder at all under the key's process.
bool IsThreadOfKey(const ThreadKey& thread, const std::string& dir, std::string& buf, ProcStat& st)
{
    return ReadNonEmpty(dir + "/stat", buf) && ParseProcStat(buf, st) &&
           st.startTime == thread.startTime;
}

}  // namespace

CLinuxThreadEnum::CLinuxThreadEnum(std::string procRoot)
    : CLinuxThreadEnum(std::move(procRoot), GetWindowServices(), GetThreadHolder())
{}

CLinuxThreadEnum::CLinuxThreadEnum(std::string procRoot, CWindowServices& windows,
                                   CThreadHolder& holder)
    : m_procRoot(std::move(procRoot)), m_windows(windows), m_holder(holder)
{}

ThreadId CLinuxThreadEnum::First(ProcessId pid)
{
    m_snapshot.clear();
    m_cursor = 0;
    const std::string dir = m_procRoot + "/" + std::to_string(pid);
    ProcStat main;
    if (pid == kNoProcess || !ReadNonEmpty(dir + "/stat", m_buffer) ||
        !ParseProcStat(m_buffer, main))
        return kNoThread;
    const std::uint32_t processClass =
        PriorityClassFromSched({main.policy, main.rtPriority, main.nice});
    DIR* d = ::opendir((dir + "/task").c_str());
    if (d == nullptr)
        return kNoThread;
    std::vector<ThreadId> tids;
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] >= '1' && e->d_name[0] <= '9')
            tids.push_back(static_cast<ThreadId>(std::strtoul(e->d_name, nullptr, 10)));
    ::closedir(d);
    for (ThreadId tid : tids) {
        ProcStat st;
        if (!ReadNonEmpty(dir + "/task/" + std::to_string(tid) + "/stat", m_buffer) ||
            !ParseProcStat(m_buffer, st))
            continue;
        ThreadEntry e;
        e.ownerProcessId = pid;
        e.threadId = tid;
        e.basePriority = ThreadBasePriority(processClass, {st.policy, st.rtPriority, st.nice});
        e.startTime = st.startTime;
        m_snapshot.push_back(e);
    }
    return Next();
}

ThreadId CLinuxThreadEnum::Next()
{
    if (m_cursor >= m_snapshot.size()) {
        m_snapshot.clear();
        m_cursor = 0;
        return kNoThread;
    }
    m_current = m_snapshot[m_cursor++];
    return m_current.threadId;
}

bool CLinuxThreadEnum::IsOpenThreadAvailable()
{
    if (!m_available) {
        // A request on a thread that cannot exist: ESRCH when ptrace works here, EPERM or
        // ENOSYS when a sandbox forbids it.
        errno = 0;
        ::ptrace(PTRACE_INTERRUPT, 0x7FFFFFFF, nullptr, nullptr);
        const int error = errno;
        bool yamaForbids = false;
        if (ReadNonEmpty("/proc/sys/kernel/yama/ptrace_scope", m_buffer))
            yamaForbids = std::atoi(m_buffer.c_str()) >= 3;
        m_available = error == ESRCH && !yamaForbids;
    }
    return *m_available;
}

ProcessId CLinuxThreadEnum::OwnerOf(ThreadId tid)
{
    ProcStatus st;
    if (tid == kNoThread ||
        !ReadNonEmpty(m_procRoot + "/" + std::to_string(tid) + "/status", m_buffer) ||
        !ParseProcStatus(m_buffer, st) || st.tgid < 0)
        return kNoProcess;
    return static_cast<ProcessId>(st.tgid);
}

ThreadKey CLinuxThreadEnum::GetThreadKey()
{
    return {m_current.ownerProcessId, m_current.threadId, m_current.startTime};
}

std::string CLinuxThreadEnum::TaskDir(const ThreadKey& thread) const
{
    return m_procRoot + "/" + std::to_string(thread.pid) + "/task/" + std::to_string(thread.tid);
}

bool CLinuxThreadEnum::ReadThreadStat(const ThreadKey& thread, ProcStat& st)
{
    return IsThreadOfKey(thread, TaskDir(thread), m_buffer, st);
}

bool CLinuxThreadEnum::CanOpenThread(const ThreadKey& thread)
{
    if (thread.tid == kNoThread || thread.pid == kNoProcess || !IsOpenThreadAvailable() ||
        thread.pid == static_cast<ProcessId>(::getpid()))
        return false;
    ProcStat stat;
    ProcStatus st;
    const std::string dir = TaskDir(thread);
    if (!ReadThreadStat(thread, stat) || !ReadNonEmpty(dir + "/status", m_buffer) ||
        !ParseProcStatus(m_buffer, st))
        return false;
    if (st.tgid == ::getpid())
        return false;
    // TracerPid names the tracing thread; ours is the holder's thread.
    if (st.tracerPid > 0 &&
        OwnerOf(static_cast<ThreadId>(st.tracerPid)) != static_cast<ProcessId>(::getpid()))
        return false;
    return UniqueFd(::open((dir + "/mem").c_str(), O_RDONLY | O_CLOEXEC)).valid();
}

bool CLinuxThreadEnum::IsThreadSuspended(const ThreadKey& thread)
{
    if (thread.tid == kNoThread)
        return false;
    return m_holder.SuspendCount(static_cast<pid_t>(thread.tid), thread.startTime) > 0;
}

bool CLinuxThreadEnum::IsThreadStoppedByOther(const ThreadKey& thread)
{
    if (thread.tid == kNoThread || IsThreadSuspended(thread))
        return false;
    ProcStat st;
    return ReadThreadStat(thread, st) && st.state == 'T';
}

bool CLinuxThreadEnum::SuspendOrResumeThread(const ThreadKey& thread, bool suspend)
{
    if (thread.tid == kNoThread || thread.pid == kNoProcess ||
        thread.pid == static_cast<ProcessId>(::getpid()) ||
        OwnerOf(thread.tid) == static_cast<ProcessId>(::getpid()))
        return false;
    const auto tid = static_cast<pid_t>(thread.tid);
    if (!suspend)
        return m_holder.Resume(tid, thread.startTime);
    // Runs on the holder's thread while we wait, hence a buffer of its own.
    const std::string dir = TaskDir(thread);
    return m_holder.Suspend(tid, thread.startTime, [thread, dir] {
        std::string buffer;
        ProcStat st;
        return IsThreadOfKey(thread, dir, buffer, st);
    });
}

std::int32_t CLinuxThreadEnum::CountThreadWindows(ThreadId tid)
{
    const ProcessId owner = OwnerOf(tid);
    if (owner == kNoProcess)
        return -1;
    return m_windows.CountThreadWindows(owner, tid);
}

CThreadEnum& GetThreadEnum()
{
    static CLinuxThreadEnum instance;
    return instance;
}
