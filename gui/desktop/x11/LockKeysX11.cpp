// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The lock keys' state on X11: the LED mask of the core keyboard, asked over xcb.
#include "LockKeys.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

// Qt does not report the lock keys; the X server's keyboard control does, as the LED mask of
// the core keyboard: bit 0 Caps Lock, bit 1 Num Lock, bit 2 Scroll Lock (the usual layout of
// the indicators under XKB).
LockKeyState QueryLockKeys()
{
    LockKeyState state;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return state;
    xcb_get_keyboard_control_reply_t* reply =
        xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr);
    if (!reply)
        return state;
    state.known = true;
    state.caps = (reply->led_mask & 1u) != 0;
    state.num = (reply->led_mask & 2u) != 0;
    state.scroll = (reply->led_mask & 4u) != 0;
    std::free(reply);
    return state;
}
