// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// One /proc/PID/maps line, its parser, and the decoding of its path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One line of /proc/PID/maps (proc(5)):
//   start-end perms offset major:minor inode [path]
// Numbers are hexadecimal except the inode. The path is the rest of the line after the blanks
// that pad it; it may hold blanks, ends in " (deleted)" for a replaced or removed file, is a
// pseudo name in brackets ("[heap]", "[vdso]") or empty for anonymous memory. The kernel writes
// a newline in a file name as "\012", so a line never holds one; DecodeMapsPath gives the name.
struct MapsLine {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool read = false;
    bool write = false;
    bool execute = false;
    bool shared = false;
    std::uint64_t offset = 0;
    std::uint32_t devMajor = 0;
    std::uint32_t devMinor = 0;
    std::uint64_t inode = 0;
    std::string_view path;  // points into the parsed text
};

// Parses one line (without its line end). False when the line is not a maps line.
bool ParseMapsLine(std::string_view line, MapsLine& out);

// Calls f(const MapsLine&) for every well-formed line of a maps text, in text order; a line that
// does not parse is skipped.
template <class F>
void ForEachMapsLine(std::string_view text, F&& f)
{
    MapsLine line;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view one = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (ParseMapsLine(one, line))
            f(static_cast<const MapsLine&>(line));
    }
}

// The suffix the kernel appends to the path of a file that no longer has that name (replaced or
// removed since it was opened), in maps and in the exe link alike.
inline constexpr std::string_view kDeletedSuffix = " (deleted)";

// Cuts kDeletedSuffix off a path; true when it was there.
bool CutDeletedSuffix(std::string& path);

// The path of a maps line as the file system names it. The kernel writes a newline of a file
// name as "\012" (the one character it escapes in maps; a backslash is written as it is), so
// that escape is decoded; the " (deleted)" suffix is cut off and reported in deleted. A name that
// itself holds the text "\012" or ends in " (deleted)" cannot be told apart from these; the
// kernel's format leaves no way to.
struct MapsPath {
    std::string path;
    bool deleted = false;
};
MapsPath DecodeMapsPath(std::string_view raw);
