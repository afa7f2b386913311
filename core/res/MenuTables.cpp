// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The menus, accelerators and toolbar buttons as tables, and the update-rate intervals.
#include "res/MenuTables.h"

#include "res/StringTable.h"
#include "sysinfo/FileEnum.h"
#include "sysinfo/ProcessSignals.h"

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

std::vector<MenuItem> RateItems(bool lowerCaseBelow)
{
    return {C(ID_RATE_HIGHEST, KES_TRANSLATE_NOOP("Menus", "Highest")),
            C(ID_RATE_ABOVE_NORMAL, KES_TRANSLATE_NOOP("Menus", "Above Normal")),
            C(ID_RATE_NORMAL, KES_TRANSLATE_NOOP("Menus", "Normal")),
            C(ID_RATE_BELOW_NORMAL, lowerCaseBelow ? KES_TRANSLATE_NOOP("Menus", "Below normal")
                                                   : KES_TRANSLATE_NOOP("Menus", "Below Normal")),
            C(ID_RATE_LOWEST, KES_TRANSLATE_NOOP("Menus", "Lowest"))};
}

// The Send Signal submenu: each offered signal with its number that this system's process
// control does.
std::vector<MenuItem> SignalItems()
{
    static_assert(ID_SIGNAL_LAST - ID_SIGNAL_FIRST + 1 == kOfferedSignalCount);
    std::vector<MenuItem> items{C(ID_SIGNAL_TERM, KES_TRANSLATE_NOOP("Menus", "&TERM (15)")),
                                C(ID_SIGNAL_HUP, KES_TRANSLATE_NOOP("Menus", "&HUP (1)")),
                                C(ID_SIGNAL_INT, KES_TRANSLATE_NOOP("Menus", "&INT (2)")),
                                C(ID_SIGNAL_QUIT, KES_TRANSLATE_NOOP("Menus", "&QUIT (3)")),
                                C(ID_SIGNAL_USR1, KES_TRANSLATE_NOOP("Menus", "USR&1 (10)")),
                                C(ID_SIGNAL_USR2, KES_TRANSLATE_NOOP("Menus", "USR&2 (12)")),
                                C(ID_SIGNAL_STOP, KES_TRANSLATE_NOOP("Menus", "&STOP (19)")),
                                C(ID_SIGNAL_CONT, KES_TRANSLATE_NOOP("Menus", "&CONT (18)")),
                                C(ID_SIGNAL_KILL, KES_TRANSLATE_NOOP("Menus", "&KILL (9)"))};
    std::vector<MenuItem> supported;
    for (MenuItem& item : items)
        if (IsSignalSupported(kOfferedSignals[item.id - ID_SIGNAL_FIRST].number))
            supported.push_back(std::move(item));
    return supported;
}

// The acts on the selected processes besides Kill and Notify.
std::vector<MenuItem> ProcessActItems()
{
    return {P(KES_TRANSLATE_NOOP("Menus", "Send Si&gnal"), SignalItems()),
            C(ID_SUSPEND_PROCESS, KES_TRANSLATE_NOOP("Menus", "S&uspend Process")),
            C(ID_RESUME_PROCESS, KES_TRANSLATE_NOOP("Menus", "Resu&me Process"))};
}

