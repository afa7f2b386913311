// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The command ids of the menus, accelerators and toolbar, shared with the string table.
#pragma once

#include <cstdint>

// Command ids shared by the menus, accelerators, toolbar and the code. A command's string in
// the string table carries its status-bar prompt, a line break and its short tip.
namespace cmd {
using Id = std::uint32_t;
inline constexpr Id ID_VIEW_MODULES = 32772;
inline constexpr Id ID_VIEW_THREADS = 32773;
inline constexpr Id ID_REFRESH = 32774;
inline constexpr Id ID_KILL = 32775;
inline constexpr Id ID_NOTIFY = 32779;
inline constexpr Id ID_AUTO_UPDATE = 32780;
inline constexpr Id ID_FIND_MODULE = 32782;
inline constexpr Id ID_RESTORE = 32784;
inline constexpr Id ID_AUTO_RESIZE = 32786;
inline constexpr Id ID_RATE_HIGHEST = 32789;
inline constexpr Id ID_RATE_ABOVE_NORMAL = 32790;
inline constexpr Id ID_RATE_NORMAL = 32791;
inline constexpr Id ID_RATE_BELOW_NORMAL = 32792;
inline constexpr Id ID_RATE_LOWEST = 32793;
inline constexpr Id ID_SUSPEND_THREAD = 32794;
inline constexpr Id ID_ALL_MODULES = 32795;
inline constexpr Id ID_CALC_SIZE = 32796;
inline constexpr Id ID_PROPERTIES = 32797;
inline constexpr Id ID_CUSTOMIZE_TOOLBAR = 32798;
inline constexpr Id ID_GRID_LINES = 32799;
inline constexpr Id ID_ON_INTERNET = 32800;
inline constexpr Id ID_SEND_EMAIL = 32803;
inline constexpr Id ID_SHOW_APPS_ONLY = 32804;
inline constexpr Id ID_EXTERNAL_VIEWERS = 32805;
inline constexpr Id ID_CUSTOMIZE_KEYBOARD = 32806;
inline constexpr Id ID_SUPPORT = 32808;
inline constexpr Id ID_FORUM = 32809;
// Shows or hides the files bar.
inline constexpr Id ID_VIEW_FILES = 32850;
// The process list's tree view and its filter field.
inline constexpr Id ID_TREE_VIEW = 32840;
inline constexpr Id ID_FILTER = 32841;
inline constexpr Id ID_VIEWER_FIRST = 40000;
inline constexpr Id ID_VIEWER_LAST = 40100;
// Send Signal: one command per offered signal, in menu order (sysinfo/ProcessSignals.h).
inline constexpr Id ID_SIGNAL_TERM = 33100;
inline constexpr Id ID_SIGNAL_HUP = 33101;
inline constexpr Id ID_SIGNAL_INT = 33102;
inline constexpr Id ID_SIGNAL_QUIT = 33103;
inline constexpr Id ID_SIGNAL_USR1 = 33104;
inline constexpr Id ID_SIGNAL_USR2 = 33105;
inline constexpr Id ID_SIGNAL_STOP = 33106;
inline constexpr Id ID_SIGNAL_CONT = 33107;
inline constexpr Id ID_SIGNAL_KILL = 33108;
inline constexpr Id ID_SIGNAL_FIRST = ID_SIGNAL_TERM;
inline constexpr Id ID_SIGNAL_LAST = ID_SIGNAL_KILL;
// Stop and continue a whole process (SIGSTOP, SIGCONT).
inline constexpr Id ID_SUSPEND_PROCESS = 33110;
inline constexpr Id ID_RESUME_PROCESS = 33111;
inline constexpr Id ID_FILE_NEW = 57600;
inline constexpr Id ID_FILE_OPEN = 57601;  // Create Process
inline constexpr Id ID_FILE_SAVE = 57603;
inline constexpr Id ID_FILE_PRINT_SETUP = 57606;
inline constexpr Id ID_FILE_PRINT = 57607;
inline constexpr Id ID_FILE_PRINT_DIRECT = 57608;
inline constexpr Id ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr Id ID_FILE_MRU_FILE1 = 57616;
inline constexpr Id ID_EDIT_COPY = 57634;
inline constexpr Id ID_APP_ABOUT = 57664;
inline constexpr Id ID_APP_EXIT = 57665;
inline constexpr Id ID_NEXT_PANE = 57680;
inline constexpr Id ID_PREV_PANE = 57681;
inline constexpr Id ID_VIEW_TOOLBAR = 59392;
inline constexpr Id ID_VIEW_STATUS_BAR = 59393;
}  // namespace cmd
