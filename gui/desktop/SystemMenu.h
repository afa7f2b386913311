// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Items of the program's own in a window's system menu (the menu of its title bar's icon).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

struct SystemMenuItem {
    std::uint32_t id = 0;  // the command id the item sends
    QString text;
};

// Inserts the items, in order, before the first separator of the window's system menu, and
// calls onCommand with an item's id when the user chooses it (the system command of exactly that
// id) while the window lives. False where the window system has no system menu of the program's
// to extend (X11: the window manager draws and owns it), or the menu cannot be had.
bool AddSystemMenuItems(QWidget* window, const std::vector<SystemMenuItem>& items,
                        std::function<void(std::uint32_t)> onCommand);

// Takes the system's minimize command (exactly SC_MINIMIZE: the title bar's button, the system
// menu, the taskbar) before the window minimizes: onMinimize deals with it (true: it did, e.g.
// the window went into the tray). The window is not minimized either way; when onMinimize says
// false the user hears a beep. False where the window system has no such command to take (X11:
// the window manager minimizes, and the window learns of it afterwards).
bool TakeMinimizeCommand(QWidget* window, std::function<bool()> onMinimize);
