// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The thread snapshot on procfs, and per-thread suspension through ptrace.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sysinfo/ThreadEnum.h"

class CThreadHolder;
class CWindowServices;
struct ProcStat;

// The thread snapshot on procfs, and per-thread suspension through ptrace.
//
// First(pid) reads /proc/PID/task once: every thread's id and base priority (the process's
// priority class from the main thread, the thread's own nice value and policy, through the
// table of LinuxPriority.h). The delta priority is always 0.
//
// Thread operations, each on the thread of the key only: /proc/PID/task/TID must exist and its
// stat show the key's start time (field 22), else the answer is false:
// - CanOpenThread: whether we may ptrace-attach the thread (opening its mem file asks the
//   kernel the same question, with no side effect) and no other tracer holds it; false for the
//   threads of our own process;
// - IsThreadSuspended: the thread is held by us;
// - IsThreadStoppedByOther: not held by us and stopped by a signal (state T);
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
    ThreadKey GetThreadKey() override;
    bool CanOpenThread(const ThreadKey& thread) override;
    bool IsThreadSuspended(const ThreadKey& thread) override;
    bool IsThreadStoppedByOther(const ThreadKey& thread) override;
    bool SuspendOrResumeThread(const ThreadKey& thread, bool suspend) override;
    std::int32_t CountThreadWindows(ThreadId tid) override;

private:
    // The process (Tgid) of a thread; kNoProcess when it is gone.
    ProcessId OwnerOf(ThreadId tid);
    // The task folder of the key's thread.
    std::string TaskDir(const ThreadKey& thread) const;
    // Reads the stat of the key's thread; false when that thread is gone (the id may name
    // another thread now).
    bool ReadThreadStat(const ThreadKey& thread, ProcStat& st);

    std::string m_procRoot;
    CWindowServices& m_windows;
    CThreadHolder& m_holder;
    std::vector<ThreadEntry> m_snapshot;
    std::size_t m_cursor = 0;
    ThreadEntry m_current;
    std::optional<bool> m_available;
    std::string m_buffer;
};
