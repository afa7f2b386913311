// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes dpkg's status parser and the merged-/usr alternatives of a path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sysinfo/linux/DebianPackageDb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const DpkgStatusEntry& e : ParseDpkgStatus(text)) {
        // Every field is taken from the text, never longer than it.
        if (e.package.empty() || e.package.size() + e.version.size() + e.summary.size() > size)
            __builtin_trap();
    }
    const std::string path(text.substr(0, text.find('\n')));
    if (MergedUsrAlternatives(path).front() != path)
        __builtin_trap();
    return 0;
}
