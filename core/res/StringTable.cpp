// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program's fixed texts by id, and the prompt and tip parts of a command's string.
#include "res/StringTable.h"

#include "res/CommandIds.h"
#include "res/Links.h"
#include "util/Format.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Keeps the program's fixed texts in a compile-time array, copies them once into a table sorted by
// id, and answers lookups from that copy. LoadString, TranslateStrings and StringSources share the
// sorted table; the first of them to run builds it through LoadedTable. TranslateStrings changes
// only the current text of an entry and keeps the source beside it, so a later call starts again
// from the source. PromptOf and TipOf don't touch the table: they cut a command's text, as
// LoadString gave it, at its first line break.
struct Entry {
    // Ids from the namespaces ids and cmd share this one number space, so a number chosen for a
    // new text must be free in both. The order of the entries doesn't matter, since LoadedTable
    // sorts its copy.
    std::uint32_t id;
    // Must be a constant, non-null string: the array is constexpr, and LoadedTable builds a
    // std::string from this pointer. String literals live as long as the program, so the pointer
    // can be handed on without copying the characters.
    const char* text;
};

// The texts of the user's language are marked for the translation template; the names and
// addresses (and the document template built from them) are the same in every language.
constexpr Entry kStrings[] = {
    {ids::IDS_MAIN_DOC_TEMPLATE,
     "Kestrum 5.25 - " KES_SITE_ADDRESS "\n\nKestr\n\n\nKestrum50.Document\nKestr Document"},
    {cmd::ID_VIEW_MODULES, KES_TRANSLATE_NOOP("Strings", "Show modules bar\nModules")},
    {cmd::ID_VIEW_THREADS, KES_TRANSLATE_NOOP("Strings", "Show threads bar\nThreads")},
    {cmd::ID_REFRESH, KES_TRANSLATE_NOOP("Strings", "Refresh list\nRefresh")},
    {cmd::ID_KILL, KES_TRANSLATE_NOOP("Strings", "Terminate selected item\nKill")},
    {cmd::ID_NOTIFY,
     KES_TRANSLATE_NOOP("Strings", "Ask the selected process to close its windows\nNotify")},
    {cmd::ID_AUTO_UPDATE, KES_TRANSLATE_NOOP("Strings", "Update list automatically\nAuto Update")},
    {cmd::ID_FIND_MODULE, KES_TRANSLATE_NOOP("Strings", "Find module in processes\nFind Module")},
    {cmd::ID_RESTORE, KES_TRANSLATE_NOOP("Strings", "Restore the main window\nRestore")},
    {cmd::ID_AUTO_RESIZE,
     KES_TRANSLATE_NOOP("Strings", "Resize columns by width automatically\nAuto Resize")},
    {cmd::ID_RATE_HIGHEST, KES_TRANSLATE_NOOP("Strings", "Update every second\nHighest")},
    {cmd::ID_RATE_ABOVE_NORMAL,
     KES_TRANSLATE_NOOP("Strings", "Update every 2 seconds\nAbove Normal")},
    {cmd::ID_RATE_NORMAL, KES_TRANSLATE_NOOP("Strings", "Update every 3 seconds\nNormal")},
    {cmd::ID_RATE_BELOW_NORMAL,
     KES_TRANSLATE_NOOP("Strings", "Update every 5 seconds\nBelow Normal")},
    {cmd::ID_RATE_LOWEST, KES_TRANSLATE_NOOP("Strings", "Update every 10 seconds\nLowest")},
    {cmd::ID_SUSPEND_THREAD,
     KES_TRANSLATE_NOOP("Strings", "Suspend or resume the selected thread\nSuspend")},
    {cmd::ID_ALL_MODULES,
     KES_TRANSLATE_NOOP("Strings", "Show the modules of all processes\nAll Modules")},
    {cmd::ID_CALC_SIZE,
     KES_TRANSLATE_NOOP("Strings", "Add up the sizes of the listed modules\nCalc Size")},
    {cmd::ID_PROPERTIES,
     KES_TRANSLATE_NOOP("Strings", "Show the properties of the selected file\nProperties")},
    {cmd::ID_CUSTOMIZE_TOOLBAR,
     KES_TRANSLATE_NOOP("Strings", "Arrange the toolbar buttons\nCustomize Toolbar")},
    {cmd::ID_GRID_LINES, KES_TRANSLATE_NOOP("Strings", "Show grid lines in the lists\nGrid Lines")},
    {cmd::ID_ON_INTERNET,
     KES_TRANSLATE_NOOP("Strings", "Visit to Kestrum Home Page\nKestrum On Internet")},
    {cmd::ID_SEND_EMAIL,
     KES_TRANSLATE_NOOP("Strings", "Write an e-mail to the authors\nSend Email")},
    {cmd::ID_SHOW_APPS_ONLY,
     KES_TRANSLATE_NOOP("Strings",
                        "Show applications only in processes list\nShow Applications Only")},
    {cmd::ID_EXTERNAL_VIEWERS,
     KES_TRANSLATE_NOOP(
         "Strings",
         "Configure external viewers for processes and modules\nConfigure External Viewers")},
    {cmd::ID_CUSTOMIZE_KEYBOARD,
     KES_TRANSLATE_NOOP("Strings", "Customize the keyboard\nCustomize Keyboard")},
    {cmd::ID_SUPPORT, KES_TRANSLATE_NOOP("Strings", "Open the support page\nSupport")},
    {cmd::ID_FORUM, KES_TRANSLATE_NOOP("Strings", "Open the forum\nForum")},
    {cmd::ID_TREE_VIEW,
     KES_TRANSLATE_NOOP("Strings", "Show the processes under their parents\nTree View")},
    {cmd::ID_FILTER,
     KES_TRANSLATE_NOOP(
         "Strings", "Filter the process list by name, path, command line, user or PID\nFilter")},
    {ids::IDS_FILTER_PLACEHOLDER, KES_TRANSLATE_NOOP("Strings", "Filter (Ctrl+L)")},
    {ids::IDS_PROCESS_COUNT, KES_TRANSLATE_NOOP("Strings", "%d processes")},
    {ids::IDS_PROCESS_COUNT_FILTERED, KES_TRANSLATE_NOOP("Strings", "%d of %d processes")},
    {cmd::ID_FILE_OPEN, KES_TRANSLATE_NOOP("Strings", "Start a new process\nCreate Process")},
    {cmd::ID_FILE_SAVE, KES_TRANSLATE_NOOP("Strings", "Save the list as a text file\nSave")},
    {cmd::ID_FILE_PRINT_SETUP,
     KES_TRANSLATE_NOOP("Strings", "Change the printer and printing options\nPrint Setup")},
    {cmd::ID_FILE_PRINT, KES_TRANSLATE_NOOP("Strings", "Print the list\nPrint")},
    {cmd::ID_FILE_PRINT_DIRECT,
     KES_TRANSLATE_NOOP("Strings", "Print the list with the current options\nQuick Print")},
    {cmd::ID_FILE_PRINT_PREVIEW,
     KES_TRANSLATE_NOOP("Strings", "Display full pages\nPrint Preview")},
    {cmd::ID_FILE_MRU_FILE1, KES_TRANSLATE_NOOP("Strings", "Open this document\nRecent File")},
    {cmd::ID_EDIT_COPY,
     KES_TRANSLATE_NOOP("Strings", "Copy the selection and put it on the Clipboard\nCopy")},
    {cmd::ID_APP_ABOUT,
     KES_TRANSLATE_NOOP(
         "Strings", "Display program information, version number and copyright\nAbout Kestrum")},
    {cmd::ID_APP_EXIT, KES_TRANSLATE_NOOP("Strings", "Quit the application\nExit")},
    {cmd::ID_NEXT_PANE, KES_TRANSLATE_NOOP("Strings", "Switch to the next window pane\nNext Pane")},
    {cmd::ID_PREV_PANE,
     KES_TRANSLATE_NOOP("Strings", "Switch back to the previous window pane\nPrevious Pane")},
    {cmd::ID_VIEW_TOOLBAR,
     KES_TRANSLATE_NOOP("Strings", "Show or hide the toolbar\nToggle ToolBar")},
    {cmd::ID_VIEW_STATUS_BAR,
     KES_TRANSLATE_NOOP("Strings", "Show or hide the status bar\nToggle StatusBar")},
    {ids::IDS_APP_TITLE, KES_TRANSLATE_NOOP("Strings", "Kestrum")},
    {ids::IDS_COL_PARENT_PROCESS, KES_TRANSLATE_NOOP("Strings", "Parent Process")},
    {ids::IDS_COL_THREADS_COUNT, KES_TRANSLATE_NOOP("Strings", "Threads Count")},
    {ids::IDS_THREADS_TITLE, KES_TRANSLATE_NOOP("Strings", "Threads")},
    {ids::IDS_MODULES_TITLE, KES_TRANSLATE_NOOP("Strings", "Modules")},
    {ids::IDS_COL_THREAD_BASE_PRIORITY, KES_TRANSLATE_NOOP("Strings", "Thread Base Priority")},
    {ids::IDS_COL_REFERENCES, KES_TRANSLATE_NOOP("Strings", "References")},
    {ids::IDS_COL_MODULE, KES_TRANSLATE_NOOP("Strings", "Module")},
    {ids::IDS_COL_PATH, KES_TRANSLATE_NOOP("Strings", "Path")},
    {ids::IDS_FOUND_MODULES, KES_TRANSLATE_NOOP("Strings", "Found %d modules.")},
    {ids::IDS_KILL_PROMPT, KES_TRANSLATE_NOOP("Strings", "End process %s (PID %u)?")},
    {ids::IDS_KILL_FAILED, KES_TRANSLATE_NOOP("Strings", "Cant kill\n%s.")},
    {ids::IDS_EXE_FILTER,
     KES_TRANSLATE_NOOP("Strings", "Executable Files (*.exe)|*.exe|All Files (*.*)|*.*||")},
    {ids::IDS_CANNOT_CREATE_PROCESS, KES_TRANSLATE_NOOP("Strings", "Cannot create process %s.")},
    {ids::IDS_TEXT_FILTER,
     KES_TRANSLATE_NOOP("Strings", "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||")},
    {ids::IDS_PROCESSES_TITLE, KES_TRANSLATE_NOOP("Strings", "Processes")},
    {ids::IDS_ERROR_TEXT, KES_TRANSLATE_NOOP("Strings", "Error:\n%s")},
    {ids::IDS_MODULES_SIZE_SUMMARY, KES_TRANSLATE_NOOP("Strings", "Size: %s kb\nModules: %d")},
    {ids::IDS_NOTICE_TEXT, KES_NOTICE_TEXT},
    {ids::IDS_AUTHORS_NAME, KES_AUTHORS_NAME},
    {ids::IDS_SITE_ADDRESS, KES_SITE_ADDRESS},
    {ids::IDS_REPORT_ON_FAIL, KES_TRANSLATE_NOOP("Strings", "Report On Fail")},
    {ids::IDS_COL_PROCESS_PRIORITY, KES_TRANSLATE_NOOP("Strings", "Process Priority")},
    {ids::IDS_PRIORITY_FAILED, KES_TRANSLATE_NOOP("Strings", "Cant changed priority of %s.")},
    {ids::IDS_STATE_NOT_DEFINED, KES_TRANSLATE_NOOP("Strings", "Not Defined")},
    {ids::IDS_STATE_RUNNING, KES_TRANSLATE_NOOP("Strings", "Running")},
    {ids::IDS_STATE_NOT_RESPONDING, KES_TRANSLATE_NOOP("Strings", "Not Responding")},
    {ids::IDS_COL_STATE, KES_TRANSLATE_NOOP("Strings", "State")},
    {ids::IDS_REMOVE_HANDLER_PROMPT, KES_TRANSLATE_NOOP("Strings", "Remove handler \"%s\"?")},
    {ids::IDS_CANNOT_WRITE, KES_TRANSLATE_NOOP("Strings", "Cannot write %s.\n\n%s")},
    {ids::IDS_FILE_MENU_OPEN, KES_TRANSLATE_NOOP("Strings", "&Open")},
    {ids::IDS_FILE_MENU_OPEN_WITH, KES_TRANSLATE_NOOP("Strings", "Open &With")},
    {ids::IDS_FILE_MENU_OPEN_FOLDER, KES_TRANSLATE_NOOP("Strings", "Open Containing &Folder")},
    {ids::IDS_FILE_MENU_COPY_PATH, KES_TRANSLATE_NOOP("Strings", "Copy &Path")},
    {ids::IDS_FILE_MENU_PROPERTIES, KES_TRANSLATE_NOOP("Strings", "P&roperties…")},
    {ids::IDS_PROPERTIES_TITLE, KES_TRANSLATE_NOOP("Strings", "Properties of %s")},
    {ids::IDS_PROP_PATH, KES_TRANSLATE_NOOP("Strings", "Path:")},
    {ids::IDS_PROP_TYPE, KES_TRANSLATE_NOOP("Strings", "Type:")},
    {ids::IDS_PROP_SIZE, KES_TRANSLATE_NOOP("Strings", "Size:")},
    {ids::IDS_PROP_OWNER, KES_TRANSLATE_NOOP("Strings", "Owner:")},
    {ids::IDS_PROP_MODE, KES_TRANSLATE_NOOP("Strings", "Mode:")},
    {ids::IDS_PROP_MODIFIED, KES_TRANSLATE_NOOP("Strings", "Modified:")},
    {ids::IDS_PROP_ACCESSED, KES_TRANSLATE_NOOP("Strings", "Accessed:")},
    {ids::IDS_PROP_CHANGED, KES_TRANSLATE_NOOP("Strings", "Changed:")},
    {ids::IDS_PROP_CREATED, KES_TRANSLATE_NOOP("Strings", "Created:")},
    {ids::IDS_PROP_DESCRIPTION, KES_TRANSLATE_NOOP("Strings", "Description:")},
    {ids::IDS_PROP_FILE_VERSION, KES_TRANSLATE_NOOP("Strings", "File version:")},
    {ids::IDS_PROP_PRODUCT, KES_TRANSLATE_NOOP("Strings", "Product:")},
    {ids::IDS_PROP_PRODUCT_VERSION, KES_TRANSLATE_NOOP("Strings", "Product version:")},
    {ids::IDS_PROP_COMPANY, KES_TRANSLATE_NOOP("Strings", "Company:")},
    {ids::IDS_PROP_COPYRIGHT, KES_TRANSLATE_NOOP("Strings", "Copyright:")},
    {ids::IDS_BYTES_FORMAT, KES_TRANSLATE_NOOP("Strings", "%s bytes")},
    {ids::IDS_COL_PROCESS_ID, KES_TRANSLATE_NOOP("Strings", "Process ID")},
    {ids::IDS_COL_PID, KES_TRANSLATE_NOOP("Strings", "PID")},
    {ids::IDS_COL_USER, KES_TRANSLATE_NOOP("Strings", "User")},
    {ids::IDS_COL_CPU, KES_TRANSLATE_NOOP("Strings", "CPU %")},
    {ids::IDS_COL_MEMORY, KES_TRANSLATE_NOOP("Strings", "Memory")},
    {ids::IDS_COL_VIRTUAL, KES_TRANSLATE_NOOP("Strings", "Virtual")},
    {ids::IDS_COL_COMMAND_LINE, KES_TRANSLATE_NOOP("Strings", "Command Line")},
    {ids::IDS_COL_STARTED, KES_TRANSLATE_NOOP("Strings", "Started")},
    {ids::IDS_COL_PROCESS_STATE, KES_TRANSLATE_NOOP("Strings", "Process State")},
    {ids::IDS_PSTATE_RUNNING, KES_TRANSLATE_NOOP("Strings", "Running")},
    {ids::IDS_PSTATE_SLEEPING, KES_TRANSLATE_NOOP("Strings", "Sleeping")},
    {ids::IDS_PSTATE_DISK_SLEEP, KES_TRANSLATE_NOOP("Strings", "Disk Sleep")},
    {ids::IDS_PSTATE_STOPPED, KES_TRANSLATE_NOOP("Strings", "Stopped")},
    {ids::IDS_PSTATE_TRACED, KES_TRANSLATE_NOOP("Strings", "Traced")},
    {ids::IDS_PSTATE_ZOMBIE, KES_TRANSLATE_NOOP("Strings", "Zombie")},
    {ids::IDS_PSTATE_IDLE, KES_TRANSLATE_NOOP("Strings", "Idle")},
    {ids::IDS_PSTATE_DEAD, KES_TRANSLATE_NOOP("Strings", "Dead")},
    {ids::IDS_SYSTEM_SUMMARY, KES_TRANSLATE_NOOP("Strings", "CPU %s%%  Memory %s of %s")},
    {ids::IDS_SYSTEM_SUMMARY_NO_CPU, KES_TRANSLATE_NOOP("Strings", "Memory %s of %s")},
    {ids::IDS_SYSTEM_SUMMARY_NO_MEMORY, KES_TRANSLATE_NOOP("Strings", "CPU %s%%")},
    {ids::IDS_COL_EXTENSION, KES_TRANSLATE_NOOP("Strings", "Extension")},
    {ids::IDS_COL_MODULE_SIZE, KES_TRANSLATE_NOOP("Strings", "Module Size")},
    {ids::IDS_COL_FILE_SIZE, KES_TRANSLATE_NOOP("Strings", "File Size")},
    {ids::IDS_COL_GLOBAL_REFS, KES_TRANSLATE_NOOP("Strings", "Global References")},
    {ids::IDS_COL_LOCAL_REFS, KES_TRANSLATE_NOOP("Strings", "Local References")},
    {ids::IDS_COL_BASE_ADDRESS, KES_TRANSLATE_NOOP("Strings", "Base Address")},
    {ids::IDS_COL_ENTRY_POINT, KES_TRANSLATE_NOOP("Strings", "Entry Point")},
    {ids::IDS_COL_DELTA_PRIORITY, KES_TRANSLATE_NOOP("Strings", "Delta Priority")},
    {ids::IDS_COL_SUSPENDED, KES_TRANSLATE_NOOP("Strings", "Suspended")},
    {ids::IDS_COL_THREAD_WINDOWS, KES_TRANSLATE_NOOP("Strings", "Thread Windows Count")},
    {ids::IDS_YES, KES_TRANSLATE_NOOP("Strings", "Yes")},
    {ids::IDS_NO, KES_TRANSLATE_NOOP("Strings", "No")},
    {ids::IDS_THREAD_STOPPED, KES_TRANSLATE_NOOP("Strings", "Stopped")},
    {ids::IDS_THREAD_STOPPED_PROMPT,
     KES_TRANSLATE_NOOP(
         "Strings",
         "Stopped by a signal from another program: only SIGCONT to its whole process resumes it")},
    {ids::IDS_FIND_MODULE_TITLE, KES_TRANSLATE_NOOP("Strings", "Find Module")},
    {ids::IDS_FIND_MODULE_PROMPT,
     KES_TRANSLATE_NOOP(
         "Strings",
         "Enter module name or wild card template:\ne.g.: libc.so.6,\nlibc??.so*, libss*.so*")},
    {ids::IDS_FILE_REPLACED,
     KES_TRANSLATE_NOOP("Strings",
                        "The file was replaced or removed on disk after it was loaded.")},
    {cmd::ID_VIEW_FILES, KES_TRANSLATE_NOOP("Strings", "Show files bar\nFiles")},
    {ids::IDS_FILES_TITLE, KES_TRANSLATE_NOOP("Strings", "Files")},
    {ids::IDS_COL_FD, KES_TRANSLATE_NOOP("Strings", "FD")},
    {ids::IDS_COL_FILE_TYPE, KES_TRANSLATE_NOOP("Strings", "Type")},
    {ids::IDS_COL_TARGET, KES_TRANSLATE_NOOP("Strings", "Target")},
    {ids::IDS_COL_POSITION, KES_TRANSLATE_NOOP("Strings", "Position")},
    {ids::IDS_COL_FLAGS, KES_TRANSLATE_NOOP("Strings", "Flags")},
    {ids::IDS_COL_PROTOCOL, KES_TRANSLATE_NOOP("Strings", "Protocol")},
    {ids::IDS_COL_LOCAL_ADDRESS, KES_TRANSLATE_NOOP("Strings", "Local Address")},
    {ids::IDS_COL_REMOTE_ADDRESS, KES_TRANSLATE_NOOP("Strings", "Remote Address")},
    {ids::IDS_COL_SOCKET_STATE, KES_TRANSLATE_NOOP("Strings", "Socket State")},
    {ids::IDS_FILE_TYPE_FILE, KES_TRANSLATE_NOOP("Strings", "File")},
    {ids::IDS_FILE_TYPE_DIRECTORY, KES_TRANSLATE_NOOP("Strings", "Directory")},
    {ids::IDS_FILE_TYPE_SOCKET, KES_TRANSLATE_NOOP("Strings", "Socket")},
    {ids::IDS_FILE_TYPE_PIPE, KES_TRANSLATE_NOOP("Strings", "Pipe")},
    {ids::IDS_FILE_TYPE_ANON_INODE, KES_TRANSLATE_NOOP("Strings", "Anon Inode")},
    {ids::IDS_FILE_TYPE_DEVICE, KES_TRANSLATE_NOOP("Strings", "Device")},
    {ids::IDS_FILE_TYPE_OTHER, KES_TRANSLATE_NOOP("Strings", "Other")},
    {ids::IDS_FILES_CANNOT_READ, KES_TRANSLATE_NOOP("Strings", "cannot read the open files: %s")},
    {ids::IDS_ALT_TAB_SUFFIX, KES_TRANSLATE_NOOP("Strings", " - Press ENTER")},
    {ids::IDS_REMOVE_FROM_TOOLBAR, KES_TRANSLATE_NOOP("Strings", "Remove From ToolBar")},
    {ids::IDS_MENU_TIP_DEFAULT_BODY, KES_TRANSLATE_NOOP("Strings", "Tip Text")},
    {ids::IDS_MENU_TIP_DEFAULT_TITLE, KES_TRANSLATE_NOOP("Strings", "Tip")},
    {ids::IDS_CUSTOMIZE_TOOLBAR_TITLE, KES_TRANSLATE_NOOP("Strings", "Customize Toolbar")},
    {ids::IDS_CUSTOMIZE_AVAILABLE, KES_TRANSLATE_NOOP("Strings", "Available buttons:")},
    {ids::IDS_CUSTOMIZE_CURRENT, KES_TRANSLATE_NOOP("Strings", "Toolbar buttons:")},
    {ids::IDS_CUSTOMIZE_ADD, KES_TRANSLATE_NOOP("Strings", "&Add ->")},
    {ids::IDS_CUSTOMIZE_REMOVE, KES_TRANSLATE_NOOP("Strings", "<- &Remove")},
    {ids::IDS_CUSTOMIZE_RESET, KES_TRANSLATE_NOOP("Strings", "R&eset")},
    {ids::IDS_CUSTOMIZE_MOVE_UP, KES_TRANSLATE_NOOP("Strings", "Move &Up")},
    {ids::IDS_CUSTOMIZE_MOVE_DOWN, KES_TRANSLATE_NOOP("Strings", "Move &Down")},
    {ids::IDS_CUSTOMIZE_CLOSE, KES_TRANSLATE_NOOP("Strings", "&Close")},
    {ids::IDS_CUSTOMIZE_SEPARATOR, KES_TRANSLATE_NOOP("Strings", "Separator")},
    {ids::IDS_PROGRAM_FILTER, KES_TRANSLATE_NOOP("Strings", "Programs|*|All Files (*.*)|*.*||")},
    {cmd::ID_SIGNAL_TERM,
     KES_TRANSLATE_NOOP("Strings", "Send TERM to the selected processes: ask them to exit\nTERM")},
    {cmd::ID_SIGNAL_HUP,
     KES_TRANSLATE_NOOP(
         "Strings", "Send HUP to the selected processes: hang up, or reload for a daemon\nHUP")},
    {cmd::ID_SIGNAL_INT,
     KES_TRANSLATE_NOOP("Strings",
                        "Send INT to the selected processes: interrupt, as Ctrl+C does\nINT")},
    {cmd::ID_SIGNAL_QUIT,
     KES_TRANSLATE_NOOP("Strings",
                        "Send QUIT to the selected processes: quit with a core dump\nQUIT")},
    {cmd::ID_SIGNAL_USR1,
     KES_TRANSLATE_NOOP("Strings",
                        "Send USR1 to the selected processes: the program's own meaning\nUSR1")},
    {cmd::ID_SIGNAL_USR2,
     KES_TRANSLATE_NOOP("Strings",
                        "Send USR2 to the selected processes: the program's own meaning\nUSR2")},
    {cmd::ID_SIGNAL_STOP,
     KES_TRANSLATE_NOOP("Strings", "Send STOP to the selected processes: stop every thread\nSTOP")},
    {cmd::ID_SIGNAL_CONT,
     KES_TRANSLATE_NOOP("Strings",
                        "Send CONT to the selected processes: continue stopped ones\nCONT")},
    {cmd::ID_SIGNAL_KILL,
     KES_TRANSLATE_NOOP("Strings", "Send KILL to the selected processes: end them at once\nKILL")},
    {cmd::ID_SUSPEND_PROCESS,
     KES_TRANSLATE_NOOP("Strings", "Stop every thread of the selected processes\nSuspend Process")},
    {cmd::ID_RESUME_PROCESS,
     KES_TRANSLATE_NOOP("Strings", "Let the selected stopped processes run again\nResume Process")},
    {ids::IDS_ACT_AND_MORE, KES_TRANSLATE_NOOP("Strings", "and %u more")},
    {ids::IDS_ACT_FAILED_ONE, KES_TRANSLATE_NOOP("Strings", "The process could not be %s:")},
    {ids::IDS_ACT_FAILED_MANY,
     KES_TRANSLATE_NOOP("Strings", "%u of %u processes could not be %s:")},
    {ids::IDS_ACT_ENDED, KES_TRANSLATE_NOOP("Strings", "ended")},
    {ids::IDS_ACT_SIGNALLED, KES_TRANSLATE_NOOP("Strings", "sent %s")},
    {ids::IDS_ACT_SUSPENDED, KES_TRANSLATE_NOOP("Strings", "suspended")},
    {ids::IDS_ACT_RESUMED, KES_TRANSLATE_NOOP("Strings", "resumed")},
    {ids::IDS_ACT_PRIORITY, KES_TRANSLATE_NOOP("Strings", "given the priority class %s")},
    {ids::IDS_KILL_PROMPT_MANY, KES_TRANSLATE_NOOP("Strings", "End these %u processes?")},
    {ids::IDS_KILL_END, KES_TRANSLATE_NOOP("Strings", "&End (ask the process to exit)")},
    {ids::IDS_KILL_FALLBACK, KES_TRANSLATE_NOOP("Strings", "Kill it if it has not ended after")},
    {ids::IDS_KILL_FALLBACK_UNIT, KES_TRANSLATE_NOOP("Strings", " seconds")},
    {ids::IDS_KILL_NO_COMMAND_LINE, KES_TRANSLATE_NOOP("Strings", "(no command line)")},
    {ids::IDS_KILL_PROMPT_NO_NAME, KES_TRANSLATE_NOOP("Strings", "End process %u?")},
    {ids::IDS_CONFIRM_SIGNAL_ONE, KES_TRANSLATE_NOOP("Strings", "Send %s to this process?")},
    {ids::IDS_CONFIRM_SIGNAL_MANY, KES_TRANSLATE_NOOP("Strings", "Send %s to these %u processes?")},
    {ids::IDS_CONFIRM_SUSPEND_ONE, KES_TRANSLATE_NOOP("Strings", "Suspend this process?")},
    {ids::IDS_CONFIRM_SUSPEND_MANY, KES_TRANSLATE_NOOP("Strings", "Suspend these %u processes?")},
    {ids::IDS_CONFIRM_RESUME_ONE, KES_TRANSLATE_NOOP("Strings", "Resume this process?")},
    {ids::IDS_CONFIRM_RESUME_MANY, KES_TRANSLATE_NOOP("Strings", "Resume these %u processes?")},
    {ids::IDS_CONFIRM_PRIORITY_MANY,
     KES_TRANSLATE_NOOP("Strings", "Give these %u processes the priority class %s?")},
    {ids::IDS_A11Y_PROCESS_LIST, KES_TRANSLATE_NOOP("Strings", "Process list")},
    {ids::IDS_A11Y_PROCESS_LIST_DESC,
     KES_TRANSLATE_NOOP(
         "Strings",
         "The running processes, one a row; Enter opens the file menu, F2 the priority")},
    {ids::IDS_A11Y_FILTER, KES_TRANSLATE_NOOP("Strings", "Process filter")},
    {ids::IDS_A11Y_FILTER_DESC,
     KES_TRANSLATE_NOOP("Strings", "Shows only the processes whose name or path holds this text")},
    {ids::IDS_A11Y_THREADS_DESC,
     KES_TRANSLATE_NOOP("Strings", "The threads of the selected process")},
    {ids::IDS_A11Y_MODULES_DESC,
     KES_TRANSLATE_NOOP("Strings",
                        "The modules (libraries and files) mapped by the selected process")},
    {ids::IDS_A11Y_FILES_DESC,
     KES_TRANSLATE_NOOP("Strings", "The files the selected process holds open")},
    {ids::IDS_A11Y_TOOLBAR, KES_TRANSLATE_NOOP("Strings", "Toolbar")},
    {ids::IDS_A11Y_TOOLBAR_DESC,
     KES_TRANSLATE_NOOP("Strings", "Buttons for the frequent commands")},
    {ids::IDS_A11Y_STATUS_BAR, KES_TRANSLATE_NOOP("Strings", "Status bar")},
    {ids::IDS_A11Y_STATUS_BAR_DESC,
     KES_TRANSLATE_NOOP("Strings", "The command help, the system load and the process count")},
    {ids::IDS_A11Y_COUNT, KES_TRANSLATE_NOOP("Strings", "Process count")},
    {ids::IDS_A11Y_COUNT_DESC, KES_TRANSLATE_NOOP("Strings", "How many processes the list shows")},
    {ids::IDS_A11Y_LINK_DESC, KES_TRANSLATE_NOOP("Strings", "A link: Enter or Space opens it")},
    {ids::IDS_A11Y_PRIORITY_EDITOR, KES_TRANSLATE_NOOP("Strings", "Priority class")},
    {ids::IDS_A11Y_PRIORITY_EDITOR_DESC,
     KES_TRANSLATE_NOOP("Strings", "The priority class of the selected process")},
};

