// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// ELF file, program and section headers, and a loaded image's size and entry point from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class CByteSource;

// The ELF header (Elf32_Ehdr/Elf64_Ehdr) as far as the readers of this program use it, with the
// class and byte order that the rest of the file is read in.
struct ElfHeader {
    bool is64 = false;
    bool bigEndian = false;
    std::uint16_t type = 0;       // e_type
    std::uint64_t entry = 0;      // e_entry
    std::uint64_t phoff = 0;      // e_phoff
    std::uint64_t shoff = 0;      // e_shoff
    std::uint16_t phentsize = 0;  // e_phentsize
    std::uint16_t phnum = 0;      // e_phnum
    std::uint16_t shentsize = 0;  // e_shentsize
    std::uint16_t shnum = 0;      // e_shnum

    // Bytes of an address-sized field, and of the fields this program reads of one program
    // header (Elf32_Phdr/Elf64_Phdr) and one section header (Elf32_Shdr/Elf64_Shdr).
    std::size_t WordSize() const { return is64 ? 8 : 4; }
    std::size_t ProgramHeaderSize() const { return is64 ? 56 : 32; }
    std::size_t SectionHeaderSize() const { return is64 ? 64 : 40; }
};

// The fields of one program header entry.
struct ElfProgramHeader {
    std::uint32_t type = 0;    // p_type
    std::uint64_t offset = 0;  // p_offset
    std::uint64_t vaddr = 0;   // p_vaddr
    std::uint64_t filesz = 0;  // p_filesz
    std::uint64_t memsz = 0;   // p_memsz
    std::uint64_t align = 0;   // p_align
};

// The fields of one section header entry.
struct ElfSectionHeader {
    std::uint32_t type = 0;       // sh_type
    std::uint64_t offset = 0;     // sh_offset
    std::uint64_t size = 0;       // sh_size
    std::uint64_t addralign = 0;  // sh_addralign
};

// The header of an ELF file of either class and byte order; nullopt when the file is too short
// for its header, has no ELF magic or names an unknown class or byte order.
std::optional<ElfHeader> ReadElfHeader(const CByteSource& file);
// The same from the file's first bytes (at least 52 for a 32-bit file, 64 for a 64-bit one).
std::optional<ElfHeader> ParseElfHeader(std::span<const std::uint8_t> head);
// The entry at offset of the program or section header table; false when its fields do not lie
// in the file.
bool ReadElfProgramHeader(const CByteSource& file, const ElfHeader& header, std::uint64_t offset,
                          ElfProgramHeader& out);
bool ReadElfSectionHeader(const CByteSource& file, const ElfHeader& header, std::uint64_t offset,
                          ElfSectionHeader& out);

// What the module list needs from an ELF image: its type, entry point and the span of its
// loadable segments, as the file gives them (before relocation).
struct ElfImageFacts {
    std::uint16_t type = 0;       // e_type: 2 executable, 3 shared object or PIE
    std::uint64_t entry = 0;      // e_entry; 0 in most libraries
    std::uint64_t loadStart = 0;  // lowest p_vaddr of a PT_LOAD segment
    std::uint64_t loadEnd = 0;    // highest p_vaddr + p_memsz of one
    bool hasLoad = false;
};

// Reads the ELF header and the program headers of a file of either class and byte order, in one
// read of the file's first page when the table lies there (as it does in what linkers write),
// else in one more read of the table. At most 4096 program headers are read; every offset is checked against the source, so a damaged
// or hostile file costs bounded work. nullopt when it is no ELF file or its headers do not fit.
std::optional<ElfImageFacts> ReadElfImageFacts(const CByteSource& file);
std::optional<ElfImageFacts> ReadElfImageFacts(std::span<const std::uint8_t> file);

// The size an image takes in memory: the span of its PT_LOAD segments rounded out to whole
// pages; 0 without loadable segments.
std::uint64_t ElfImageSpan(const ElfImageFacts& facts, std::uint64_t pageSize);
// The entry point of an image whose lowest segment was mapped at base: e_entry, plus the load
// bias for a position-independent image (type 3); 0 when e_entry is 0.
std::uint64_t ElfImageEntry(const ElfImageFacts& facts, std::uint64_t base, std::uint64_t pageSize);
