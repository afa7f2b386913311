// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Toolhelp thread walk, thread suspension through checked handles, and the accessor.
#include "sysinfo/windows/ToolhelpThreadEnum.h"

#include <tlhelp32.h>

#include <cerrno>

#include "sysinfo/WindowServices.h"
#include "sysinfo/windows/WinHandles.h"

namespace {

// SuspendThread and ResumeThread return the previous suspend count, or this value on failure, so a
// result of 0 is a success.
constexpr DWORD kSuspendFailed = static_cast<DWORD>(-1);

// Whether the system offers OpenThread; looked up once for the run.
bool HaveOpenThread()
{
    static const bool available = [] {
        using OpenThreadFn = HANDLE(WINAPI*)(DWORD, BOOL, DWORD);
        return LookUpFunction<OpenThreadFn>(::GetModuleHandleW(L"kernel32.dll"), "OpenThread") !=
               nullptr;
    }();
    return available;
}

}  // namespace

CToolhelpThreadEnum::CToolhelpThreadEnum(CWindowServices& windows) : m_windows(windows) {}

bool CToolhelpThreadEnum::IsOpenThreadAvailable()
{
    return HaveOpenThread();
}

ThreadId CToolhelpThreadEnum::First(ProcessId pid)
{
    // The system ignores the pid for a thread snapshot; the owner stored below does the filtering
    // in Seek.
    m_snapshot.Reset(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, pid));
    if (!m_snapshot)
        return kNoThread;
    m_entry = ThreadEntry{};
    m_entry.ownerProcessId = pid;
    return Seek(true);
}

ThreadId CToolhelpThreadEnum::Next()
{
    return Seek(false);
}

// Moves to the next thread of the stored owner and fills the entry. First must have set that owner
// and the snapshot.
ThreadId CToolhelpThreadEnum::Seek(bool first)
{
    if (!m_snapshot)
        return kNoThread;
    THREADENTRY32 e{};
    e.dwSize = sizeof e;
    // The flag selects only the opening call; after a skipped thread, both kinds of walk go on
    // with Thread32Next.
    for (BOOL ok = first ? ::Thread32First(m_snapshot.Get(), &e)
                         : ::Thread32Next(m_snapshot.Get(), &e);
         ok; ok = ::Thread32Next(m_snapshot.Get(), &e)) {
        if (e.th32OwnerProcessID != m_entry.ownerProcessId)
            continue;
        m_entry.threadId = e.th32ThreadID;
        m_entry.basePriority = e.tpBasePri;
        m_entry.deltaPriority = e.tpDeltaPri;
        m_entry.startTime = ReadThreadStartTime(e.th32ThreadID);
        // A thread whose id is 0 ends the walk, as 0 is the end mark.
        if (e.th32ThreadID == kNoThread)
            m_snapshot.Reset();
        return e.th32ThreadID;
    }
    // With the snapshot dropped, further Next calls return kNoThread until First runs again; the
    // entry keeps the last thread found.
    m_snapshot.Reset();
    return kNoThread;
}

UniqueHandle CToolhelpThreadEnum::Open(const ThreadKey& thread)
{
    if (!HaveOpenThread()) {
        errno = ENOTSUP;
        return {};
    }
    return OpenThreadChecked(thread, THREAD_SUSPEND_RESUME);
}

bool CToolhelpThreadEnum::CanOpenThread(const ThreadKey& thread)
{
    return static_cast<bool>(Open(thread));
}

bool CToolhelpThreadEnum::IsThreadSuspended(const ThreadKey& thread)
{
    const UniqueHandle handle = Open(thread);
    if (!handle)
        return false;
    const DWORD previous = ::SuspendThread(handle.Get());
    // Undoes the probe's own suspension. With a count of 2, SuspendThread returns 2 and leaves 3,
    // and this brings it back to 2. It runs only after a successful suspend, since otherwise it
    // would take away someone else's.
    if (previous != kSuspendFailed)
        ::ResumeThread(handle.Get());
    return previous != 0;
}

bool CToolhelpThreadEnum::SuspendOrResumeThread(const ThreadKey& thread, bool suspend)
{
    const UniqueHandle handle = Open(thread);
    if (!handle)
        return false;
    // Each call moves the suspend count by one, so a thread suspended twice needs two resumes
    // before it runs.
    const DWORD result = suspend ? ::SuspendThread(handle.Get()) : ::ResumeThread(handle.Get());
    if (result == kSuspendFailed) {
        errno = EPERM;
        return false;
    }
    return true;
}

// The owner comes from the current walk, so tid should belong to the process last given to First.
std::int32_t CToolhelpThreadEnum::CountThreadWindows(ThreadId tid)
{
    return m_windows.CountThreadWindows(m_entry.ownerProcessId, tid);
}

CThreadEnum& GetThreadEnum()
{
    // All callers share this instance and its single walk: a new First replaces the snapshot and
    // entry of a walk still under way.
    static CToolhelpThreadEnum instance(GetWindowServices());
    return instance;
}