// Texts are looked up by id only: an id given twice (two parts of the program that picked the
// same number) would show one of them in the other's place without a word.
constexpr bool IdsAreDistinct()
{
    // Compares each pair once, with j starting after i so that an entry is never compared with
    // itself. The number of comparisons grows with the square of the table's size, but the
    // static_assert below has them done while compiling, so starting the program costs nothing
    // extra. For example, a new entry numbered 62310 would meet IDS_YES here and end the search
    // with false.
    for (std::size_t i = 0; i < std::size(kStrings); ++i)
        for (std::size_t j = i + 1; j < std::size(kStrings); ++j)
            if (kStrings[i].id == kStrings[j].id)
                return false;
    // Reached only when no pair matched. This covers the ids that have an entry in kStrings; a
    // constant declared in the header without an entry isn't seen here, and LoadString gives an
    // empty text for it.
    return true;
}
// Stops the build on a duplicate. The lookup relies on this too: with two equal ids the binary
// search would find whichever entry the sort happened to put first, and the other text could never
// be reached.
static_assert(IdsAreDistinct(), "two texts of the string table share an id");

// The texts in id order, each beside its source text; the texts are the sources until a
// translator replaces them.
struct Loaded {
    // The sort key of the table. It must not change once the table is built, or the binary search
    // in LoadString could miss entries that are there.
    std::uint32_t id;
    // The untranslated text, pointing at the same characters as the entry in kStrings. It is what
    // a translator is asked about, what a translation's format is checked against, and what the
    // entry falls back to, so TranslateStrings leaves it alone.
    const char* source;
    // The text LoadString hands out. It is a string of its own because a translation is made at
    // run time and has to be stored somewhere that outlives the translator's call.
    std::string text;
};

