// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The window services on an X11 display: top-level windows, owners, hung state, closing, icons.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sysinfo/WindowServices.h"

// The windows of processes on an X11 display (xcb, with the EWMH, ICCCM and X-Resource helpers).
//
// Window notions of the process layer on X11:
// - the top-level windows are the client windows: _NET_CLIENT_LIST of an EWMH window manager in
//   its order (the order of mapping); without one, the root's children that carry WM_STATE (or
//   the client window with WM_STATE inside a frame), or with no window manager at all the mapped
//   root children that are not override-redirect, bottom to top;
// - a client window that is transient (WM_TRANSIENT_FOR) for another client window of the same
//   process is not listed as top-level but as a descendant of that window: a close request then
//   visits a window, its dialogs (depth first, in client order), then the next window;
// - "has an owner" means WM_TRANSIENT_FOR is set;
// - the owning process is the X-Resource extension's local client pid, else _NET_WM_PID when
//   WM_CLIENT_MACHINE names this host.
//
// Refresh() takes one snapshot: a few pipelined round trips, whatever the number of windows.
// The not-responding test is the one of CUnreadTracker: the receive queue of each client's X
// connection, found through NETLINK_SOCK_DIAG and the client's /proc/PID/fd, sampled at each
// snapshot, followed by a _NET_WM_PING to the main window of clients that announce the protocol.
//
// The connection is this object's own, opened from the display name (DISPLAY when empty). No
// display, a connection that cannot be made or that breaks, or a server that does not answer
// within a second, mean "no windows" for every query; the next Refresh() connects again.
// Every member may be called from any thread; one mutex guards the connection and the snapshot.
class CX11WindowServices final : public CWindowServices {
public:
    explicit CX11WindowServices(std::string display = {}, std::string procRoot = "/proc");
    ~CX11WindowServices() override;
    CX11WindowServices(const CX11WindowServices&) = delete;
    CX11WindowServices& operator=(const CX11WindowServices&) = delete;

    void Refresh() override;
    bool TopLevelWindows(std::vector<WindowId>& out) override;
    ProcessId WindowProcessId(WindowId window) override;
    bool HasOwner(WindowId window) override;
    std::vector<WindowId> DescendantWindows(WindowId window) override;
    bool IsWindow(WindowId window) override;
    std::optional<bool> IsHungWindow(WindowId window) override;
    // Only windows with WM_DELETE_WINDOW in WM_PROTOCOLS can be asked to close.
    bool TakesCloseRequest(WindowId window) override;
    bool SendCloseRequest(WindowId window, std::uint32_t timeoutMs) override;
    // X11 windows belong to a client, not to a thread: the main thread (tid = pid) is given the
    // number of the process's client windows, dialogs included; other threads get -1.
    std::int32_t CountThreadWindows(ProcessId pid, ProcessId tid) override;
    void Settle(std::uint32_t maxWaitMs) override;
    // _NET_WM_ICON of the window (any window id of the display, not only the snapshot's).
    WindowIcon GetWindowIcon(WindowId window, std::uint32_t size) override;

    // Whether the last Refresh() had a working connection.
    bool Connected();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
