// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Ending, suspending and resuming processes and setting their priority class on Win32, each
// through a handle checked by key.
#include "sysinfo/ProcessControl.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cerrno>
#include <unordered_set>
#include <vector>

#include "sysinfo/ProcessSignals.h"
#include "sysinfo/WindowServices.h"
#include "sysinfo/windows/WinHandles.h"
#include "util/windows/WinText.h"

namespace {

DWORD WaitMs(std::int32_t waitSeconds)
{
    return waitSeconds > 0 ? static_cast<DWORD>(waitSeconds) * 1000u : 0u;
}

// Waits on a process handle; true when the process ended, else errno ETIMEDOUT.
bool WaitForEnd(HANDLE process, std::int32_t waitSeconds)
{
    if (::WaitForSingleObject(process, WaitMs(waitSeconds)) == WAIT_OBJECT_0)
        return true;
    errno = ETIMEDOUT;
    return false;
}

}  // namespace

bool TerminateAndWait(const ProcessKey& process, std::int32_t waitSeconds)
{
    const UniqueHandle handle = OpenProcessChecked(process, PROCESS_TERMINATE);
    if (!handle)
        return false;
    // A refused termination is a failure even without a wait: the caller must not report a
    // process it could not touch as ended.
    if (!::TerminateProcess(handle.Get(), 0))
        return FailWithLastError();
    if (waitSeconds <= 0)
        return true;
    return WaitForEnd(handle.Get(), waitSeconds);
}

namespace {

// Sends the close request to each of the windows of the process the handle pins (the open
// handle keeps the id from being given to another process meanwhile, so the windows found by
// the id are this process's). Each window gets the whole time-out for itself. True when at
// least one window took the request; else errno EDESTADDRREQ (or the system's error).
bool SendCloseRequests(ProcessId pid, std::int32_t waitSeconds)
{
    CWindowServices& windows = GetWindowServices();
    std::vector<WindowId> list;
    windows.Refresh();
    if (!BuildCloseList(windows, pid, list))
        return FailWithLastError();
    bool delivered = false;
    for (WindowId w : list)
        delivered = windows.SendCloseRequest(w, WaitMs(waitSeconds)) || delivered;
    if (!delivered)
        errno = EDESTADDRREQ;
    return delivered;
}

constexpr DWORD kThreadCallFailed = static_cast<DWORD>(-1);
// A process can start threads while its threads are being suspended: the walk is repeated
// until a pass finds no thread it has not seen, at most this many times.
constexpr int kSuspendPasses = 4;

// Suspends (or resumes) each thread of the pinned process once. A resume only undoes a suspend:
// ResumeThread lowers a thread's count by one and leaves a running thread's zero as it is, so a
// thread suspended twice (by another tool, or through the threads bar) stays suspended. Each
// thread is checked to belong to the process after it is opened, since a thread id in the
// snapshot may have ended and been given to another process's thread since. True when at least
// one thread was reached and none refused; a refused suspend resumes what it had suspended.
bool SuspendOrResumeThreads(ProcessId pid, bool suspend)
{
    std::unordered_set<DWORD> seen;
    // The threads this call suspended, to resume them again when another thread refuses: a
    // suspend that failed leaves the process as it was.
    std::vector<UniqueHandle> suspended;
    DWORD refusal = ERROR_SUCCESS;
    for (int pass = 0; pass < kSuspendPasses && refusal == ERROR_SUCCESS; ++pass) {
        const UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
        if (!snapshot) {
            refusal = ::GetLastError();
            break;
        }
        THREADENTRY32 e{};
        e.dwSize = sizeof e;
        bool found = false;
        for (BOOL ok = ::Thread32First(snapshot.Get(), &e); ok && refusal == ERROR_SUCCESS;
             ok = ::Thread32Next(snapshot.Get(), &e)) {
            if (e.th32OwnerProcessID != pid || !seen.insert(e.th32ThreadID).second)
                continue;
            found = true;
            UniqueHandle thread(::OpenThread(
                THREAD_SUSPEND_RESUME | THREAD_QUERY_LIMITED_INFORMATION, FALSE, e.th32ThreadID));
            if (!thread) {
                // A thread that ended meanwhile is no refusal.
                if (::GetLastError() == ERROR_ACCESS_DENIED)
                    refusal = ERROR_ACCESS_DENIED;
                continue;
            }
            if (::GetProcessIdOfThread(thread.Get()) != pid)
                continue;
            const DWORD result =
                suspend ? ::SuspendThread(thread.Get()) : ::ResumeThread(thread.Get());
            if (result == kThreadCallFailed)
                refusal = ::GetLastError();
            else if (suspend)
                suspended.push_back(std::move(thread));
        }
        // A resume need not look again: a thread started since runs.
        if (!found || !suspend)
            break;
    }
    if (refusal != ERROR_SUCCESS) {
        for (const UniqueHandle& thread : suspended)
            ::ResumeThread(thread.Get());
        ::SetLastError(refusal);
        return FailWithLastError();
    }
    if (seen.empty()) {
        errno = ESRCH;
        return false;
    }
    return true;
}

}  // namespace