// Gives the one shared table, building it on the first call. The reference is not const because
// TranslateStrings writes through it; the other callers only read. No caller may add, remove or
// reorder entries: LoadString needs the id order, and the references it has given out point into
// the elements.
std::vector<Loaded>& LoadedTable()
{
    // A static local is initialised once, even when several threads make the first call together:
    // the others wait until the lambda has returned. That protection covers the building only.
    // Later writes by TranslateStrings take no lock, which is why it has to run before other
    // threads read texts.
    static std::vector<Loaded> table = [] {
        // Filled and sorted as a local first, so that the static table is complete and in order
        // before any caller can see it.
        std::vector<Loaded> t;
        // The final size is known, so one allocation is enough and no strings are moved while the
        // table fills.
        t.reserve(std::size(kStrings));
        // The text goes in twice: as the source pointer and as a std::string copy that serves as
        // the current text. A program that never calls TranslateStrings therefore reads the source
        // texts without any further step.
        for (const Entry& e : kStrings)
            t.push_back({e.id, e.text, e.text});
        // The array is grouped by subject, not by number: the filter placeholder, 62600, comes
        // long before the application title, 57344. The binary search in LoadString needs
        // ascending ids. std::sort doesn't keep the order of equal keys, but the ids are distinct,
        // so there is just one possible result.
        std::sort(t.begin(), t.end(), [](const Loaded& a, const Loaded& b) { return a.id < b.id; });
        // Initialises the static table with the finished vector; its size doesn't change after
        // this.
        return t;
    }();
    // The table lasts until the program's statics are destroyed at exit, so returning a reference
    // to it is valid for callers during normal running.
    return table;
}

}  // namespace

