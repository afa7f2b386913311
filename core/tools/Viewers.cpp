// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The external viewers: their file, their macros and command lines, and starting them.
#include "tools/Viewers.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "sysinfo/Spawn.h"
#include "util/FileIo.h"
#include "util/FolderAccess.h"
#include "util/Format.h"
#include "util/IniFile.h"
#include "util/NumberFormat.h"
#include "util/PathUtil.h"

namespace {

constexpr const char* kViewersFileName = "mdlhandlers.ini";
constexpr const char* kGeneralSection = "GENERAL";

std::string ItemSection(std::size_t index)
{
    // Numbered from 0, so the first entry is in ITEM0. Loading and saving both take their section
    // names from here.
    return StrFormat("%s%zu", "ITEM", index);
}

char AsciiLower(char c)
{
    // Bytes outside A to Z pass unchanged, whatever the locale, so UTF-8 text is not disturbed.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Finds macro in text from pos, ASCII letters compared regardless of case. The macro names are
// ASCII, so this is the case-insensitive search, and positions stay those of the text itself.
std::size_t FindMacro(const std::string& text, const std::string& macro, std::size_t pos)
{
    if (macro.empty() || macro.size() > text.size())
        return std::string::npos;
    // Adding the macro's size on the left, rather than subtracting it from the text's, avoids
    // unsigned wrap-around and keeps text[i + k] in range.
    for (std::size_t i = pos; i + macro.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < macro.size() && AsciiLower(text[i + k]) == AsciiLower(macro[k]))
            ++k;
        if (k == macro.size())
            return i;
    }
    return std::string::npos;
}

std::string ShortPathOf(const std::string& path)
{
    std::error_code error;
    // With the error_code overload, a path that cannot be examined counts as missing instead of
    // throwing.
    if (path.empty() || !std::filesystem::exists(std::filesystem::path(path), error))
        return {};
    return path;
}

std::string LongPathOf(const std::string& path)
{
    if (path.empty())
        return {};
    std::error_code error;
    // canonical resolves symbolic links and dot parts and needs the file to exist; on an error the
    // macro becomes empty.
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? std::string() : canonical.string();
}

// The value cut to kMaxViewerValueLength bytes, never inside a UTF-8 character.
std::string BoundedValue(std::string value)
{
    if (value.size() <= kMaxViewerValueLength)
        return value;
    std::size_t end = kMaxViewerValueLength;
    // value[end] is the first byte to be dropped. If it is a continuation byte the cut would split
    // a character, so end moves back to the lead byte and the whole character goes: a limit
    // between C3 and A9 drops both.
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
        --end;
    value.resize(end);
    return value;
}

}  // namespace

std::string ViewerEntry::EffectiveMenuText() const
{
    return menuText.empty() ? GetPathFileName(applicationPath) : menuText;
}

void LoadViewers(ViewerList& list, const std::string& path)
{
    // Cleared before reading, so a file without a usable COUNT leaves an empty list and not the
    // previous one.
    list.entries.clear();
    CIniFile file;
    file.Load(path);
    std::int64_t count = file.GetInt(kGeneralSection, "COUNT", 0);
    if (count <= 0)
        return;
    // Capped before the reserve below, so an absurd COUNT in the file cannot ask for a huge
    // allocation.
    if (count > kMaxViewersRead)
        count = kMaxViewersRead;
    list.entries.reserve(static_cast<std::size_t>(count));
    // No entry is skipped, even one with only empty values, so a position in the list stays the
    // number of its section.
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        const std::string section = ItemSection(i);
        ViewerEntry entry;
        entry.applicationPath = BoundedValue(file.GetString(section, "PATH", ""));
        entry.menuText = BoundedValue(file.GetString(section, "MENU", ""));
        entry.commandLine = BoundedValue(file.GetString(section, "CMDLINE", ""));
        list.entries.push_back(std::move(entry));
    }
}