bool RequestClose(const ProcessKey& process, std::int32_t waitSeconds)
{
    const UniqueHandle handle = OpenProcessChecked(process, 0);
    if (!handle)
        return false;
    const bool delivered = SendCloseRequests(process.pid, waitSeconds);
    // Without a wait the result is all the caller learns: a request that reached no window
    // did nothing.
    if (waitSeconds <= 0 || (!delivered && errno != EDESTADDRREQ))
        return delivered;
    // A process may end by itself without any request taken.
    return WaitForEnd(handle.Get(), waitSeconds);
}

bool IsSignalSupported(int number)
{
    return number == kSignalTerm || number == kSignalStop || number == kSignalCont ||
           number == kSignalKill;
}

bool SendProcessSignal(const ProcessKey& process, int signal)
{
    switch (signal) {
    case kSignalKill: return TerminateAndWait(process, 0);
    case kSignalTerm: return RequestClose(process, 0);
    case kSignalStop: return SuspendProcess(process);
    case kSignalCont: return ResumeProcess(process);
    case kSignalHup:
    case kSignalInt:
    case kSignalQuit:
    case kSignalUsr1:
    case kSignalUsr2:
        // Windows has no such signals; the console's Ctrl+C and Ctrl+Break events reach only
        // the processes of the sender's own console.
        errno = ENOTSUP;
        return false;
    default: errno = EINVAL; return false;
    }
}

bool SuspendProcess(const ProcessKey& process)
{
    // The handle pins the id while the threads are walked.
    const UniqueHandle handle = OpenProcessChecked(process, 0);
    if (!handle)
        return false;
    if (process.pid == ::GetCurrentProcessId()) {
        // Suspending our own threads would stop the one doing it halfway through.
        errno = EPERM;
        return false;
    }
    return SuspendOrResumeThreads(process.pid, true);
}

bool ResumeProcess(const ProcessKey& process)
{
    const UniqueHandle handle = OpenProcessChecked(process, 0);
    if (!handle)
        return false;
    return SuspendOrResumeThreads(process.pid, false);
}

bool AskProcessToExit(const ProcessKey& process, std::int32_t killAfterSeconds,
                      std::int32_t waitSeconds)
{
    const UniqueHandle handle = OpenProcessChecked(process, PROCESS_TERMINATE);
    if (!handle)
        return false;
    const bool delivered = SendCloseRequests(process.pid, 0);
    if (killAfterSeconds > 0) {
        // Without a window to ask, the process is still given the time the user picked: it may
        // end by itself.
        if (::WaitForSingleObject(handle.Get(), WaitMs(killAfterSeconds)) == WAIT_OBJECT_0)
            return true;
        // The handle still pins the process asked to exit: the kill reaches it and no other.
        if (!::TerminateProcess(handle.Get(), 0))
            return FailWithLastError();
    } else if (!delivered) {
        return false;
    }
    if (waitSeconds <= 0)
        return true;
    return WaitForEnd(handle.Get(), waitSeconds);
}

bool WaitForProcessEnd(const ProcessKey& process, std::int32_t waitSeconds)
{
    const UniqueHandle handle = OpenProcessChecked(process, 0);
    if (!handle)
        return true;
    return WaitForEnd(handle.Get(), waitSeconds);
}

bool SetProcessPriority(const ProcessKey& process, std::uint32_t priorityClass)
{
    switch (priorityClass) {
    case kIdlePriorityClass:
    case kBelowNormalPriorityClass:
    case kNormalPriorityClass:
    case kAboveNormalPriorityClass:
    case kHighPriorityClass:
    case kRealtimePriorityClass: break;
    default: errno = EINVAL; return false;
    }
    const UniqueHandle handle = OpenProcessChecked(process, PROCESS_SET_INFORMATION);
    if (!handle)
        return false;
    if (!::SetPriorityClass(handle.Get(), priorityClass))
        return FailWithLastError();
    return true;
}

std::uint32_t ReadPriorityClass(ProcessId pid)
{
    const UniqueHandle handle(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
    return handle ? ::GetPriorityClass(handle.Get()) : 0;
}