// Finds the text by binary search and returns a reference into the table, without copying. The
// reference keeps naming the same entry, since the vector never grows, but a later
// TranslateStrings assigns a new text to that entry: a pointer taken earlier with c_str() may then
// no longer be valid. Code that must keep a text across a change of translation should copy it.
const std::string& LoadString(std::uint32_t id)
{
    // The result is a reference, so an unknown id needs a string that outlives the call. One
    // static object serves all misses; returning a temporary here would leave the caller with a
    // dangling reference.
    static const std::string empty;
    // Taken as const because a lookup must not alter the shared table. If this is the first use of
    // the table, the call also builds and sorts it.
    const std::vector<Loaded>& table = LoadedTable();
    // Gives the first entry whose id is not less than the one wanted. The comparison takes the
    // entry first and the plain number second, the order std::lower_bound calls it in, so no dummy
    // Loaded has to be made for the search.
    const auto it = std::lower_bound(table.begin(), table.end(), id,
                                     [](const Loaded& e, std::uint32_t v) { return e.id < v; });
    // The search also stops somewhere for an id that isn't there: on the next larger entry, or at
    // the end when the id is above all others. Both tests are therefore needed, and the end test
    // must come first because end() may not be dereferenced. For 62311 the search stops on IDS_NO
    // itself and gives its text, "No" until translated.
    return it != table.end() && it->id == id ? it->text : empty;
}

