// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the os-release parser's PRETTY_NAME lookup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sysinfo/linux/OsRelease.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::string name = ParseOsReleasePrettyName(content);
    // The value is taken from the text, never longer than it.
    if (name.size() > content.size())
        __builtin_trap();
    return 0;
}
