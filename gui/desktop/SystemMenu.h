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
