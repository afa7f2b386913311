// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Top-level and child windows, their processes, the hung tests and SC_CLOSE through user32.
#include "sysinfo/windows/Win32WindowServices.h"

#include <windows.h>

#include "sysinfo/OsVersion.h"
#include "util/windows/UniqueHandle.h"

namespace {

HWND ToHwnd(WindowId window)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

WindowId ToWindowId(HWND window)
{
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(window));
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM context)
{
    reinterpret_cast<std::vector<WindowId>*>(context)->push_back(ToWindowId(window));
    return TRUE;
}

BOOL CALLBACK CountWindow(HWND, LPARAM context)
{
    ++*reinterpret_cast<std::int32_t*>(context);
    return TRUE;
}

HMODULE User32()
{
    return ::GetModuleHandleW(L"user32.dll");
}

}  // namespace

bool CWin32WindowServices::TopLevelWindows(std::vector<WindowId>& out)
{
    out.clear();
    return ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&out)) != FALSE;
}

ProcessId CWin32WindowServices::WindowProcessId(WindowId window)
{
    DWORD pid = 0;
    if (::GetWindowThreadProcessId(ToHwnd(window), &pid) == 0)
        return kNoProcess;
    return pid;
}

bool CWin32WindowServices::HasOwner(WindowId window)
{
    // GetParent gives the owner of a top-level window and the parent of a child window.
    return ::GetParent(ToHwnd(window)) != nullptr;
}

std::vector<WindowId> CWin32WindowServices::DescendantWindows(WindowId window)
{
    std::vector<WindowId> out;
    ::EnumChildWindows(ToHwnd(window), CollectWindow, reinterpret_cast<LPARAM>(&out));
    return out;
}

bool CWin32WindowServices::IsWindow(WindowId window)
{
    return window != kNoWindow && ::IsWindow(ToHwnd(window)) != FALSE;
}

std::optional<bool> CWin32WindowServices::IsHungWindow(WindowId window)
{
    if (IsWin9xFamily()) {
        using IsHungThreadFn = BOOL(WINAPI*)(DWORD);
        const auto isHungThread = LookUpFunction<IsHungThreadFn>(User32(), "IsHungThread");
        if (isHungThread == nullptr)
            return std::nullopt;
        return isHungThread(::GetWindowThreadProcessId(ToHwnd(window), nullptr)) != FALSE;
    }
    using IsHungAppWindowFn = BOOL(WINAPI*)(HWND);
    const auto isHungAppWindow = LookUpFunction<IsHungAppWindowFn>(User32(), "IsHungAppWindow");
    if (isHungAppWindow == nullptr)
        return std::nullopt;
    return isHungAppWindow(ToHwnd(window)) != FALSE;
}

bool CWin32WindowServices::SendCloseRequest(WindowId window, std::uint32_t timeoutMs)
{
    DWORD_PTR result = 0;
    ::SetLastError(ERROR_SUCCESS);
    if (::SendMessageTimeoutW(ToHwnd(window), WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG,
                              timeoutMs, &result) != 0)
        return true;
    // A window that did not answer within the time-out has the command in its queue all the
    // same: it was delivered, only not yet handled.
    return ::GetLastError() == ERROR_TIMEOUT;
}

std::int32_t CWin32WindowServices::CountThreadWindows(ProcessId pid, ProcessId tid)
{
    (void)pid;
    std::int32_t count = 0;
    // Windows reports failure for a thread without top-level windows, Wine success with none:
    // either way the thread has none.
    if (!::EnumThreadWindows(tid, CountWindow, reinterpret_cast<LPARAM>(&count)) || count == 0)
        return -1;
    return count;
}

CWindowServices& GetWindowServices()
{
    static CWin32WindowServices services;
    return services;
}
