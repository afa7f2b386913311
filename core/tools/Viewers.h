// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// External viewers of the context menus: the list and its file, macros, starting a viewer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// External viewers: programs the user hangs on the context menus of the process list and of the
// Modules bar. Each has an application path, a menu text and a command-line template whose
// macros take the selected row's path and ids.

struct ViewerEntry {
    std::string applicationPath;
    std::string menuText;     // may be empty
    std::string commandLine;  // the template; may be empty

    // The menu text, else the file name of the application path.
    std::string EffectiveMenuText() const;
};

// The viewers in file order; an entry's index is its position.
class ViewerList {
public:
    std::vector<ViewerEntry> entries;

    std::size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
};

// At most this many viewers are read from the file, whatever COUNT it holds, so a damaged count
// (2^31) costs a bounded read and menu instead of a hang. The menus give commands to the first
// 101 (ids 40000 to 40100); a thousand leaves hand-made lists whole.
inline constexpr std::int64_t kMaxViewersRead = 1000;
// A value (PATH, MENU, CMDLINE) longer than this many bytes is cut to it on reading, at a
// character boundary. A path that can name a file is shorter (PATH_MAX, 4096 with its NUL);
// a command-line template or menu text of this size is far beyond any hand-made one, and a
// bound keeps a damaged file from making every menu slow.
inline constexpr std::size_t kMaxViewerValueLength = 4096;

// The viewers file "mdlhandlers.ini": [GENERAL] COUNT, and [ITEM0], [ITEM1], ... with PATH,
// MENU and CMDLINE. Loading replaces the list (a missing file or section gives an empty list; a
// COUNT above the sections present gives entries with empty texts); saving writes COUNT and the
// item sections and leaves the rest of the file as it was (item sections of an earlier, longer
// list stay and are not read back). MENU is saved as the effective menu text.
void LoadViewers(ViewerList& list, const std::string& path);
// False when the file cannot be written, with the reason in errno; the file then keeps its old
// contents (it is replaced whole, never cut half-way).
bool SaveViewers(const ViewerList& list, const std::string& path);

// The viewers file: beside the executable when one is already there (a portable install, a
// program unpacked into a folder of its own, whoever runs it); otherwise "mdlhandlers.ini" in the
// user's configuration folder ($XDG_CONFIG_HOME/Tarvelsoft, else ~/.config/Tarvelsoft, beside
// the settings file). A file beside an executable whose folder the user cannot write is read
// until the first save, which goes to the configuration folder.
std::string GetViewersFilePath();
// The path that saving uses (the configuration folder's file for an installed program); its
// folder is made when missing.
std::string GetViewersSavePath();
// The choice behind both, given the executable's folder (ending with a separator) and the
// user's configuration folder (GetUserConfigFolder; empty when unknown).
std::string ChooseViewersFilePath(const std::string& moduleDirectory,
                                  const std::string& configFolder, bool forSaving);

// The one viewer list, as the viewers file (GetViewersFilePath) holds it. The file is read at
// the first call and again only when it changed (another file, size or modification time), so
// a hand edit shows at the next use while an unchanged file costs one stat per call.
ViewerList& GetViewerList();

// The selected row for one menu pick.
struct ViewerContext {
    std::string path;             // empty when the host has none
    std::uint32_t processId = 0;  // 0 when the host has none
    std::uint32_t threadId = 0;   // 0 when the host has none
    std::uint32_t ownThreadId;    // the thread that built the context

    ViewerContext();
};

// Every occurrence of the macro, compared regardless of ASCII case, replaced by value; a value
// holding the macro name is not searched again.
std::string ReplaceMacro(const std::string& text, const std::string& macro,
                         const std::string& value);
// "%PATH%" (the path), "%SHORTPATH%" (the path itself, which is its short form on Linux; empty
// when no such file), "%LONGPATH%" (its canonical form; empty when it cannot be had), "%PID%",
// "%TID%", "%PITID%" (the context's own thread id), in this order, each over the whole text, so
// a value inserted by an earlier macro is searched by the later ones.
std::string ExpandViewerMacros(const std::string& text, const ViewerContext& context);

// Splits a command line into arguments the way a POSIX shell splits words, without any
// expansion: spaces, tabs and line breaks separate; '...' keeps everything inside; "..." keeps
// everything but \" \\ \$ \` (and drops \ before a line break); a backslash outside quotes
// keeps the next character. Adjacent parts join ("a"'b'c is abc); "" is an empty argument.
// False (and args empty) when a quote is not closed.
bool SplitCommandLine(const std::string& line, std::vector<std::string>& args);

// The arguments a viewer is started with: the template split first, then the macros expanded
// inside each argument, so a path holding spaces, quotes or ";" stays one argument. False when
// the template cannot be split.
bool BuildViewerArguments(const std::string& commandLine, const ViewerContext& context,
                          std::vector<std::string>& args);

struct ViewerLaunch {
    bool started = false;
    int error = 0;                    // errno value when not started
    std::string expandedCommandLine;  // the template with the macros expanded, for messages
};

// Starts the entry's program (looked up in PATH when it names no folder) with the built
// arguments, detached, without any shell.
ViewerLaunch RunViewer(const ViewerEntry& entry, const ViewerContext& context);
// The failure message: the system's text, the application path and the expanded command line.
std::string ViewerFailureText(const ViewerEntry& entry, const ViewerLaunch& launch);
