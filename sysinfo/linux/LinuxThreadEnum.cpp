// Kestrum - process viewer and task manager.
#include "sysinfo/linux/LinuxThreadEnum.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "sysinfo/WindowServices.h"
#include "sysinfo/linux/LinuxPriority.h"
#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"
#include "sysinfo/linux/ThreadHolder.h"

namespace {

// A procfs file that reads empty belongs to a process or thread that is gone.
bool ReadNonEmpty(const std::string& path, std::string& buf)
{
    return ReadWholeFile(path, buf) && !buf.empty();
}

}  // namespace

CLinuxThreadEnum::CLinuxThreadEnum(std::string procRoot)
    : CLinuxThreadEnum(std::move(procRoot), GetWindowServices(), GetThreadHolder())
{
}

CLinuxThreadEnum::CLinuxThreadEnum(std::string procRoot, CWindowServices& windows,
                                   CThreadHolder& holder)
    : m_procRoot(std::move(procRoot)), m_windows(windows), m_holder(holder)
{
}

// Takes the snapshot in one go and lets Next position the walk on its first thread. The result is
// kNoThread when the process is gone or its task directory cannot be opened.
ThreadId CLinuxThreadEnum::First(ProcessId pid)
{
    m_snapshot.clear();
    m_cursor = 0;
    const std::string dir = m_procRoot + "/" + std::to_string(pid);
    ProcStat main;
    if (pid == kNoProcess || !ReadNonEmpty(dir + "/stat", m_buffer) || !ParseProcStat(m_buffer, main))
        return kNoThread;
    // The main thread's scheduling values set the class for the whole process; each thread's own
    // values then place it within that class.
    const std::uint32_t processClass =
        PriorityClassFromSched({main.policy, main.rtPriority, main.nice});
    DIR* d = ::opendir((dir + "/task").c_str());
    if (d == nullptr)
        return kNoThread;
    std::vector<ThreadId> tids;
    // Thread ids start with a digit from 1 to 9, which leaves out "." and "..".
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] >= '1' && e->d_name[0] <= '9')
            tids.push_back(static_cast<ThreadId>(std::strtoul(e->d_name, nullptr, 10)));
    ::closedir(d);
    for (ThreadId tid : tids) {
        ProcStat st;
        // A thread can exit after the directory was read; it is skipped and the rest are still
        // listed.
        if (!ReadNonEmpty(dir + "/task/" + std::to_string(tid) + "/stat", m_buffer) ||
            !ParseProcStat(m_buffer, st))
            continue;
        ThreadEntry e;
        e.ownerProcessId = pid;
        e.threadId = tid;
        e.basePriority = ThreadBasePriority(processClass, {st.policy, st.rtPriority, st.nice});
        m_snapshot.push_back(e);
    }
    return Next();
}

ThreadId CLinuxThreadEnum::Next()
{
    // At the end the snapshot is dropped but m_current keeps the last thread, so the getters mean
    // something only while the result is not kNoThread.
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
        // Saved at once, because reading the Yama file below can change errno.
        const int error = errno;
        bool yamaForbids = false;
        // Scope 3 forbids attaching altogether. Without Yama the file is missing and forbids
        // nothing. The path ignores m_procRoot because ptrace acts on the running kernel.
        if (ReadNonEmpty("/proc/sys/kernel/yama/ptrace_scope", m_buffer))
            yamaForbids = std::atoi(m_buffer.c_str()) >= 3;
        m_available = error == ESRCH && !yamaForbids;
    }
    // The answer is worked out once and kept for the life of the object.
    return *m_available;
}

ProcessId CLinuxThreadEnum::OwnerOf(ThreadId tid)
{
    ProcStatus st;
    // procfs opens /proc/TID for any thread, even though its listing shows only processes, so the
    // owner can be found from the thread id alone.
    if (tid == kNoThread || !ReadNonEmpty(m_procRoot + "/" + std::to_string(tid) + "/status", m_buffer) ||
        !ParseProcStatus(m_buffer, st) || st.tgid < 0)
        return kNoProcess;
    return static_cast<ProcessId>(st.tgid);
}

bool CLinuxThreadEnum::CanOpenThread(ThreadId tid)
{
    if (tid == kNoThread || !IsOpenThreadAvailable())
        return false;
    ProcStatus st;
    const std::string dir = m_procRoot + "/" + std::to_string(tid);
    if (!ReadNonEmpty(dir + "/status", m_buffer) || !ParseProcStatus(m_buffer, st))
        return false;
    // ptrace cannot attach to a thread of the caller's own process.
    if (st.tgid == ::getpid())
        return false;
    // TracerPid names the tracing thread; ours is the holder's thread.
    if (st.tracerPid > 0 && OwnerOf(static_cast<ThreadId>(st.tracerPid)) !=
                                static_cast<ProcessId>(::getpid()))
        return false;
    const int fd = ::open((dir + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool CLinuxThreadEnum::IsThreadSuspended(ThreadId tid)
{
    if (tid == kNoThread)
        return false;
    // The holder is asked first because a thread it stopped shows state 't', which the test for
    // 'T' below would miss.
    if (m_holder.SuspendCount(static_cast<pid_t>(tid)) > 0)
        return true;
    ProcStat st;
    return ReadNonEmpty(m_procRoot + "/" + std::to_string(tid) + "/stat", m_buffer) &&
           ParseProcStat(m_buffer, st) && st.state == 'T';
}

bool CLinuxThreadEnum::SuspendOrResumeThread(ThreadId tid, bool suspend)
{
    // A thread that is gone has the owner kNoProcess and passes this test; the holder then decides
    // the result.
    if (tid == kNoThread || OwnerOf(tid) == static_cast<ProcessId>(::getpid()))
        return false;
    return suspend ? m_holder.Suspend(static_cast<pid_t>(tid))
                   : m_holder.Resume(static_cast<pid_t>(tid));
}

std::int32_t CLinuxThreadEnum::CountThreadWindows(ThreadId tid)
{
    // The window services need the process as well as the thread, so a thread whose owner cannot
    // be found ends here with -1.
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
