// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The operating system's name and bitness on Linux, from os-release and uname.
#include "sysinfo/linux/OsRelease.h"
#include "sysinfo/OsVersion.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <sys/utsname.h>

#include "util/TextUtil.h"

namespace {

// Shell-style word as os-release(5) writes values: double quotes (where a backslash escapes
// \ " $ and `), single quotes (no escapes), a backslash outside quotes escapes any character.
// Unquoted blank space ends the value, so a trailing comment is not part of it.
std::string UnquoteValue(std::string_view value)
{
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        if (c == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size() &&
                    std::strchr("\\\"$`", value[i + 1]) != nullptr)
                    ++i;
                out += value[i];
            }
            ++i;
        } else if (c == '\'') {
            for (++i; i < value.size() && value[i] != '\''; ++i)
                out += value[i];
            ++i;
        } else if (c == '\\' && i + 1 < value.size()) {
            out += value[i + 1];
            i += 2;
        } else if (IsBlank(c, kLineBlanks)) {
            break;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool ReadWholeFile(const std::string& path, std::string& content)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

}

std::string ParseOsReleasePrettyName(const std::string& content)
{
    static constexpr std::string_view kKey = "PRETTY_NAME=";
    std::string result;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        const std::string_view line =
            TrimLeft(std::string_view(content.data() + start, end - start), kLineBlanks);
        if (line.starts_with(kKey))
            result = UnquoteValue(line.substr(kKey.size()));
        start = end + 1;
    }
    return result;
}

std::string ReadOsName(const std::string& root)
{
    // etc/os-release, when present, is used alone; usr/lib/os-release is the vendor's fallback.
    std::string content;
    std::string name;
    if (ReadWholeFile(root + "/etc/os-release", content) ||
        ReadWholeFile(root + "/usr/lib/os-release", content))
        name = ParseOsReleasePrettyName(content);
    if (!name.empty())
        return name;
    struct utsname info {};
    if (uname(&info) == 0)
        return std::string("Linux ") + info.release;
    return "Linux";
}

bool IsMachine64Bit(const std::string& machine)
{
    return machine == "s390x" || machine.find("64") != std::string::npos;
}

OsKind GetOsKind()
{
    return -1;
}

bool IsWin9xFamily()
{
    return false;
}

bool IsNtPlatformOrLater()
{
    return true;
}

bool IsWow64()
{
    return false;
}

std::string GetOsName()
{
    static const std::string name = ReadOsName("");
    return name;
}

std::string GetOsNameWithBitness()
{
    // The bitness of the system, not of this build: a 64-bit build on a 64-bit system is " 64x".
    static const bool is64Bit = [] {
        struct utsname info {};
        return uname(&info) == 0 && IsMachine64Bit(info.machine);
    }();
    return GetOsName() + (is64Bit ? " 64x" : " 32x");
}
