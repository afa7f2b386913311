// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Ending processes and setting their priority class on Win32, each through a handle checked by key.
#include "sysinfo/ProcessControl.h"

#include <windows.h>

#include <cerrno>
#include <vector>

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

bool RequestClose(const ProcessKey& process, std::int32_t waitSeconds)
{
    // The open handle keeps the id from being given to another process meanwhile, so the
    // windows found by the id are this process's.
    const UniqueHandle handle = OpenProcessChecked(process, 0);
    if (!handle)
        return false;
    CWindowServices& windows = GetWindowServices();
    std::vector<WindowId> list;
    windows.Refresh();
    if (!BuildCloseList(windows, process.pid, list))
        return FailWithLastError();
    // Each window gets the whole time-out for itself.
    bool delivered = false;
    for (WindowId w : list)
        delivered = windows.SendCloseRequest(w, WaitMs(waitSeconds)) || delivered;
    if (waitSeconds <= 0) {
        // Without a wait the result is all the caller learns: a request that reached no window
        // did nothing.
        if (!delivered)
            errno = EDESTADDRREQ;
        return delivered;
    }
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