bool SaveViewers(const ViewerList& list, const std::string& path)
{
    CIniFile file;
    // Loaded first so that the new values go over the existing content. Sections beyond the new
    // count are not removed: saving two entries over three leaves ITEM2 alone, and LoadViewers
    // stops at COUNT.
    file.Load(path);
    file.SetString(kGeneralSection, "COUNT", std::to_string(list.entries.size()));
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const ViewerEntry& entry = list.entries[i];
        const std::string section = ItemSection(i);
        file.SetString(section, "PATH", entry.applicationPath);
        // Writes the text the menu shows, so an entry without a menu text of its own comes back
        // from the next load with the file name as its text.
        file.SetString(section, "MENU", entry.EffectiveMenuText());
        file.SetString(section, "CMDLINE", entry.commandLine);
    }
    return file.Save(path);
}

std::string ChooseViewersFilePath(const std::string& moduleDirectory,
                                  const std::string& configFolder, bool forSaving)
{
    // No separator is added, so moduleDirectory must end with one; configFolder must come without.
    const std::string beside = moduleDirectory + kViewersFileName;
    if (configFolder.empty())
        return beside;
    const std::string config = configFolder + "/Tarvelsoft/" + kViewersFileName;
    // Write access to the executable's folder says nothing about a portable install: root may
    // write every folder. Only a file already there does.
    if (!FileExists(beside))
        return config;
    // A portable copy whose folder the user cannot write (a viewers file shipped with an
    // installed program) is read until the first save, which goes to the configuration folder
    // and is read from there on. Saving replaces the file, which needs the folder writable.
    if (IsFolderWritable(moduleDirectory))
        return beside;
    std::error_code error;
    // The condition is the whole "forSaving or exists" part. Reading prefers the configuration
    // file once there is one; saving goes there regardless.
    return forSaving || std::filesystem::exists(config, error) ? config : beside;
}

std::string GetViewersSavePath()
{
    const std::string path =
        ChooseViewersFilePath(GetModuleDirectory(), GetUserConfigFolder(), true);
    std::error_code error;
    // A failure is ignored here; the path is returned all the same, and it is left to the save to
    // fail.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return path;
}

std::string GetViewersFilePath()
{
    return ChooseViewersFilePath(GetModuleDirectory(), GetUserConfigFolder(), false);
}

ViewerList& GetViewerList()
{
    // One list shared by all callers. A reload clears the entries, so a pointer or reference to
    // one must not be kept across another call, and nothing here locks, so calls must not overlap
    // on different threads.
    static ViewerList list;
    // Every context menu asks for the list; the file is read again only when the path or the
    // file behind it (its stamp: inode, size, modification time) changed, so a hand edit still
    // shows at the next menu.
    static std::string loadedPath;
    static FileStamp loadedStamp;
    static bool loaded = false;
    const std::string path = GetViewersFilePath();
    // Taken before the file is read: if the file changes during the load, the next stamp differs
    // and the list is read again.
    const FileStamp stamp = GetFileStamp(path);
    if (!loaded || path != loadedPath || !(stamp == loadedStamp)) {
        LoadViewers(list, path);
        loaded = true;
        loadedPath = path;
        loadedStamp = stamp;
    }
    return list;
}

// The id is that of the thread constructing the context, so build it on the thread that %PITID% is
// to name.
ViewerContext::ViewerContext() : ownThreadId(GetCurrentThreadIdValue()) {}

std::string ReplaceMacro(const std::string& text, const std::string& macro,
                         const std::string& value)
{
    std::size_t found = FindMacro(text, macro, 0);
    if (found == std::string::npos)
        return text;
    std::string result = text;
    while (found != std::string::npos) {
        result.replace(found, macro.size(), value);
        // The search goes on behind the inserted value, so a value containing the macro cannot
        // loop forever. In "a%PID%b" with 42, the match is at 1 and the search resumes at 3.
        found = FindMacro(result, macro, found + value.size());
    }
    return result;
}

