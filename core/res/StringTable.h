// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The string ids of the program's fixed texts and the lookup that gives a text by its id.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Marks a fixed text for the translation tools: the text itself. Qt's lupdate reads it as
// QT_TRANSLATE_NOOP (run with -tr-function-alias QT_TRANSLATE_NOOP+=KES_TRANSLATE_NOOP), so the
// template lists the text under the context given, the name of its table: "Strings" for this
// table, "Menus" for the menu tables.
#define KES_TRANSLATE_NOOP(context, text) text

// The translation context of the string table's texts.
inline constexpr const char* kStringsContext = "Strings";

// The program's fixed texts under their numeric ids. The GUI and the command-line tool read
// them from here; the command string ids are the command ids (see CommandIds.h).
namespace ids {
inline constexpr std::uint32_t IDS_COL_PARENT_PROCESS = 61447;
inline constexpr std::uint32_t IDS_COL_THREADS_COUNT = 61448;
inline constexpr std::uint32_t IDS_COL_THREAD_BASE_PRIORITY = 61454;
inline constexpr std::uint32_t IDS_COL_REFERENCES = 61462;
inline constexpr std::uint32_t IDS_COL_MODULE = 61463;
inline constexpr std::uint32_t IDS_COL_PATH = 61464;
inline constexpr std::uint32_t IDS_COL_PROCESS_PRIORITY = 61485;
inline constexpr std::uint32_t IDS_STATE_NOT_DEFINED = 61491;
inline constexpr std::uint32_t IDS_STATE_RUNNING = 61492;
inline constexpr std::uint32_t IDS_STATE_NOT_RESPONDING = 61493;
inline constexpr std::uint32_t IDS_COL_STATE = 61494;
// Headers and texts of the modules and threads bars and of the module search.
inline constexpr std::uint32_t IDS_COL_EXTENSION = 62300;
inline constexpr std::uint32_t IDS_COL_MODULE_SIZE = 62301;
inline constexpr std::uint32_t IDS_COL_FILE_SIZE = 62302;
inline constexpr std::uint32_t IDS_COL_GLOBAL_REFS = 62303;
inline constexpr std::uint32_t IDS_COL_LOCAL_REFS = 62304;
inline constexpr std::uint32_t IDS_COL_BASE_ADDRESS = 62305;
inline constexpr std::uint32_t IDS_COL_ENTRY_POINT = 62306;
inline constexpr std::uint32_t IDS_COL_DELTA_PRIORITY = 62307;
inline constexpr std::uint32_t IDS_COL_SUSPENDED = 62308;
inline constexpr std::uint32_t IDS_COL_THREAD_WINDOWS = 62309;
inline constexpr std::uint32_t IDS_YES = 62310;
inline constexpr std::uint32_t IDS_NO = 62311;
inline constexpr std::uint32_t IDS_FIND_MODULE_TITLE = 62312;
inline constexpr std::uint32_t IDS_FIND_MODULE_PROMPT = 62313;
// The tip line of a module or program whose file no longer has its path.
inline constexpr std::uint32_t IDS_FILE_REPLACED = 62314;
// The threads bar's texts for a thread that a signal from elsewhere stopped.
inline constexpr std::uint32_t IDS_THREAD_STOPPED = 62330;
inline constexpr std::uint32_t IDS_THREAD_STOPPED_PROMPT = 62331;
// The files bar: its title, headers, descriptor types and the text of an unreadable list.
inline constexpr std::uint32_t IDS_FILES_TITLE = 62500;
inline constexpr std::uint32_t IDS_COL_FD = 62501;
inline constexpr std::uint32_t IDS_COL_FILE_TYPE = 62502;
inline constexpr std::uint32_t IDS_COL_TARGET = 62503;
inline constexpr std::uint32_t IDS_COL_POSITION = 62504;
inline constexpr std::uint32_t IDS_COL_FLAGS = 62505;
inline constexpr std::uint32_t IDS_COL_PROTOCOL = 62506;
inline constexpr std::uint32_t IDS_COL_LOCAL_ADDRESS = 62507;
inline constexpr std::uint32_t IDS_COL_REMOTE_ADDRESS = 62508;
inline constexpr std::uint32_t IDS_COL_SOCKET_STATE = 62509;
inline constexpr std::uint32_t IDS_FILE_TYPE_FILE = 62510;
inline constexpr std::uint32_t IDS_FILE_TYPE_DIRECTORY = 62511;
inline constexpr std::uint32_t IDS_FILE_TYPE_SOCKET = 62512;
inline constexpr std::uint32_t IDS_FILE_TYPE_PIPE = 62513;
inline constexpr std::uint32_t IDS_FILE_TYPE_ANON_INODE = 62514;
inline constexpr std::uint32_t IDS_FILE_TYPE_DEVICE = 62515;
inline constexpr std::uint32_t IDS_FILE_TYPE_OTHER = 62516;
inline constexpr std::uint32_t IDS_FILES_CANNOT_READ = 62517;
// The process list's further columns, the states of its "Process State" column, the byte tip
// and the status bar's system summary.
inline constexpr std::uint32_t IDS_COL_PID = 62460;
inline constexpr std::uint32_t IDS_COL_USER = 62461;
inline constexpr std::uint32_t IDS_COL_CPU = 62462;
inline constexpr std::uint32_t IDS_COL_MEMORY = 62463;
inline constexpr std::uint32_t IDS_COL_VIRTUAL = 62464;
inline constexpr std::uint32_t IDS_COL_COMMAND_LINE = 62465;
inline constexpr std::uint32_t IDS_COL_STARTED = 62466;
inline constexpr std::uint32_t IDS_COL_PROCESS_STATE = 62467;
inline constexpr std::uint32_t IDS_PSTATE_RUNNING = 62470;
inline constexpr std::uint32_t IDS_PSTATE_SLEEPING = 62471;
inline constexpr std::uint32_t IDS_PSTATE_DISK_SLEEP = 62472;
inline constexpr std::uint32_t IDS_PSTATE_STOPPED = 62473;
inline constexpr std::uint32_t IDS_PSTATE_TRACED = 62474;
inline constexpr std::uint32_t IDS_PSTATE_ZOMBIE = 62475;
inline constexpr std::uint32_t IDS_PSTATE_IDLE = 62476;
inline constexpr std::uint32_t IDS_PSTATE_DEAD = 62477;
inline constexpr std::uint32_t IDS_SYSTEM_SUMMARY = 62478;
inline constexpr std::uint32_t IDS_SYSTEM_SUMMARY_NO_CPU = 62479;
inline constexpr std::uint32_t IDS_SYSTEM_SUMMARY_NO_MEMORY = 62480;
// Texts of the command-line front end, in a range of their own.
inline constexpr std::uint32_t IDS_COL_PROCESS_ID = 62000;
// Texts of the tray icon's Alt+Tab entry, the toolbar's context menu and customize dialog, and
// the menu tooltips.
inline constexpr std::uint32_t IDS_ALT_TAB_SUFFIX = 62200;
inline constexpr std::uint32_t IDS_REMOVE_FROM_TOOLBAR = 62201;
inline constexpr std::uint32_t IDS_MENU_TIP_DEFAULT_BODY = 62202;
inline constexpr std::uint32_t IDS_MENU_TIP_DEFAULT_TITLE = 62203;
inline constexpr std::uint32_t IDS_CUSTOMIZE_TOOLBAR_TITLE = 62204;
inline constexpr std::uint32_t IDS_CUSTOMIZE_AVAILABLE = 62205;
inline constexpr std::uint32_t IDS_CUSTOMIZE_CURRENT = 62206;
inline constexpr std::uint32_t IDS_CUSTOMIZE_ADD = 62207;
inline constexpr std::uint32_t IDS_CUSTOMIZE_REMOVE = 62208;
inline constexpr std::uint32_t IDS_CUSTOMIZE_RESET = 62209;
inline constexpr std::uint32_t IDS_CUSTOMIZE_MOVE_UP = 62210;
inline constexpr std::uint32_t IDS_CUSTOMIZE_MOVE_DOWN = 62211;
inline constexpr std::uint32_t IDS_CUSTOMIZE_CLOSE = 62212;
inline constexpr std::uint32_t IDS_CUSTOMIZE_SEPARATOR = 62213;
// The file dialog's filter for programs: its first entry lists the files the user may run.
inline constexpr std::uint32_t IDS_PROGRAM_FILTER = 62400;
// The process list's filter field and its process count in the status bar.
inline constexpr std::uint32_t IDS_FILTER_PLACEHOLDER = 62600;
inline constexpr std::uint32_t IDS_PROCESS_COUNT = 62601;
inline constexpr std::uint32_t IDS_PROCESS_COUNT_FILTERED = 62602;
// Texts of the application and document, the process list, its
// commands, the detail bars, the Kill dialog, the file menu and the properties dialog.
inline constexpr std::uint32_t IDS_MAIN_DOC_TEMPLATE = 128;
inline constexpr std::uint32_t IDS_APP_TITLE = 57344;
inline constexpr std::uint32_t IDS_THREADS_TITLE = 61451;
inline constexpr std::uint32_t IDS_MODULES_TITLE = 61452;
inline constexpr std::uint32_t IDS_FOUND_MODULES = 61470;
inline constexpr std::uint32_t IDS_KILL_PROMPT = 61471;
inline constexpr std::uint32_t IDS_KILL_FAILED = 61472;
inline constexpr std::uint32_t IDS_EXE_FILTER = 61473;
inline constexpr std::uint32_t IDS_CANNOT_CREATE_PROCESS = 61474;
inline constexpr std::uint32_t IDS_TEXT_FILTER = 61475;
inline constexpr std::uint32_t IDS_PROCESSES_TITLE = 61476;
inline constexpr std::uint32_t IDS_ERROR_TEXT = 61477;
inline constexpr std::uint32_t IDS_MODULES_SIZE_SUMMARY = 61478;
inline constexpr std::uint32_t IDS_NOTICE_TEXT = 61481;
inline constexpr std::uint32_t IDS_AUTHORS_NAME = 61482;
inline constexpr std::uint32_t IDS_SITE_ADDRESS = 61483;
inline constexpr std::uint32_t IDS_REPORT_ON_FAIL = 61484;
inline constexpr std::uint32_t IDS_PRIORITY_FAILED = 61486;
inline constexpr std::uint32_t IDS_REMOVE_HANDLER_PROMPT = 61495;
inline constexpr std::uint32_t IDS_CANNOT_WRITE = 61610;
inline constexpr std::uint32_t IDS_FILE_MENU_OPEN = 61611;
inline constexpr std::uint32_t IDS_FILE_MENU_OPEN_WITH = 61612;
inline constexpr std::uint32_t IDS_FILE_MENU_OPEN_FOLDER = 61613;
inline constexpr std::uint32_t IDS_FILE_MENU_COPY_PATH = 61614;
inline constexpr std::uint32_t IDS_FILE_MENU_PROPERTIES = 61615;
inline constexpr std::uint32_t IDS_PROPERTIES_TITLE = 61616;
inline constexpr std::uint32_t IDS_PROP_PATH = 61620;
inline constexpr std::uint32_t IDS_PROP_TYPE = 61621;
inline constexpr std::uint32_t IDS_PROP_SIZE = 61622;
inline constexpr std::uint32_t IDS_PROP_OWNER = 61623;
inline constexpr std::uint32_t IDS_PROP_MODE = 61624;
inline constexpr std::uint32_t IDS_PROP_MODIFIED = 61625;
inline constexpr std::uint32_t IDS_PROP_ACCESSED = 61626;
inline constexpr std::uint32_t IDS_PROP_CHANGED = 61627;
inline constexpr std::uint32_t IDS_PROP_CREATED = 61628;
inline constexpr std::uint32_t IDS_PROP_DESCRIPTION = 61629;
inline constexpr std::uint32_t IDS_PROP_FILE_VERSION = 61630;
inline constexpr std::uint32_t IDS_PROP_PRODUCT = 61631;
inline constexpr std::uint32_t IDS_PROP_PRODUCT_VERSION = 61632;
inline constexpr std::uint32_t IDS_PROP_COMPANY = 61633;
inline constexpr std::uint32_t IDS_PROP_COPYRIGHT = 61634;
inline constexpr std::uint32_t IDS_BYTES_FORMAT = 61635;
// Acts on the selected processes: the End choice of the Kill dialog, the confirmations of
// signals, suspension and priority, and the summary of the failures.
inline constexpr std::uint32_t IDS_ACT_AND_MORE = 62700;
inline constexpr std::uint32_t IDS_ACT_FAILED_ONE = 62701;
inline constexpr std::uint32_t IDS_ACT_FAILED_MANY = 62702;
inline constexpr std::uint32_t IDS_ACT_ENDED = 62703;
inline constexpr std::uint32_t IDS_ACT_SIGNALLED = 62704;
inline constexpr std::uint32_t IDS_ACT_SUSPENDED = 62705;
inline constexpr std::uint32_t IDS_ACT_RESUMED = 62706;
inline constexpr std::uint32_t IDS_ACT_PRIORITY = 62707;
inline constexpr std::uint32_t IDS_KILL_PROMPT_MANY = 62710;
inline constexpr std::uint32_t IDS_KILL_END = 62711;
inline constexpr std::uint32_t IDS_KILL_FALLBACK = 62712;
inline constexpr std::uint32_t IDS_KILL_FALLBACK_UNIT = 62713;
inline constexpr std::uint32_t IDS_KILL_NO_COMMAND_LINE = 62714;
inline constexpr std::uint32_t IDS_KILL_PROMPT_NO_NAME = 62715;
inline constexpr std::uint32_t IDS_CONFIRM_SIGNAL_ONE = 62720;
inline constexpr std::uint32_t IDS_CONFIRM_SIGNAL_MANY = 62721;
inline constexpr std::uint32_t IDS_CONFIRM_SUSPEND_ONE = 62722;
inline constexpr std::uint32_t IDS_CONFIRM_SUSPEND_MANY = 62723;
inline constexpr std::uint32_t IDS_CONFIRM_RESUME_ONE = 62724;
inline constexpr std::uint32_t IDS_CONFIRM_RESUME_MANY = 62725;
inline constexpr std::uint32_t IDS_CONFIRM_PRIORITY_MANY = 62726;
// Names and descriptions for assistive technology (screen readers).
inline constexpr std::uint32_t IDS_A11Y_PROCESS_LIST = 62800;
inline constexpr std::uint32_t IDS_A11Y_PROCESS_LIST_DESC = 62801;
inline constexpr std::uint32_t IDS_A11Y_FILTER = 62802;
inline constexpr std::uint32_t IDS_A11Y_FILTER_DESC = 62803;
inline constexpr std::uint32_t IDS_A11Y_THREADS_DESC = 62804;
inline constexpr std::uint32_t IDS_A11Y_MODULES_DESC = 62805;
inline constexpr std::uint32_t IDS_A11Y_FILES_DESC = 62806;
inline constexpr std::uint32_t IDS_A11Y_TOOLBAR = 62807;
inline constexpr std::uint32_t IDS_A11Y_TOOLBAR_DESC = 62808;
inline constexpr std::uint32_t IDS_A11Y_STATUS_BAR = 62809;
inline constexpr std::uint32_t IDS_A11Y_STATUS_BAR_DESC = 62810;
inline constexpr std::uint32_t IDS_A11Y_COUNT = 62811;
inline constexpr std::uint32_t IDS_A11Y_COUNT_DESC = 62812;
inline constexpr std::uint32_t IDS_A11Y_LINK_DESC = 62813;
inline constexpr std::uint32_t IDS_A11Y_PRIORITY_EDITOR = 62814;
inline constexpr std::uint32_t IDS_A11Y_PRIORITY_EDITOR_DESC = 62815;
}

// The text of a string id; empty when the table has none. The text is the table's own (English)
// one, or its translation once TranslateStrings has run.
const std::string& LoadString(std::uint32_t id);

// Gives the translation of a source text in a context, or an empty text (or the source) when
// there is none.
using StringTranslator = std::function<std::string(const char* context, const char* source)>;

// Replaces every text of the table by its translation, asked once per text (an empty translator
// brings back the table's own texts), so that looking a text up costs no more than before. A
// translation whose printf conversions differ from its source's is not taken (the texts are
// formats for StrFormat). The
// graphical program calls it at start, before other threads read texts; the command-line tool
// never does, so its output stays the same in every locale.
void TranslateStrings(const StringTranslator& translate);

// Every id of the table with its source text, in id order.
struct StringSource {
    std::uint32_t id;
    const char* source;
};
std::vector<StringSource> StringSources();

// The prompt of a command string: the part before the first line break (all of it without
// one). The tip: the part after the first line break (all of it without one).
std::string PromptOf(const std::string& commandString);
std::string TipOf(const std::string& commandString);
