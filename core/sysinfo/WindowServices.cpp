// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Process questions answered through the window services: windows, main window, hung, closing.
#include "sysinfo/WindowServices.h"

// Answers questions about a process by filtering the window services' top-level windows by process
// id. The hung test rests on the main window, while the closing test rests on the close list,
// which also takes in windows below the top level. No result is kept, so each call asks the
// services again.
CWindowServices::~CWindowServices() = default;

bool HasTopLevelWindow(CWindowServices& windows, ProcessId pid)
{
    std::vector<WindowId> top;
    if (!windows.TopLevelWindows(top))
        return false;
    for (WindowId w : top)
        if (windows.WindowProcessId(w) == pid)
            return true;
    return false;
}

bool CanRequestClose(CWindowServices& windows, ProcessId pid)
{
    std::vector<WindowId> list;
    if (!BuildCloseList(windows, pid, list))
        return false;
    for (WindowId w : list)
        if (windows.TakesCloseRequest(w))
            return true;
    return false;
}

WindowId FindMainWindow(CWindowServices& windows, ProcessId pid)
{
    std::vector<WindowId> top;
    if (!windows.TopLevelWindows(top))
        return kNoWindow;
    // An owned window, such as a dialog, is passed over even when it comes first in the order.
    for (WindowId w : top)
        if (windows.WindowProcessId(w) == pid && !windows.HasOwner(w))
            return w;
    return kNoWindow;
}

HungState GetHungState(CWindowServices& windows, ProcessId pid)
{
    const WindowId main = FindMainWindow(windows, pid);
    // The id comes from a snapshot, so the window may have gone since.
    if (main == kNoWindow || !windows.IsWindow(main))
        return HungState::NotDefined;
    const std::optional<bool> hung = windows.IsHungWindow(main);
    // Tests whether there is an answer at all; an answer of false goes on and gives Running.
    if (!hung)
        return HungState::NotDefined;
    return *hung ? HungState::NotResponding : HungState::Running;
}

bool BuildCloseList(CWindowServices& windows, ProcessId pid, std::vector<WindowId>& out)
{
    out.clear();
    std::vector<WindowId> top;
    if (!windows.TopLevelWindows(top))
        return false;
    for (WindowId w : top) {
        // Skips the window's descendants as well, even those that belong to the process.
        if (windows.WindowProcessId(w) != pid)
            continue;
        out.push_back(w);
        for (WindowId d : windows.DescendantWindows(w))
            if (windows.WindowProcessId(d) == pid)
                out.push_back(d);
    }
    // True with an empty list when the process has no windows; false is kept for a failed walk.
    return true;
}
