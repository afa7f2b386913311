// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Our executable's path, and existence and sizes of files and file patterns, on POSIX.
#include "util/PathUtil.h"

#include <cerrno>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path with an embedded NUL cannot name a file; passing it on would name a shorter path.
bool HasEmbeddedNul(const std::string& path)
{
    return path.find('\0') != std::string::npos;
}

// Only "*" and "?" are wildcards of a file pattern; glob would also read "[" as a character
// class and "\" as an escape, which would make literal names such as "log[1].txt" miss.
std::string ToGlobPattern(const std::string& pattern)
{
    std::string out;
    out.reserve(pattern.size());
    for (const char c : pattern) {
        if (c == '[')
            out += "[[]";
        else
            out += c;
    }
    return out;
}

}

std::string GetModulePath()
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return buffer;
        }
        // The link may have been cut to the buffer's size; try again with a larger one.
        buffer.resize(buffer.size() * 2);
    }
}

bool FileExists(const std::string& path)
{
    if (path.empty() || HasEmbeddedNul(path))
        return false;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0)
        return !S_ISDIR(info.st_mode);
    // The file may well be there when only its attributes are out of reach.
    return errno == EACCES;
}

std::uint64_t GetFileSize(const std::string& path)
{
    if (path.empty() || HasEmbeddedNul(path))
        return 0;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

std::uint32_t GetFileSizeLow(const std::string& pathOrPattern)
{
    if (pathOrPattern.empty() || HasEmbeddedNul(pathOrPattern))
        return 0;
    glob_t matches{};
    const std::string pattern = ToGlobPattern(pathOrPattern);
    std::uint32_t size = 0;
    if (glob(pattern.c_str(), GLOB_NOESCAPE, nullptr, &matches) == 0 && matches.gl_pathc > 0) {
        struct stat info {};
        // A folder has no file size of its own.
        if (stat(matches.gl_pathv[0], &info) == 0 && !S_ISDIR(info.st_mode))
            size =
                static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size) & 0xFFFFFFFFu);
    }
    globfree(&matches);
    return size;
}
