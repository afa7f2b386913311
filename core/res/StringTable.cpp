// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program's fixed texts by id, and the prompt and tip parts of a command's string.
#include "res/StringTable.h"

#include "res/CommandIds.h"
#include "res/Links.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Keeps the fixed texts in a compile-time array of id and literal, and serves them through a
// sorted copy made at run time. The array is checked for repeated ids while compiling, so the
// lookup can rely on one text for each id. LoadString builds the sorted copy on its first call and
// then finds texts by binary search, giving an empty string for an unknown id. PromptOf and TipOf
// work on a text already fetched and cut a command's string at its first line break.
struct Entry {
    // Command ids and the ids of the other texts share this one number space. A number taken for a
    // new command can therefore collide with a text id, although the two are declared in different
    // headers.
    std::uint32_t id;
    // Points to a string literal, so nothing is owned or freed here. For a command the text is the
    // prompt, a line break and the tip. In other texts a line break is plain layout, as in the
    // error text, and cutting those with PromptOf or TipOf would lose part of the message.
    const char* text;
};

// Entries may stand in any order, since LoadString sorts its own copy. Texts with %s, %d or %u are
// format patterns: the caller's arguments must match them in type and order, so rewording must
// keep both. The failure summary for many processes takes two unsigned numbers and then a string,
// while the priority confirmation takes the number first and the class name second. A doubled
// percent sign prints as one; the header "CPU %" has a single one and is not a pattern. The
// address and notice macros must remain string literals, because they are joined or stored at
// compile time.
constexpr Entry kStrings[] = {
    {ids::IDS_MAIN_DOC_TEMPLATE,
     "Kestrum 5.25 - " KES_SITE_ADDRESS "\n\nKestr\n\n\nKestrum50.Document\nKestr Document"},
    {cmd::ID_VIEW_MODULES, "Show modules bar\nModules"},
    {cmd::ID_VIEW_THREADS, "Show threads bar\nThreads"},
    {cmd::ID_REFRESH, "Refresh list\nRefresh"},
    {cmd::ID_KILL, "Terminate selected item\nKill"},
    {cmd::ID_NOTIFY, "Ask the selected process to close its windows\nNotify"},
    {cmd::ID_AUTO_UPDATE, "Update list automatically\nAuto Update"},
    {cmd::ID_FIND_MODULE, "Find module in processes\nFind Module"},
    {cmd::ID_RESTORE, "Restore the main window\nRestore"},
    {cmd::ID_AUTO_RESIZE, "Resize columns by width automatically\nAuto Resize"},
    {cmd::ID_RATE_HIGHEST, "Update every second\nHighest"},
    {cmd::ID_RATE_ABOVE_NORMAL, "Update every 2 seconds\nAbove Normal"},
    {cmd::ID_RATE_NORMAL, "Update every 3 seconds\nNormal"},
    {cmd::ID_RATE_BELOW_NORMAL, "Update every 5 seconds\nBelow Normal"},
    {cmd::ID_RATE_LOWEST, "Update every 10 seconds\nLowest"},
    {cmd::ID_SUSPEND_THREAD, "Suspend or resume the selected thread\nSuspend"},
    {cmd::ID_ALL_MODULES, "Show the modules of all processes\nAll Modules"},
    {cmd::ID_CALC_SIZE, "Add up the sizes of the listed modules\nCalc Size"},
    {cmd::ID_PROPERTIES, "Show the properties of the selected file\nProperties"},
    {cmd::ID_CUSTOMIZE_TOOLBAR, "Arrange the toolbar buttons\nCustomize Toolbar"},
    {cmd::ID_GRID_LINES, "Show grid lines in the lists\nGrid Lines"},
    {cmd::ID_ON_INTERNET, "Visit to Kestrum Home Page\nKestrum On Internet"},
    {cmd::ID_SEND_EMAIL, "Write an e-mail to the authors\nSend Email"},
    {cmd::ID_SHOW_APPS_ONLY, "Show applications only in processes list\nShow Applications Only"},
    {cmd::ID_EXTERNAL_VIEWERS,
     "Configure external viewers for processes and modules\nConfigure External Viewers"},
    {cmd::ID_CUSTOMIZE_KEYBOARD, "Customize the keyboard\nCustomize Keyboard"},
    {cmd::ID_SUPPORT, "Open the support page\nSupport"},
    {cmd::ID_FORUM, "Open the forum\nForum"},
    {cmd::ID_TREE_VIEW, "Show the processes under their parents\nTree View"},
    {cmd::ID_FILTER, "Filter the process list by name, path, command line, user or PID\nFilter"},
    {ids::IDS_FILTER_PLACEHOLDER, "Filter (Ctrl+L)"},
    {ids::IDS_PROCESS_COUNT, "%d processes"},
    {ids::IDS_PROCESS_COUNT_FILTERED, "%d of %d processes"},
    {cmd::ID_FILE_OPEN, "Start a new process\nCreate Process"},
    {cmd::ID_FILE_SAVE, "Save the list as a text file\nSave"},
    {cmd::ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {cmd::ID_FILE_PRINT, "Print the list\nPrint"},
    {cmd::ID_FILE_PRINT_DIRECT, "Print the list with the current options\nQuick Print"},
    {cmd::ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {cmd::ID_FILE_MRU_FILE1, "Open this document\nRecent File"},
    {cmd::ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {cmd::ID_APP_ABOUT, "Display program information, version number and copyright\nAbout Kestrum"},
    {cmd::ID_APP_EXIT, "Quit the application\nExit"},
    {cmd::ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {cmd::ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {cmd::ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {cmd::ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    {ids::IDS_APP_TITLE, "Kestrum"},
    {ids::IDS_COL_PARENT_PROCESS, "Parent Process"},
    {ids::IDS_COL_THREADS_COUNT, "Threads Count"},
    {ids::IDS_THREADS_TITLE, "Threads"},
    {ids::IDS_MODULES_TITLE, "Modules"},
    {ids::IDS_COL_THREAD_BASE_PRIORITY, "Thread Base Priority"},
    {ids::IDS_COL_REFERENCES, "References"},
    {ids::IDS_COL_MODULE, "Module"},
    {ids::IDS_COL_PATH, "Path"},
    {ids::IDS_FOUND_MODULES, "Found %d modules."},
    {ids::IDS_KILL_PROMPT, "End process %s (PID %u)?"},
    {ids::IDS_KILL_FAILED, "Cant kill\n%s."},
    {ids::IDS_EXE_FILTER, "Executable Files (*.exe)|*.exe|All Files (*.*)|*.*||"},
    {ids::IDS_CANNOT_CREATE_PROCESS, "Cannot create process %s."},
    {ids::IDS_TEXT_FILTER, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"},
    {ids::IDS_PROCESSES_TITLE, "Processes"},
    {ids::IDS_ERROR_TEXT, "Error:\n%s"},
    {ids::IDS_MODULES_SIZE_SUMMARY, "Size: %s kb\nModules: %d"},
    {ids::IDS_NOTICE_TEXT, KES_NOTICE_TEXT},
    {ids::IDS_AUTHORS_NAME, KES_AUTHORS_NAME},
    {ids::IDS_SITE_ADDRESS, KES_SITE_ADDRESS},
    {ids::IDS_REPORT_ON_FAIL, "Report On Fail"},
    {ids::IDS_COL_PROCESS_PRIORITY, "Process Priority"},
    {ids::IDS_PRIORITY_FAILED, "Cant changed priority of %s."},
    {ids::IDS_STATE_NOT_DEFINED, "Not Defined"},
    {ids::IDS_STATE_RUNNING, "Running"},
    {ids::IDS_STATE_NOT_RESPONDING, "Not Responding"},
    {ids::IDS_COL_STATE, "State"},
    {ids::IDS_REMOVE_HANDLER_PROMPT, "Remove handler \"%s\"?"},
    {ids::IDS_CANNOT_WRITE, "Cannot write %s.\n\n%s"},
    {ids::IDS_FILE_MENU_OPEN, "&Open"},
    {ids::IDS_FILE_MENU_OPEN_WITH, "Open &With"},
    {ids::IDS_FILE_MENU_OPEN_FOLDER, "Open Containing &Folder"},
    {ids::IDS_FILE_MENU_COPY_PATH, "Copy &Path"},
    {ids::IDS_FILE_MENU_PROPERTIES, "P&roperties\u2026"},
    {ids::IDS_PROPERTIES_TITLE, "Properties of %s"},
    {ids::IDS_PROP_PATH, "Path:"},
    {ids::IDS_PROP_TYPE, "Type:"},
    {ids::IDS_PROP_SIZE, "Size:"},
    {ids::IDS_PROP_OWNER, "Owner:"},
    {ids::IDS_PROP_MODE, "Mode:"},
    {ids::IDS_PROP_MODIFIED, "Modified:"},
    {ids::IDS_PROP_ACCESSED, "Accessed:"},
    {ids::IDS_PROP_CHANGED, "Changed:"},
    {ids::IDS_PROP_CREATED, "Created:"},
    {ids::IDS_PROP_DESCRIPTION, "Description:"},
    {ids::IDS_PROP_FILE_VERSION, "File version:"},
    {ids::IDS_PROP_PRODUCT, "Product:"},
    {ids::IDS_PROP_PRODUCT_VERSION, "Product version:"},
    {ids::IDS_PROP_COMPANY, "Company:"},
    {ids::IDS_PROP_COPYRIGHT, "Copyright:"},
    {ids::IDS_BYTES_FORMAT, "%s bytes"},
    {ids::IDS_COL_PROCESS_ID, "Process ID"},
    {ids::IDS_COL_PID, "PID"},
    {ids::IDS_COL_USER, "User"},
    {ids::IDS_COL_CPU, "CPU %"},
    {ids::IDS_COL_MEMORY, "Memory"},
    {ids::IDS_COL_VIRTUAL, "Virtual"},
    {ids::IDS_COL_COMMAND_LINE, "Command Line"},
    {ids::IDS_COL_STARTED, "Started"},
    {ids::IDS_COL_PROCESS_STATE, "Process State"},
    {ids::IDS_PSTATE_RUNNING, "Running"},
    {ids::IDS_PSTATE_SLEEPING, "Sleeping"},
    {ids::IDS_PSTATE_DISK_SLEEP, "Disk Sleep"},
    {ids::IDS_PSTATE_STOPPED, "Stopped"},
    {ids::IDS_PSTATE_TRACED, "Traced"},
    {ids::IDS_PSTATE_ZOMBIE, "Zombie"},
    {ids::IDS_PSTATE_IDLE, "Idle"},
    {ids::IDS_PSTATE_DEAD, "Dead"},
    {ids::IDS_SYSTEM_SUMMARY, "CPU %s%%  Memory %s of %s"},
    {ids::IDS_SYSTEM_SUMMARY_NO_CPU, "Memory %s of %s"},
    {ids::IDS_SYSTEM_SUMMARY_NO_MEMORY, "CPU %s%%"},
    {ids::IDS_COL_EXTENSION, "Extension"},
    {ids::IDS_COL_MODULE_SIZE, "Module Size"},
    {ids::IDS_COL_FILE_SIZE, "File Size"},
    {ids::IDS_COL_GLOBAL_REFS, "Global References"},
    {ids::IDS_COL_LOCAL_REFS, "Local References"},
    {ids::IDS_COL_BASE_ADDRESS, "Base Address"},
    {ids::IDS_COL_ENTRY_POINT, "Entry Point"},
    {ids::IDS_COL_DELTA_PRIORITY, "Delta Priority"},
    {ids::IDS_COL_SUSPENDED, "Suspended"},
    {ids::IDS_COL_THREAD_WINDOWS, "Thread Windows Count"},
    {ids::IDS_YES, "Yes"},
    {ids::IDS_NO, "No"},
    {ids::IDS_THREAD_STOPPED, "Stopped"},
    {ids::IDS_THREAD_STOPPED_PROMPT,
     "Stopped by a signal from another program: only SIGCONT to its whole process resumes it"},
    {ids::IDS_FIND_MODULE_TITLE, "Find Module"},
    {ids::IDS_FIND_MODULE_PROMPT,
     "Enter module name or wild card template:\ne.g.: libc.so.6,\nlibc??.so*, libss*.so*"},
    {ids::IDS_FILE_REPLACED, "The file was replaced or removed on disk after it was loaded."},
    {cmd::ID_VIEW_FILES, "Show files bar\nFiles"},
    {ids::IDS_FILES_TITLE, "Files"},
    {ids::IDS_COL_FD, "FD"},
    {ids::IDS_COL_FILE_TYPE, "Type"},
    {ids::IDS_COL_TARGET, "Target"},
    {ids::IDS_COL_POSITION, "Position"},
    {ids::IDS_COL_FLAGS, "Flags"},
    {ids::IDS_COL_PROTOCOL, "Protocol"},
    {ids::IDS_COL_LOCAL_ADDRESS, "Local Address"},
    {ids::IDS_COL_REMOTE_ADDRESS, "Remote Address"},
    {ids::IDS_COL_SOCKET_STATE, "Socket State"},
    {ids::IDS_FILE_TYPE_FILE, "File"},
    {ids::IDS_FILE_TYPE_DIRECTORY, "Directory"},
    {ids::IDS_FILE_TYPE_SOCKET, "Socket"},
    {ids::IDS_FILE_TYPE_PIPE, "Pipe"},
    {ids::IDS_FILE_TYPE_ANON_INODE, "Anon Inode"},
    {ids::IDS_FILE_TYPE_DEVICE, "Device"},
    {ids::IDS_FILE_TYPE_OTHER, "Other"},
    {ids::IDS_FILES_CANNOT_READ, "cannot read the open files: %s"},
    {ids::IDS_ALT_TAB_SUFFIX, " - Press ENTER"},
    {ids::IDS_REMOVE_FROM_TOOLBAR, "Remove From ToolBar"},
    {ids::IDS_MENU_TIP_DEFAULT_BODY, "Tip Text"},
    {ids::IDS_MENU_TIP_DEFAULT_TITLE, "Tip"},
    {ids::IDS_CUSTOMIZE_TOOLBAR_TITLE, "Customize Toolbar"},
    {ids::IDS_CUSTOMIZE_AVAILABLE, "Available buttons:"},
    {ids::IDS_CUSTOMIZE_CURRENT, "Toolbar buttons:"},
    {ids::IDS_CUSTOMIZE_ADD, "&Add ->"},
    {ids::IDS_CUSTOMIZE_REMOVE, "<- &Remove"},
    {ids::IDS_CUSTOMIZE_RESET, "R&eset"},
    {ids::IDS_CUSTOMIZE_MOVE_UP, "Move &Up"},
    {ids::IDS_CUSTOMIZE_MOVE_DOWN, "Move &Down"},
    {ids::IDS_CUSTOMIZE_CLOSE, "&Close"},
    {ids::IDS_CUSTOMIZE_SEPARATOR, "Separator"},
    {ids::IDS_PROGRAM_FILTER, "Programs|*|All Files (*.*)|*.*||"},
    {cmd::ID_SIGNAL_TERM, "Send TERM to the selected processes: ask them to exit\nTERM"},
    {cmd::ID_SIGNAL_HUP,
     "Send HUP to the selected processes: hang up, or reload for a daemon\nHUP"},
    {cmd::ID_SIGNAL_INT, "Send INT to the selected processes: interrupt, as Ctrl+C does\nINT"},
    {cmd::ID_SIGNAL_QUIT, "Send QUIT to the selected processes: quit with a core dump\nQUIT"},
    {cmd::ID_SIGNAL_USR1, "Send USR1 to the selected processes: the program's own meaning\nUSR1"},
    {cmd::ID_SIGNAL_USR2, "Send USR2 to the selected processes: the program's own meaning\nUSR2"},
    {cmd::ID_SIGNAL_STOP, "Send STOP to the selected processes: stop every thread\nSTOP"},
    {cmd::ID_SIGNAL_CONT, "Send CONT to the selected processes: continue stopped ones\nCONT"},
    {cmd::ID_SIGNAL_KILL, "Send KILL to the selected processes: end them at once\nKILL"},
    {cmd::ID_SUSPEND_PROCESS, "Stop every thread of the selected processes\nSuspend Process"},
    {cmd::ID_RESUME_PROCESS, "Let the selected stopped processes run again\nResume Process"},
    {ids::IDS_ACT_AND_MORE, "and %u more"},
    {ids::IDS_ACT_FAILED_ONE, "The process could not be %s:"},
    {ids::IDS_ACT_FAILED_MANY, "%u of %u processes could not be %s:"},
    {ids::IDS_ACT_ENDED, "ended"},
    {ids::IDS_ACT_SIGNALLED, "sent %s"},
    {ids::IDS_ACT_SUSPENDED, "suspended"},
    {ids::IDS_ACT_RESUMED, "resumed"},
    {ids::IDS_ACT_PRIORITY, "given the priority class %s"},
    {ids::IDS_KILL_PROMPT_MANY, "End these %u processes?"},
    {ids::IDS_KILL_END, "&End (ask the process to exit)"},
    {ids::IDS_KILL_FALLBACK, "Kill it if it has not ended after"},
    {ids::IDS_KILL_FALLBACK_UNIT, " seconds"},
    {ids::IDS_KILL_NO_COMMAND_LINE, "(no command line)"},
    {ids::IDS_KILL_PROMPT_NO_NAME, "End process %u?"},
    {ids::IDS_CONFIRM_SIGNAL_ONE, "Send %s to this process?"},
    {ids::IDS_CONFIRM_SIGNAL_MANY, "Send %s to these %u processes?"},
    {ids::IDS_CONFIRM_SUSPEND_ONE, "Suspend this process?"},
    {ids::IDS_CONFIRM_SUSPEND_MANY, "Suspend these %u processes?"},
    {ids::IDS_CONFIRM_RESUME_ONE, "Resume this process?"},
    {ids::IDS_CONFIRM_RESUME_MANY, "Resume these %u processes?"},
    {ids::IDS_CONFIRM_PRIORITY_MANY, "Give these %u processes the priority class %s?"},
    {ids::IDS_A11Y_PROCESS_LIST, "Process list"},
    {ids::IDS_A11Y_PROCESS_LIST_DESC,
     "The running processes, one a row; Enter opens the file menu, F2 the priority"},
    {ids::IDS_A11Y_FILTER, "Process filter"},
    {ids::IDS_A11Y_FILTER_DESC, "Shows only the processes whose name or path holds this text"},
    {ids::IDS_A11Y_THREADS_DESC, "The threads of the selected process"},
    {ids::IDS_A11Y_MODULES_DESC,
     "The modules (libraries and files) mapped by the selected process"},
    {ids::IDS_A11Y_FILES_DESC, "The files the selected process holds open"},
    {ids::IDS_A11Y_TOOLBAR, "Toolbar"},
    {ids::IDS_A11Y_TOOLBAR_DESC, "Buttons for the frequent commands"},
    {ids::IDS_A11Y_STATUS_BAR, "Status bar"},
    {ids::IDS_A11Y_STATUS_BAR_DESC, "The command help, the system load and the process count"},
    {ids::IDS_A11Y_COUNT, "Process count"},
    {ids::IDS_A11Y_COUNT_DESC, "How many processes the list shows"},
    {ids::IDS_A11Y_LINK_DESC, "A link: Enter or Space opens it"},
    {ids::IDS_A11Y_PRIORITY_EDITOR, "Priority class"},
    {ids::IDS_A11Y_PRIORITY_EDITOR_DESC, "The priority class of the selected process"},
};

// Texts are looked up by id only: an id given twice (two parts of the program that picked the
// same number) would show one of them in the other's place without a word.
constexpr bool IdsAreDistinct()
{
    // Compares each entry with those after it, so each pair is tested once and no entry meets
    // itself. The work grows with the square of the table's length, but it is done by the compiler
    // and costs nothing at run time. The array is unsorted at this point, so comparing neighbours
    // alone would miss duplicates that stand far apart.
    for (std::size_t i = 0; i < std::size(kStrings); ++i)
        for (std::size_t j = i + 1; j < std::size(kStrings); ++j)
            if (kStrings[i].id == kStrings[j].id)
                return false;
    return true;
}
// Turns a repeated id into a build failure. The binary search in LoadString depends on this: with
// two equal ids it would find only the one that sorts first, and the other text could never be
// reached.
static_assert(IdsAreDistinct(), "two texts of the string table share an id");

}  // namespace

// Returns a reference into static storage, so no string is copied and the reference stays good
// until the statics are destroyed at program exit. A missing id is not reported in any way: an id
// declared in the header but left out of the array compiles and simply yields an empty text, so a
// new id needs its entry in the array as well.
const std::string& LoadString(std::uint32_t id)
{
    // The lambda runs once, when the first call reaches this line, and the language makes that
    // initialization safe when several threads arrive together. Later calls see a finished const
    // table and need no lock.
    static const auto table = [] {
        // The size is taken from the array of literals, so adding an entry there needs no change
        // here.
        std::array<std::pair<std::uint32_t, std::string>, std::size(kStrings)> t;
        // Each literal is copied into a std::string here, which is what lets LoadString return a
        // reference to a string instead of making a new one for each call.
        for (std::size_t i = 0; i < std::size(kStrings); ++i)
            t[i] = {kStrings[i].id, kStrings[i].text};
        // Pairs compare by id first and by text only when the ids are equal. As the ids are
        // distinct, the text never decides, and the order is purely by rising id, which the binary
        // search below requires.
        std::sort(t.begin(), t.end());
        return t;
    }();
    // A single shared object for all unknown ids. It has to be static because the function returns
    // a reference, and a local string would be gone by the time the caller read it.
    static const std::string empty;
    // Finds the first entry whose id is not less than the one asked for. The comparison takes a
    // pair on the left and a bare number on the right, so no dummy pair with an empty string has
    // to be made for the search.
    const auto it = std::lower_bound(table.begin(), table.end(), id,
                                     [](const auto& e, std::uint32_t v) { return e.first < v; });
    // The search alone does not prove a match. An id above the highest one gives end(), which must
    // not be dereferenced, so that test comes first. An id that falls in a gap gives the next
    // higher entry, and without the second test the caller would get that neighbour's text. Asking
    // for 62814 stops exactly on its entry and returns "Priority class".
    return it != table.end() && it->first == id ? it->second : empty;
}

// Meant for a command's string as LoadString returns it. An unknown id gives an empty string
// there, which has no line break and comes back empty from here too, so the two calls can be
// chained without a check between them.
std::string PromptOf(const std::string& s)
{
    const std::size_t nl = s.find('\n');
    // For "Refresh list\nRefresh" the break is at position 12, so the first 12 characters,
    // "Refresh list", are returned. The break itself is left out.
    return nl == std::string::npos ? s : s.substr(0, nl);
}

// The counterpart of PromptOf: both look for the first line break, so together they give back the
// whole string except for that break. When there is none, both return the full text, and a command
// with a one-part string shows the same words as prompt and as tip.
std::string TipOf(const std::string& s)
{
    const std::size_t nl = s.find('\n');
    // With the break at 12, the tip of "Refresh list\nRefresh" starts at 13 and is "Refresh". If
    // the break is the last character, nl + 1 equals the length, which substr accepts, and the tip
    // is empty. Further breaks after the first are kept in the tip.
    return nl == std::string::npos ? s : s.substr(nl + 1);
}
