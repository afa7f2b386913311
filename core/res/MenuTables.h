// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Menus, accelerators and the toolbar as data, with lookups by menu id and command id.
#pragma once

#include <cstdint>
#include <vector>

#include "res/CommandIds.h"

// Menus, accelerators and the toolbar as data. A menu item is a command, a separator or a
// popup with items of its own; its text comes from the item (menu texts may differ from the
// command's tip). The texts are the program's own (English) ones; the graphical program shows
// their translations under the context kMenusContext.
struct MenuItem {
    enum class Kind { Command, Separator, Popup } kind = Kind::Command;
    cmd::Id id = 0;
    const char* text = "";
    std::vector<MenuItem> items;  // of a popup
    bool greyed = false;          // shown disabled whatever the command's state
};

inline constexpr const char* kMenusContext = "Menus";

struct Menu {
    std::uint32_t id = 0;
    std::vector<MenuItem> popups;  // the menu bar's popups; context menus use the first
};

// Menu resources: 128 (main menu), 136 (tray), 137 (process list context menu), 142 and 143
// (threads and modules bar context menus), 144, 145, 146 (toolbar drop-downs and context menu),
// 147 (files bar context menu).
const Menu* FindMenu(std::uint32_t id);

// Keyboard accelerators of the main window, as Qt key sequence texts ("Ctrl+N").
struct Accelerator {
    const char* keys;
    cmd::Id id;
};
const std::vector<Accelerator>& MainAccelerators();

// The toolbar of the main window in resource order; 0 is a separator.
struct ToolbarButton {
    cmd::Id id;   // 0: separator
    int picture;  // index into the toolbar pictures; -1 for a separator
};
const std::vector<ToolbarButton>& MainToolbarButtons();

// The picture of a command that has a toolbar button; -1 for none.
int ToolbarPictureOf(cmd::Id id);

// The interval of an "Update Timeout" rate command in milliseconds (Highest 1000, Above Normal
// 2000, Normal 3000, Below Normal 5000, Lowest 10000); 0 for any other command.
int RateInterval(cmd::Id id);
