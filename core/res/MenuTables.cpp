// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The menus, accelerators and toolbar buttons as tables, and the update-rate intervals.
#include "res/MenuTables.h"

#include <map>
#include <string_view>

namespace {

using namespace cmd;

// Builds the program's menus from small item helpers and keeps them, the accelerators and the
// toolbar layout in function-local statics that are filled on first use and then only read.
// BuildMenus puts each menu into a map under its id, and FindMenu hands out pointers into that
// map. Submenus that appear in several menus come from functions returning fresh vectors, so each
// menu owns its own copy. Commands are tied together by id alone: the same id may stand in a menu,
// an accelerator and a toolbar button, and RateInterval turns a rate id into milliseconds.
MenuItem C(Id id, const char* text, bool greyed = false)
{
    // Only the Recent File entry passes greyed as true; every other command keeps the default.
    return {MenuItem::Kind::Command, id, text, {}, greyed};
}
MenuItem S()
{
    return {MenuItem::Kind::Separator, 0, "", {}, false};
}
// The items come in by value and are moved on, so a temporary list is not copied a second time.
MenuItem P(const char* text, std::vector<MenuItem> items)
{
    return {MenuItem::Kind::Popup, 0, text, std::move(items), false};
}

// The flag changes only the spelling of one label: the main menu and menu 144 pass false, the
// process list and bar context menus pass true. The ids are the same either way.
std::vector<MenuItem> RateItems(bool lowerCaseBelow)
{
    return {C(ID_RATE_HIGHEST, "Highest"), C(ID_RATE_ABOVE_NORMAL, "Above Normal"),
            C(ID_RATE_NORMAL, "Normal"),
            C(ID_RATE_BELOW_NORMAL, lowerCaseBelow ? "Below normal" : "Below Normal"),
            C(ID_RATE_LOWEST, "Lowest")};
}

// The Send Signal submenu: each offered signal with its number.
std::vector<MenuItem> SignalItems()
{
    // The mnemonics T, H, I, Q, 1, 2, S, C and K must stay distinct within this submenu, which is
    // why the two USR entries mark their digit. The numbers are label text only; the command is
    // told by its id.
    return {C(ID_SIGNAL_TERM, "&TERM (15)"), C(ID_SIGNAL_HUP, "&HUP (1)"),
            C(ID_SIGNAL_INT, "&INT (2)"),    C(ID_SIGNAL_QUIT, "&QUIT (3)"),
            C(ID_SIGNAL_USR1, "USR&1 (10)"), C(ID_SIGNAL_USR2, "USR&2 (12)"),
            C(ID_SIGNAL_STOP, "&STOP (19)"), C(ID_SIGNAL_CONT, "&CONT (18)"),
            C(ID_SIGNAL_KILL, "&KILL (9)")};
}

// The acts on the selected processes besides Kill and Notify.
std::vector<MenuItem> ProcessActItems()
{
    return {P("Send Si&gnal", SignalItems()), C(ID_SUSPEND_PROCESS, "S&uspend Process"),
            C(ID_RESUME_PROCESS, "Resu&me Process")};
}

std::map<std::uint32_t, Menu> BuildMenus()
{
    std::map<std::uint32_t, Menu> m;
    m[128] = {
        128,
        {P("&File",
           {C(ID_REFRESH, "Refresh\tCtrl+N"), S(), C(ID_KILL, "Kill…\tDel"), S(),
            C(ID_FILE_OPEN, "&Create Process…\tCtrl+O"), C(ID_FILE_SAVE, "&Save…\tCtrl+S"), S(),
            C(ID_FILE_PRINT, "&Print…\tCtrl+P"), C(ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
            C(ID_FILE_PRINT_SETUP, "P&rint Setup…"), S(), C(ID_PROPERTIES, "Properties…"), S(),
            C(ID_FILE_MRU_FILE1, "Recent File", true), S(), C(ID_APP_EXIT, "E&xit")}),
         P("&Edit", {C(ID_EDIT_COPY, "Copy\tCtrl+C"), S(), C(ID_FILTER, "&Filter\tCtrl+L")}),
         P("&View",
           {C(ID_VIEW_MODULES, "Modules"), C(ID_VIEW_THREADS, "Threads"),
            C(ID_VIEW_FILES, "&Files"), S(), C(ID_AUTO_UPDATE, "Auto Update"),
            C(ID_AUTO_RESIZE, "Auto Resize"), P("Update Timeout", RateItems(false)), S(),
            C(ID_VIEW_TOOLBAR, "&Toolbar"), C(ID_CUSTOMIZE_TOOLBAR, "Customize Toolbar…"),
            C(ID_VIEW_STATUS_BAR, "&Status Bar"), S(), C(ID_GRID_LINES, "Grid Lines"),
            C(ID_SHOW_APPS_ONLY, "Show Applications Only"), C(ID_TREE_VIEW, "T&ree View")}),
         P("&Tools", {C(ID_FIND_MODULE, "Find Module…\tCtrl+F"),
                      C(ID_EXTERNAL_VIEWERS, "Configure External Viewers…"),
                      C(ID_CUSTOMIZE_KEYBOARD, "Customize Keyboard…")}),
         P("&Help", {C(ID_ON_INTERNET, "Kestrum On Internet"), S(), C(ID_SEND_EMAIL, "Send Email…"),
                     C(ID_SUPPORT, "Support"), C(ID_FORUM, "Forum"), S(),
                     C(ID_APP_ABOUT, "&About Kestrum…\tCtrl+F1")})}};
    // The Edit menu: the acts on the selected processes below Copy.
    for (MenuItem& popup : m[128].popups) {
        // The string_view makes this a comparison of characters; two plain char pointers would
        // compare addresses. The ampersand belongs to the match, so renaming the popup's text
        // without changing this line would silently leave the process acts out of the menu.
        if (std::string_view(popup.text) != "&Edit")
            continue;
        // The Edit menu ends up as Copy, separator, Filter, separator, Send Signal, Suspend
        // Process, Resume Process.
        popup.items.push_back(S());
        for (MenuItem& item : ProcessActItems())
            popup.items.push_back(std::move(item));
    }
    m[136] = {136, {P("", {C(ID_APP_EXIT, "E&xit"), S(), C(ID_RESTORE, "Restore")})}};
    // A lambda called on the spot builds this list, because a braced list cannot splice in the
    // vector from ProcessActItems. Here Auto Update stands beside the Update Timeout popup, not
    // inside it as in the bar menus.
    m[137] = {137, {P("", [] {
                  std::vector<MenuItem> items{C(ID_REFRESH, "Refresh\tCtrl+N"),
                                              C(ID_PROPERTIES, "Properties…"), S(),
                                              C(ID_NOTIFY, "Notify"), C(ID_KILL, "Kill…\tDel")};
                  for (MenuItem& item : ProcessActItems())
                      items.push_back(std::move(item));
                  for (MenuItem& item :
                       std::vector<MenuItem>{S(), P("Update Timeout", RateItems(true)), S(),
                                             C(ID_AUTO_UPDATE, "Auto Update")})
                      items.push_back(std::move(item));
                  return items;
              }())}};
    std::vector<MenuItem> rates = RateItems(false);
    rates.push_back(S());
    rates.push_back(C(ID_AUTO_UPDATE, "Auto Update"));
    m[144] = {144, {P("", rates)}};
    // Menus 142, 143 and 147 each take a copy of this list as their Update Timeout popup, so it
    // must be complete before the first of them is built.
    std::vector<MenuItem> barRates = RateItems(true);
    barRates.push_back(S());
    barRates.push_back(C(ID_AUTO_UPDATE, "Auto Update"));
    m[142] = {142,
              {P("", {C(ID_REFRESH, "Refresh\tCtrl+N"), S(), C(ID_SUSPEND_THREAD, "Suspend"),
                      P("Update Timeout", barRates), S(), C(ID_VIEW_THREADS, "Threads")})}};
    m[143] = {143,
              {P("", {C(ID_REFRESH, "Refresh\tCtrl+N"), C(ID_PROPERTIES, "Properties…"), S(),
                      P("Update Timeout", barRates), C(ID_ALL_MODULES, "All Modules"),
                      C(ID_CALC_SIZE, "Calc Size…"), S(), C(ID_VIEW_MODULES, "Modules")})}};
    m[147] = {147,
              {P("", {C(ID_REFRESH, "Refresh\tCtrl+N"), S(), P("Update Timeout", barRates), S(),
                      C(ID_VIEW_FILES, "Files")})}};
    m[145] = {145, {P("", {C(ID_KILL, "Kill…\tDel"), C(ID_NOTIFY, "Notify")})}};
    m[146] = {146,
              {P("", {C(ID_CUSTOMIZE_TOOLBAR, "Customize Toolbar…"), S(),
                      C(ID_VIEW_MODULES, "Modules"), C(ID_VIEW_THREADS, "Threads")})}};
    return m;
}

}  // namespace

const Menu* FindMenu(std::uint32_t id)
{
    // Built once, on the first call, and const afterwards, so a returned pointer stays good while
    // the program runs. An id without a menu, such as 129, gives null.
    static const std::map<std::uint32_t, Menu> menus = BuildMenus();
    const auto it = menus.find(id);
    return it == menus.end() ? nullptr : &it->second;
}

const std::vector<Accelerator>& MainAccelerators()
{
    // F5, Ctrl+Tab and Ctrl+Shift+Tab: the desktop's usual keys beside the program's own.
    static const std::vector<Accelerator> accelerators = {
        {"Ctrl+N", ID_REFRESH},     {"Del", ID_KILL},
        {"Ctrl+O", ID_FILE_OPEN},   {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+P", ID_FILE_PRINT},  {"Ctrl+F", ID_FIND_MODULE},
        {"F7", ID_FIND_MODULE},     {"Ctrl+F1", ID_APP_ABOUT},
        {"Ctrl+C", ID_EDIT_COPY},   {"Ctrl+Ins", ID_EDIT_COPY},
        {"F6", ID_NEXT_PANE},       {"Shift+F6", ID_PREV_PANE},
        {"Ctrl+L", ID_FILTER},      {"F5", ID_REFRESH},
        {"Ctrl+Tab", ID_NEXT_PANE}, {"Ctrl+Shift+Tab", ID_PREV_PANE},
    };
    // A command may have several keys: Refresh has Ctrl+N and F5. The key names after the tab in
    // the menu texts are separate strings, so a changed key must be changed there too.
    return accelerators;
}

const std::vector<ToolbarButton>& MainToolbarButtons()
{
    // Picture indexes run from 0 to 7 over the real buttons and skip the separators, so an index
    // is not a position in this list: Auto Update is the fourth entry but has picture 2.
    static const std::vector<ToolbarButton> buttons = {
        {ID_REFRESH, 0},        {ID_KILL, 1},        {0, -1},
        {ID_AUTO_UPDATE, 2},    {ID_AUTO_RESIZE, 3}, {0, -1},
        {ID_SHOW_APPS_ONLY, 4}, {ID_FIND_MODULE, 5}, {0, -1},
        {ID_ON_INTERNET, 6},    {ID_APP_ABOUT, 7},
    };
    return buttons;
}

int ToolbarPictureOf(cmd::Id id)
{
    // Picture 0 is a valid result, that of Refresh, so callers must compare with -1 and not test
    // for zero.
    for (const ToolbarButton& b : MainToolbarButtons())
        if (b.id == id && id != 0)
            return b.picture;
    return -1;
}

int RateInterval(cmd::Id id)
{
    // The prompts in the string table state these same intervals in words, "Update every 5
    // seconds" for 5000, so both places must change together. A result of 0 means that the id is
    // no rate command.
    switch (id) {
    case ID_RATE_HIGHEST: return 1000;
    case ID_RATE_ABOVE_NORMAL: return 2000;
    case ID_RATE_NORMAL: return 3000;
    case ID_RATE_BELOW_NORMAL: return 5000;
    case ID_RATE_LOWEST: return 10000;
    default: return 0;
    }
}
