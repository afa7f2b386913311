// Kestrum - process viewer and task manager.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

class CByteSource;

// What the module list needs from an ELF image: its type, entry point and the span of its
// loadable segments, as the file gives them (before relocation).
struct ElfImageFacts {
    std::uint16_t type = 0;         // e_type: 2 executable, 3 shared object or PIE
    std::uint64_t entry = 0;        // e_entry; 0 in most libraries
    std::uint64_t loadStart = 0;    // lowest p_vaddr of a PT_LOAD segment
    std::uint64_t loadEnd = 0;      // highest p_vaddr + p_memsz of one
    bool hasLoad = false;
};

// Reads the ELF header and the program headers of a file of either class and byte order. At
// most 4096 program headers are read; every offset is checked against the source, so a damaged
// or hostile file costs bounded work. nullopt when it is no ELF file or its headers do not fit.
std::optional<ElfImageFacts> ReadElfImageFacts(const CByteSource& file);
std::optional<ElfImageFacts> ReadElfImageFacts(std::span<const std::uint8_t> file);

// The size an image takes in memory: the span of its PT_LOAD segments rounded out to whole
// pages; 0 without loadable segments.
std::uint64_t ElfImageSpan(const ElfImageFacts& facts, std::uint64_t pageSize);
// The entry point of an image whose lowest segment was mapped at base: e_entry, plus the load
// bias for a position-independent image (type 3); 0 when e_entry is 0.
std::uint64_t ElfImageEntry(const ElfImageFacts& facts, std::uint64_t base, std::uint64_t pageSize);
