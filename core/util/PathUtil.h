// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Path helpers on UTF-8 paths of either platform, and the files and sizes they name.
#pragma once

#include <cstdint>
#include <string>

// Path helpers on UTF-8 text. Both "\" and "/" separate folders, so Windows paths with drive
// letters ("D:\Windows\notepad.exe", "D:notepad.exe") split the same way as Linux paths.

// The file name with its extension; empty for an empty path or one that ends with a separator.
std::string GetPathFileName(const std::string& path);

// Drive and folder parts, ending with a separator; empty when the path has neither. The folder
// part keeps the path's own last separator; a bare drive gets "\" ("D:notepad.exe" -> "D:\").
// A drive is an ASCII letter and ":" at the very start.
std::string GetPathDirectory(const std::string& path);

// Full path of the running executable, and its folder (ending with a separator).
std::string GetModulePath();
std::string GetModuleDirectory();

// True when the path names an existing file that is not a directory; a path whose attributes
// cannot be read for lack of permission counts as existing.
bool FileExists(const std::string& path);

// Low 32 bits of the size of the first file, in name order, matching a path or a pattern whose
// only wildcards are "*" and "?"; 0 when none matches or the match is a folder.
std::uint32_t GetFileSizeLow(const std::string& pathOrPattern);

// Size in bytes of the file a path names, taken as it is (no wildcards); 0 when there is none or
// it is a folder.
std::uint64_t GetFileSize(const std::string& path);
