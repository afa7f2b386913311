// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the PE version resource reader, on a whole image and on a version block alone.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sysinfo/PeVersionResource.h"

// The input as a whole PE image, and as a version block on its own (the part behind the image's
// offsets, which the image form reaches only through a valid resource tree).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (const auto& result : {ReadPeVersionResource(bytes), ParseVersionInfoBlock(bytes)}) {
        if (!result)
            continue;
        // UTF-8 of UTF-16 takes at most 3 bytes per 2-byte unit.
        std::size_t total = 0;
        for (const auto& [name, text] : result->strings)
            total += name.size() + text.size();
        if (total > 2 * size)
            __builtin_trap();
        (void)result->GetString("FileDescription");
    }
    return 0;
}