// Sets each entry's current text anew from its source, never from an earlier translation, so it
// can be called again for another language or with an empty function to undo one. If the
// translator throws, the entries already passed keep their new texts and the rest keep their old
// ones.
void TranslateStrings(const StringTranslator& translate)
{
    // Goes through all entries, including those not marked with KES_TRANSLATE_NOOP, such as the
    // authors' name; for these the translator is expected to have nothing, and the source stays.
    // The loop variable must be a reference, or the new texts would go into copies.
    for (Loaded& e : LoadedTable()) {
        // Calling an empty std::function throws std::bad_function_call, so it is tested first and
        // an empty text stands in, which selects the source below. The context must equal the
        // "Strings" given in the marks, or the translator would look in the wrong group. The id
        // isn't passed on: IDS_STATE_RUNNING and IDS_PSTATE_RUNNING both ask for "Running" with
        // the same arguments, so the translator can't tell them apart.
        std::string text = translate ? translate(kStringsContext, e.source) : std::string();
        // A translator without a translation for this text gives an empty one or the source.
        // Many texts are formats for StrFormat: a translation that asks for other arguments than
        // the source (a "%s" for a "%d", a "%n") would read or write what was never passed, so
        // it is not taken.
        e.text = text.empty() || !IsSafeFormatReplacement(e.source, text) ? std::string(e.source)
                                                                          : std::move(text);
    }
}

