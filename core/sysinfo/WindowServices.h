// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// What the process layer needs of other processes' windows, and helpers built on it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sysinfo/ProcessEnum.h"

// A window of the desktop's window system (an X11 window id, a Win32 window handle).
using WindowId = std::uint64_t;
inline constexpr WindowId kNoWindow = 0;

// The icon a window gives itself: width x height pixels, row by row, each 0xAARRGGBB
// (not premultiplied). Empty when the window has none.
struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
    bool Empty() const { return width == 0 || height == 0; }
};

// What the process layer needs to know of the windows of other processes. One implementation
// per window system; without one, there are no windows anywhere.
//
// Call order: Refresh() takes a snapshot of the top-level windows (once per process snapshot);
// the queries answer from the latest snapshot. Implementations must never block for long and
// must answer "no windows" when the window system is gone. They may be called from more than
// one thread (a close request runs on a worker thread), so they guard their snapshot.
class CWindowServices {
public:
    virtual ~CWindowServices();

    virtual void Refresh() = 0;
    // The top-level windows in the system's order; false when the walk failed.
    virtual bool TopLevelWindows(std::vector<WindowId>& out) = 0;
    virtual ProcessId WindowProcessId(WindowId window) = 0;
    // Whether the window has a parent or an owner (a dialog of another window).
    virtual bool HasOwner(WindowId window) = 0;
    // The windows below a top-level window, in the order a close request visits them.
    virtual std::vector<WindowId> DescendantWindows(WindowId window) = 0;
    virtual bool IsWindow(WindowId window) = 0;
    // Whether the window's client does not answer; empty when the system cannot tell.
    virtual std::optional<bool> IsHungWindow(WindowId window) = 0;
    // Whether the window can be asked to close (on X11: it takes WM_DELETE_WINDOW).
    virtual bool TakesCloseRequest(WindowId window) { return IsWindow(window); }
    // Asks the window to close (never forces); waits for the delivery at most timeoutMs. True
    // when the request was delivered; false when the window cannot take one or it could not be
    // sent.
    virtual bool SendCloseRequest(WindowId window, std::uint32_t timeoutMs) = 0;

    // The number of top-level windows that belong to thread tid of process pid; -1 when the
    // thread has none (or the system cannot tell which thread owns a window).
    virtual std::int32_t CountThreadWindows(ProcessId pid, ProcessId tid)
    {
        (void)pid;
        (void)tid;
        return -1;
    }
    // For a caller that takes one snapshot only (the command-line tool): after Refresh(), lets
    // the services watch the windows' clients for at most maxWaitMs, so that the hung test of
    // the next snapshot judges from what they did meanwhile instead of from a history it lacks.
    virtual void Settle(std::uint32_t maxWaitMs) { (void)maxWaitMs; }
    // The window's own icon in the size closest to size x size pixels (the smallest one at least
    // that large, else the largest); empty when it has none or the system has no such notion.
    virtual WindowIcon GetWindowIcon(WindowId window, std::uint32_t size)
    {
        (void)window;
        (void)size;
        return {};
    }
};

// The services of the desktop the program runs on, created on first use.
CWindowServices& GetWindowServices();

// "No window system": no windows anywhere.
class CNullWindowServices final : public CWindowServices {
public:
    void Refresh() override {}
    bool TopLevelWindows(std::vector<WindowId>& out) override
    {
        out.clear();
        return true;
    }
    ProcessId WindowProcessId(WindowId) override { return kNoProcess; }
    bool HasOwner(WindowId) override { return false; }
    std::vector<WindowId> DescendantWindows(WindowId) override { return {}; }
    bool IsWindow(WindowId) override { return false; }
    std::optional<bool> IsHungWindow(WindowId) override { return std::nullopt; }
    bool SendCloseRequest(WindowId, std::uint32_t) override { return false; }
};

// Queries built on the services, the same for every window system.

// True at the first top-level window owned by the process.
bool HasTopLevelWindow(CWindowServices& windows, ProcessId pid);
// True when a window of the process's close list (BuildCloseList) can take a close request.
bool CanRequestClose(CWindowServices& windows, ProcessId pid);
// The first top-level window of the process, in the system's order, that has no owner.
WindowId FindMainWindow(CWindowServices& windows, ProcessId pid);
// Running / NotResponding from the process's main window; NotDefined without one or when the
// system cannot tell.
HungState GetHungState(CWindowServices& windows, ProcessId pid);
// The windows a close request goes to, in order: each top-level window of the process, then its
// descendants that belong to the process. False when the top-level walk failed.
bool BuildCloseList(CWindowServices& windows, ProcessId pid, std::vector<WindowId>& out);
