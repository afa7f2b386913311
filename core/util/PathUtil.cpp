// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Splitting paths into drive, folder and file name, "\" and "/" both as separators.
#include "util/PathUtil.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Length of the drive part: 2 for "X:" at the very start, else 0.
std::size_t DriveLength(const std::string& path)
{
    return (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') ? 2 : 0;
}

// Where the file name starts: after the drive and the last separator.
std::size_t FileNameStart(const std::string& path)
{
    const std::size_t drive = DriveLength(path);
    const std::size_t lastSeparator = path.find_last_of("\\/");
    if (lastSeparator != std::string::npos && lastSeparator >= drive)
        return lastSeparator + 1;
    return drive;
}

}

std::string GetPathFileName(const std::string& path)
{
    return path.substr(FileNameStart(path));
}

std::string GetPathDirectory(const std::string& path)
{
    std::string directory = path.substr(0, FileNameStart(path));
    if (directory.empty() || IsSeparator(directory.back()))
        return directory;
    // Only a bare drive ("D:", "D:notepad.exe") gets here: the folder part, when there is one,
    // already ends with the path's own separator. A drive is a Windows notion, so it gets "\".
    directory += '\\';
    return directory;
}

std::string GetModuleDirectory()
{
    return GetPathDirectory(GetModulePath());
}