// Lists the table for callers that need every text and not just one, such as a check that goes
// through all ids. The result is the same before and after TranslateStrings, because it is made
// from the sources and not from the current texts.
std::vector<StringSource> StringSources()
{
    // A new vector on each call, owned by the caller, who may change or sort it without affecting
    // the lookups.
    std::vector<StringSource> sources;
    // Walking the sorted table, and not kStrings, is what gives the promised id order. Only the
    // number and the pointer are copied; the characters stay in the program's literals, so the
    // pointers remain good after the vector is gone.
    for (const Loaded& e : LoadedTable())
        sources.push_back({e.id, e.source});
    // Holds as many elements as kStrings has entries, since the loop leaves none out.
    return sources;
}

// Works on any text, translated or not, and returns a copy. A translated command text needs its
// own line break between the two parts: without one, this and TipOf would both give the whole
// text.
std::string PromptOf(const std::string& s)
{
    // Only the first break counts. In "Refresh list\nRefresh" it is at index 12.
    const std::size_t nl = s.find('\n');
    // The index of the break is also the number of characters before it, so substr(0, 12) gives
    // "Refresh list" without the break. A text that starts with a break gives an empty prompt.
    return nl == std::string::npos ? s : s.substr(0, nl);
}

// The counterpart of PromptOf, cutting at the same break, so that for a text with a break the
// prompt, the break and the tip together make up the whole text again.
std::string TipOf(const std::string& s)
{
    // Searches from the front, as PromptOf does. Searching from the back would agree only for
    // texts with a single break; with more, the parts between would be lost from both results.
    const std::size_t nl = s.find('\n');
    // Starts one past the break to leave it out: for "Refresh list\nRefresh" that is index 13,
    // giving "Refresh". Any further breaks stay in the tip. When the break is the last character,
    // nl + 1 equals the length, which substr accepts and answers with an empty string. The npos
    // test has to come first, since npos + 1 wraps round to 0.
    return nl == std::string::npos ? s : s.substr(nl + 1);
}
