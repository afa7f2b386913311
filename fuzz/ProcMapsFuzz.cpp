// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the /proc/PID/maps parser, its path decoding and the ELF image reader on the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "sysinfo/linux/ElfImage.h"
#include "sysinfo/linux/ProcMaps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::uint64_t sum = 0;
    ForEachMapsLine(text, [&sum](const MapsLine& line) {
        if (line.end < line.start || line.path.size() > 0x100000)
            __builtin_trap();
        sum += line.end - line.start + line.path.size();
        // Decoding only ever shortens a path: "\\012" becomes one byte, the suffix goes.
        const MapsPath decoded = DecodeMapsPath(line.path);
        if (decoded.path.size() > line.path.size() ||
            decoded.path.find("\\012") != std::string::npos)
            __builtin_trap();
        sum += decoded.path.size() + (decoded.deleted ? 1 : 0);
    });
    if (const auto facts = ReadElfImageFacts(std::span<const std::uint8_t>(data, size))) {
        sum += ElfImageSpan(*facts, 4096);
        sum += ElfImageEntry(*facts, 0x7f0000000000, 4096);
    }
    return sum == 1 ? 0 : 0;
}