std::string ExpandViewerMacros(const std::string& text, const ViewerContext& context)
{
    // "%PATH%" does not match inside "%SHORTPATH%" or "%LONGPATH%", because no percent sign stands
    // directly before their PATH.
    std::string result = ReplaceMacro(text, "%PATH%", context.path);
    result = ReplaceMacro(result, "%SHORTPATH%", ShortPathOf(context.path));
    result = ReplaceMacro(result, "%LONGPATH%", LongPathOf(context.path));
    result = ReplaceMacro(result, "%PID%", std::to_string(context.processId));
    result = ReplaceMacro(result, "%TID%", std::to_string(context.threadId));
    result = ReplaceMacro(result, "%PITID%", std::to_string(context.ownThreadId));
    return result;
}

bool SplitCommandLine(const std::string& line, std::vector<std::string>& args)
{
    args.clear();
    std::string current;
    // Kept apart from whether current is empty, so that a pair of quotes with nothing between them
    // still yields an empty argument.
    bool inWord = false;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord) {
                args.push_back(std::move(current));
                current.clear();
                inWord = false;
            }
            ++i;
        } else if (c == '\'') {
            const std::size_t close = line.find('\'', i + 1);
            if (close == std::string::npos) {
                // Cleared so that a caller never sees half a command line after a failure.
                args.clear();
                return false;
            }
            // Everything up to the closing quote is literal, backslashes too. Adjoining pieces
            // join into one argument: a'b c'd gives "ab cd".
            current.append(line, i + 1, close - i - 1);
            inWord = true;
            i = close + 1;
        } else if (c == '"') {
            inWord = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const char d = line[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // Within double quotes a backslash escapes only these five characters; before
                // others, as in "\d", it stays in the text.
                if (d == '\\' && i + 1 < n &&
                    (line[i + 1] == '"' || line[i + 1] == '\\' || line[i + 1] == '$' ||
                     line[i + 1] == '`' || line[i + 1] == '\n')) {
                    if (line[i + 1] != '\n')
                        current += line[i + 1];
                    i += 2;
                    continue;
                }
                current += d;
                ++i;
            }
            if (!closed) {
                args.clear();
                return false;
            }
        } else if (c == '\\' && i + 1 < n) {
            if (line[i + 1] != '\n') {
                current += line[i + 1];
                inWord = true;
            }
            i += 2;
        } else {
            current += c;
            inWord = true;
            ++i;
        }
    }
    // The last word has no blank after it to push it.
    if (inWord)
        args.push_back(std::move(current));
    return true;
}

bool BuildViewerArguments(const std::string& commandLine, const ViewerContext& context,
                          std::vector<std::string>& args)
{
    // Split before expanding, so blanks and quotes in a path cannot change the arguments: "-f
    // %PATH%" with "/a b" gives "-f" and "/a b".
    if (!SplitCommandLine(commandLine, args))
        return false;
    for (std::string& argument : args)
        argument = ExpandViewerMacros(argument, context);
    return true;
}

ViewerLaunch RunViewer(const ViewerEntry& entry, const ViewerContext& context)
{
    ViewerLaunch launch;
    // For the failure text only, and filled in before the split so that it is there for an
    // unclosed quote too. The program gets the separately expanded arguments below.
    launch.expandedCommandLine = ExpandViewerMacros(entry.commandLine, context);
    SpawnRequest request;
    request.program = entry.applicationPath;
    request.searchPath = true;
    if (!BuildViewerArguments(entry.commandLine, context, request.arguments)) {
        // The split fails only on an unclosed quote, and nothing has been started at this point.
        launch.error = EINVAL;
        return launch;
    }
    launch.error = SpawnDetached(request);
    launch.started = launch.error == 0;
    return launch;
}

std::string ViewerFailureText(const ViewerEntry& entry, const ViewerLaunch& launch)
{
    // Shows the reason, a blank line, the program and its expanded command line; the result must
    // be from a failed launch for the reason to mean anything.
    return StrFormat("%s\n\n%s\n%s", GetSystemErrorText(launch.error).c_str(),
                     entry.applicationPath.c_str(), launch.expandedCommandLine.c_str());
}
