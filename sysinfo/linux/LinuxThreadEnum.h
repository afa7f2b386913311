// Kestrum - process viewer and task manager.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sysinfo/ThreadEnum.h"

class CThreadHolder;
class CWindowServices;

// The thread snapshot on procfs, and per-thread suspension through ptrace.
//
// First(pid) reads /proc/PID/task once: every thread's id and base priority (the process's
// priority class from the main thread, the thread's own nice value and policy, through the
// table of LinuxPriority.h). The delta priority is always 0.
//
// Thread operations:
// - CanOpenThread: whether we may ptrace-attach the thread (opening /proc/TID/mem asks the
//   kernel the same question, with no side effect) and no other tracer holds it; false for the
//   threads of our own process;
// - IsThreadSuspended: the thread is held by us, or stopped by a signal (state T);
// - SuspendOrResumeThread: through the holder (ThreadHolder.h), with a suspend count per thread;
//   resuming a thread we do not hold fails;
// - CountThreadWindows: from the window services; -1 for a thread without windows.
class CLinuxThreadEnum final : public CThreadEnum {
public:
    explicit CLinuxThreadEnum(std::string procRoot = "/proc");
    CLinuxThreadEnum(std::string procRoot, CWindowServices& windows, CThreadHolder& holder);

    bool IsOpenThreadAvailable() override;
    std::int32_t GetDeltaPriority() override { return m_current.deltaPriority; }
    std::int32_t GetBasePriority() override { return m_current.basePriority; }
    ThreadId Next() override;
    ThreadId First(ProcessId pid) override;
    bool CanOpenThread(ThreadId tid) override;
    bool IsThreadSuspended(ThreadId tid) override;
    bool SuspendOrResumeThread(ThreadId tid, bool suspend) override;
    std::int32_t CountThreadWindows(ThreadId tid) override;

private:
    // The process (Tgid) of a thread; kNoProcess when it is gone.
    ProcessId OwnerOf(ThreadId tid);

    std::string m_procRoot;
    CWindowServices& m_windows;
    CThreadHolder& m_holder;
    std::vector<ThreadEntry> m_snapshot;
    std::size_t m_cursor = 0;
    ThreadEntry m_current;
    std::optional<bool> m_available;
    std::string m_buffer;
};
