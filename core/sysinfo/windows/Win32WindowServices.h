// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The windows of processes on Win32: EnumWindows, owners, IsHungAppWindow, the close command.
#pragma once

#include "sysinfo/WindowServices.h"

// The window services on Win32. Every query asks the system at once (the window manager keeps
// the list; there is no snapshot to take), so Refresh has nothing to do and the services may be
// used from any thread.
//
// Not responding: IsHungAppWindow of the window (NT family) or IsHungThread of its thread
// (Windows 95 family), each looked up in user32.dll at run time; unknown without it. A close
// request is the system command SC_CLOSE, sent with SendMessageTimeoutW and abort-if-hung.
class CWin32WindowServices final : public CWindowServices {
public:
    void Refresh() override {}
    bool TopLevelWindows(std::vector<WindowId>& out) override;
    ProcessId WindowProcessId(WindowId window) override;
    bool HasOwner(WindowId window) override;
    std::vector<WindowId> DescendantWindows(WindowId window) override;
    bool IsWindow(WindowId window) override;
    std::optional<bool> IsHungWindow(WindowId window) override;
    bool SendCloseRequest(WindowId window, std::uint32_t timeoutMs) override;
    std::int32_t CountThreadWindows(ProcessId pid, ProcessId tid) override;
};
