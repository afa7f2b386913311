// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the ELF readers (package note, file and image facts) and the note's JSON parser.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "sysinfo/linux/ElfImage.h"
#include "sysinfo/linux/ElfPackageNote.h"

// The input as an ELF file (its package note and its image facts, read from one header), and as
// the note's JSON text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto facts = ReadElfFileFacts(std::span(data, size));
    const auto image = ReadElfImageFacts(std::span(data, size));
    // Both read the same header: an image is always a file, of the same type.
    if (image && (!facts || facts->type != image->type))
        __builtin_trap();
    if (facts && facts->packageNote) {
        if (facts->packageNote->size() > size)
            __builtin_trap();
        (void)ParsePackageMetadata(*facts->packageNote);
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto members = ParseJsonObjectStrings(text)) {
        // Escapes only shorten text, except \uXXXX of a lone surrogate (6 bytes to 3).
        for (const auto& [name, value] : *members) {
            if (name.size() + value.size() > size)
                __builtin_trap();
        }
    }
    return 0;
}
