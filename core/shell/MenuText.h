// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Texts and placement of menu tooltips, menu items, the tray tip and the Alt+Tab entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The texts and placement rules of the menus, their tooltips, the tray icon and the Alt+Tab
// entry, apart from any window. Texts are UTF-8; lengths count characters (code points), and a
// cut never splits a character.

// A menu tooltip's title: over 97 characters it keeps 97 and gets "…".
std::string CutMenuTipTitle(const std::string& title);
// A menu item's text (shortcut part included): over 99 characters it keeps 99 and gets "...".
std::string CutMenuItemText(const std::string& text);
// The tray icon's tip: at most 127 characters.
std::string CutTrayTip(const std::string& tip);
// The title of the Alt+Tab entry of a window hidden in the tray: the override when it is not
// empty, else the window's caption; then, when the suffix is not empty, one blank and the
// suffix.
std::string AltTabTitle(const std::string& caption, const std::string& titleOverride,
                        const std::string& suffix);

// The texts of a menu tooltip from a command string "prompt\ntip": a line break after the first
// character splits it into body (before) and title (after); otherwise all of it is the body and
// there is no title.
struct MenuTipTexts {
    std::string body;
    std::string title;
};
MenuTipTexts SplitMenuTipString(const std::string& commandString);

// The window-management commands of a system menu, which get no tooltip.
bool IsExcludedMenuTipCommand(std::uint32_t id);

struct TipRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct TipPoint {
    int x = 0, y = 0;
};
// Where a menu tooltip of the given size goes beside a menu item (screen coordinates): to the
// right of the item, unless the item's right edge is in the right third of the screen, then to
// its left; level with the item's top, unless it would leave the screen at the bottom, then
// ending level with the item's bottom. border is the width of a window border in pixels.
TipPoint PlaceMenuTip(const TipRect& item, int tipWidth, int tipHeight, const TipRect& screen,
                      int border = 1);

// Where a toolbar drop-down menu opens below its button (screen coordinates): at the button's
// left edge, or its right edge when the left one is within 40 pixels of the screen's right end;
// at the button's bottom, or its top when the menu's items (each menuBarHeight high) would not
// fit below.
TipPoint PlaceDropDownMenu(const TipRect& button, const TipRect& screen, int itemCount,
                           int menuBarHeight);

// The menu item a typed mnemonic executes: the lowest item whose character after the first "&"
// equals the typed one, compared without case; -1 when none. Separators have empty texts.
int FindMnemonicItem(const std::vector<std::string>& texts, char32_t typed);