std::map<std::uint32_t, Menu> BuildMenus()
{
    std::map<std::uint32_t, Menu> m;
    m[128] = {
        128,
        {P(KES_TRANSLATE_NOOP("Menus", "&File"),
           {C(ID_REFRESH, KES_TRANSLATE_NOOP("Menus", "Refresh\tCtrl+N")), S(),
            C(ID_KILL, KES_TRANSLATE_NOOP("Menus", "Kill…\tDel")), S(),
            C(ID_FILE_OPEN, KES_TRANSLATE_NOOP("Menus", "&Create Process…\tCtrl+O")),
            C(ID_FILE_SAVE, KES_TRANSLATE_NOOP("Menus", "&Save…\tCtrl+S")), S(),
            C(ID_FILE_PRINT, KES_TRANSLATE_NOOP("Menus", "&Print…\tCtrl+P")),
            C(ID_FILE_PRINT_PREVIEW, KES_TRANSLATE_NOOP("Menus", "Print Pre&view")),
            C(ID_FILE_PRINT_SETUP, KES_TRANSLATE_NOOP("Menus", "P&rint Setup…")), S(),
            C(ID_PROPERTIES, KES_TRANSLATE_NOOP("Menus", "Properties…")), S(),
            C(ID_FILE_MRU_FILE1, KES_TRANSLATE_NOOP("Menus", "Recent File"), true), S(),
            C(ID_APP_EXIT, KES_TRANSLATE_NOOP("Menus", "E&xit"))}),
         P(KES_TRANSLATE_NOOP("Menus", "&Edit"),
           {C(ID_EDIT_COPY, KES_TRANSLATE_NOOP("Menus", "Copy\tCtrl+C")), S(),
            C(ID_FILTER, KES_TRANSLATE_NOOP("Menus", "&Filter\tCtrl+L"))}),
         P(KES_TRANSLATE_NOOP("Menus", "&View"),
           {C(ID_VIEW_MODULES, KES_TRANSLATE_NOOP("Menus", "Modules")),
            C(ID_VIEW_THREADS, KES_TRANSLATE_NOOP("Menus", "Threads")),
            C(ID_VIEW_FILES, KES_TRANSLATE_NOOP("Menus", "&Files")), S(),
            C(ID_AUTO_UPDATE, KES_TRANSLATE_NOOP("Menus", "Auto Update")),
            C(ID_AUTO_RESIZE, KES_TRANSLATE_NOOP("Menus", "Auto Resize")),
            P(KES_TRANSLATE_NOOP("Menus", "Update Timeout"), RateItems(false)), S(),
            C(ID_VIEW_TOOLBAR, KES_TRANSLATE_NOOP("Menus", "&Toolbar")),
            C(ID_CUSTOMIZE_TOOLBAR, KES_TRANSLATE_NOOP("Menus", "Customize Toolbar…")),
            C(ID_VIEW_STATUS_BAR, KES_TRANSLATE_NOOP("Menus", "&Status Bar")), S(),
            C(ID_GRID_LINES, KES_TRANSLATE_NOOP("Menus", "Grid Lines")),
            C(ID_SHOW_APPS_ONLY, KES_TRANSLATE_NOOP("Menus", "Show Applications Only")),
            C(ID_TREE_VIEW, KES_TRANSLATE_NOOP("Menus", "T&ree View"))}),
         P(KES_TRANSLATE_NOOP("Menus", "&Tools"),
           {C(ID_FIND_MODULE, KES_TRANSLATE_NOOP("Menus", "Find Module…\tCtrl+F")),
            C(ID_EXTERNAL_VIEWERS, KES_TRANSLATE_NOOP("Menus", "Configure External Viewers…")),
            C(ID_CUSTOMIZE_KEYBOARD, KES_TRANSLATE_NOOP("Menus", "Customize Keyboard…"))}),
         P(KES_TRANSLATE_NOOP("Menus", "&Help"),
           {C(ID_ON_INTERNET, KES_TRANSLATE_NOOP("Menus", "Kestrum On Internet")), S(),
            C(ID_SEND_EMAIL, KES_TRANSLATE_NOOP("Menus", "Send Email…")),
            C(ID_SUPPORT, KES_TRANSLATE_NOOP("Menus", "Support")),
            C(ID_FORUM, KES_TRANSLATE_NOOP("Menus", "Forum")), S(),
            C(ID_APP_ABOUT, KES_TRANSLATE_NOOP("Menus", "&About Kestrum…\tCtrl+F1"))})}};
    // The Edit menu: the acts on the selected processes below Copy.
    for (MenuItem& popup : m[128].popups) {
        if (std::string_view(popup.text) != "&Edit")
            continue;
        popup.items.push_back(S());
        for (MenuItem& item : ProcessActItems())
            popup.items.push_back(std::move(item));
    }
    // The View menu offers the files bar only where the platform can list open files.
    if (!HasOpenFileBackend())
        for (MenuItem& popup : m[128].popups)
            std::erase_if(popup.items, [](const MenuItem& item) {
                return item.kind == MenuItem::Kind::Command && item.id == ID_VIEW_FILES;
            });
    m[136] = {136,
              {P("", {C(ID_APP_EXIT, KES_TRANSLATE_NOOP("Menus", "E&xit")), S(),
                      C(ID_RESTORE, KES_TRANSLATE_NOOP("Menus", "Restore"))})}};
    m[137] = {137, {P("", [] {
                  std::vector<MenuItem> items{
                      C(ID_REFRESH, KES_TRANSLATE_NOOP("Menus", "Refresh\tCtrl+N")),
                      C(ID_PROPERTIES, KES_TRANSLATE_NOOP("Menus", "Properties…")), S(),
                      C(ID_NOTIFY, KES_TRANSLATE_NOOP("Menus", "Notify")),
                      C(ID_KILL, KES_TRANSLATE_NOOP("Menus", "Kill…\tDel"))};
                  for (MenuItem& item : ProcessActItems())
                      items.push_back(std::move(item));
                  for (MenuItem& item : std::vector<MenuItem>{
                           S(), P(KES_TRANSLATE_NOOP("Menus", "Update Timeout"), RateItems(true)),
                           S(), C(ID_AUTO_UPDATE, KES_TRANSLATE_NOOP("Menus", "Auto Update"))})
                      items.push_back(std::move(item));
                  return items;
              }())}};
    std::vector<MenuItem> rates = RateItems(false);
    rates.push_back(S());
    rates.push_back(C(ID_AUTO_UPDATE, KES_TRANSLATE_NOOP("Menus", "Auto Update")));
    m[144] = {144, {P("", rates)}};
    std::vector<MenuItem> barRates = RateItems(true);
    barRates.push_back(S());
    barRates.push_back(C(ID_AUTO_UPDATE, KES_TRANSLATE_NOOP("Menus", "Auto Update")));
    m[142] = {142,
              {P("", {C(ID_REFRESH, KES_TRANSLATE_NOOP("Menus", "Refresh\tCtrl+N")), S(),
                      C(ID_SUSPEND_THREAD, KES_TRANSLATE_NOOP("Menus", "Suspend")),
                      P(KES_TRANSLATE_NOOP("Menus", "Update Timeout"), barRates), S(),
                      C(ID_VIEW_THREADS, KES_TRANSLATE_NOOP("Menus", "Threads"))})}};
    m[143] = {143,
              {P("", {C(ID_REFRESH, KES_TRANSLATE_NOOP("Menus", "Refresh\tCtrl+N")),
                      C(ID_PROPERTIES, KES_TRANSLATE_NOOP("Menus", "Properties…")), S(),
                      P(KES_TRANSLATE_NOOP("Menus", "Update Timeout"), barRates),
                      C(ID_ALL_MODULES, KES_TRANSLATE_NOOP("Menus", "All Modules")),
                      C(ID_CALC_SIZE, KES_TRANSLATE_NOOP("Menus", "Calc Size…")), S(),
                      C(ID_VIEW_MODULES, KES_TRANSLATE_NOOP("Menus", "Modules"))})}};
    m[147] = {147,
              {P("", {C(ID_REFRESH, KES_TRANSLATE_NOOP("Menus", "Refresh\tCtrl+N")), S(),
                      P(KES_TRANSLATE_NOOP("Menus", "Update Timeout"), barRates), S(),
                      C(ID_VIEW_FILES, KES_TRANSLATE_NOOP("Menus", "Files"))})}};
    m[145] = {145,
              {P("", {C(ID_KILL, KES_TRANSLATE_NOOP("Menus", "Kill…\tDel")),
                      C(ID_NOTIFY, KES_TRANSLATE_NOOP("Menus", "Notify"))})}};
    m[146] = {146,
              {P("", {C(ID_CUSTOMIZE_TOOLBAR, KES_TRANSLATE_NOOP("Menus", "Customize Toolbar…")),
                      S(), C(ID_VIEW_MODULES, KES_TRANSLATE_NOOP("Menus", "Modules")),
                      C(ID_VIEW_THREADS, KES_TRANSLATE_NOOP("Menus", "Threads"))})}};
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
