// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The thread snapshot on Windows: Toolhelp thread entries, OpenThread, SuspendThread/ResumeThread.
#pragma once

#include <windows.h>

#include "sysinfo/ThreadEnum.h"
#include "util/windows/UniqueHandle.h"

class CWindowServices;

// The Toolhelp thread snapshot (Thread32First/Next; the snapshot holds every process's threads,
// so those of other processes are skipped). Each entry carries the thread's creation time
// (GetThreadTimes), its identity for the thread operations, which open the thread by key
// (OpenThread, looked up in kernel32.dll once) and act only when it is the key's thread.
class CToolhelpThreadEnum final : public CThreadEnum {
public:
    explicit CToolhelpThreadEnum(CWindowServices& windows);

    bool IsOpenThreadAvailable() override;
    std::int32_t GetDeltaPriority() override { return m_entry.deltaPriority; }
    std::int32_t GetBasePriority() override { return m_entry.basePriority; }
    ThreadId Next() override;
    ThreadId First(ProcessId pid) override;
    ThreadKey GetThreadKey() override
    {
        return {m_entry.ownerProcessId, m_entry.threadId, m_entry.startTime};
    }
    bool CanOpenThread(const ThreadKey& thread) override;
    // Suspends the thread once and resumes it again: suspended when the previous count was not
    // zero (or the probe failed).
    bool IsThreadSuspended(const ThreadKey& thread) override;
    bool SuspendOrResumeThread(const ThreadKey& thread, bool suspend) override;
    std::int32_t CountThreadWindows(ThreadId tid) override;

private:
    ThreadId Seek(bool first);
    UniqueHandle Open(const ThreadKey& thread);

    CWindowServices& m_windows;
    UniqueHandle m_snapshot;
    ThreadEntry m_entry;
};
