// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Reading ELF headers of either class and byte order, and an image's span and entry point.
#include "sysinfo/linux/ElfImage.h"

#include <algorithm>
#include <array>
#include <vector>

#include "sysinfo/FileBytes.h"
#include "util/ByteReader.h"

// Layouts of the System V gABI: Elf32_Ehdr/Elf64_Ehdr and Elf32_Phdr/Elf64_Phdr.

namespace {

constexpr std::uint32_t kPtLoad = 1;
constexpr std::uint64_t kMaxProgramHeaders = 4096;
// Bytes read at once from a file's start: a page, which costs the kernel no more than less.
constexpr std::size_t kHeadBytes = 4096;
// The largest program header table read in one piece (4096 entries of 64-bit size fit).
constexpr std::uint64_t kMaxTableBytes = 256 * 1024;

}  // namespace

std::optional<ElfHeader> ParseElfHeader(std::span<const std::uint8_t> h)
{
    // e_ident (16 bytes) then the fields; 52 bytes in a 32-bit file, 64 in a 64-bit one.
    if (h.size() < 52)
        return std::nullopt;
    if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F')
        return std::nullopt;
    if ((h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2))
        return std::nullopt;
    ElfHeader header;
    header.is64 = h[4] == 2;
    header.bigEndian = h[5] == 2;
    const bool is64 = header.is64;
    if (is64 && h.size() < 64)
        return std::nullopt;
    const ByteReader r(h.first(is64 ? 64 : 52), header.bigEndian);
    const std::size_t w = header.WordSize();
    header.type = r.U16(16);
    header.entry = r.Get(24, w);
    header.phoff = r.Get(is64 ? 32 : 28, w);
    header.shoff = r.Get(is64 ? 40 : 32, w);
    header.phentsize = r.U16(is64 ? 54 : 42);
    header.phnum = r.U16(is64 ? 56 : 44);
    header.shentsize = r.U16(is64 ? 58 : 46);
    header.shnum = r.U16(is64 ? 60 : 48);
    return header;
}

std::optional<ElfHeader> ReadElfHeader(const CByteSource& file)
{
    // One read of as much of the 64-bit header as the file holds; a 32-bit one needs 52 bytes.
    std::uint8_t h[64] = {};
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), 64));
    if (!file.ReadAt(0, h, size))
        return std::nullopt;
    return ParseElfHeader(std::span<const std::uint8_t>(h, size));
}

bool ReadElfProgramHeader(const CByteSource& file, const ElfHeader& header, std::uint64_t offset,
                          ElfProgramHeader& out)
{
    std::uint8_t e[56];
    const std::size_t size = header.ProgramHeaderSize();
    if (!file.ReadAt(offset, e, size))
        return false;
    const ByteReader r(std::span<const std::uint8_t>(e, size), header.bigEndian);
    const bool is64 = header.is64;
    const std::size_t w = header.WordSize();
    out.type = r.U32(0);
    out.offset = r.Get(is64 ? 8 : 4, w);
    out.vaddr = r.Get(is64 ? 16 : 8, w);
    out.filesz = r.Get(is64 ? 32 : 16, w);
    out.memsz = r.Get(is64 ? 40 : 20, w);
    out.align = r.Get(is64 ? 48 : 28, w);
    return true;
}

bool ReadElfSectionHeader(const CByteSource& file, const ElfHeader& header, std::uint64_t offset,
                          ElfSectionHeader& out)
{
    std::uint8_t e[64];
    const std::size_t size = header.SectionHeaderSize();
    if (!file.ReadAt(offset, e, size))
        return false;
    const ByteReader r(std::span<const std::uint8_t>(e, size), header.bigEndian);
    const bool is64 = header.is64;
    const std::size_t w = header.WordSize();
    out.type = r.U32(4);
    out.offset = r.Get(is64 ? 24 : 16, w);
    out.size = r.Get(is64 ? 32 : 20, w);
    out.addralign = r.Get(is64 ? 48 : 32, w);
    return true;
}

std::optional<ElfImageFacts> ReadElfImageFacts(const CByteSource& file)
{
    // One read of the file's first bytes holds the header and, in every file a linker writes
    // (the table follows the header), the whole program header table.
    std::array<std::uint8_t, kHeadBytes> head;
    const std::size_t headSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), head.size()));
    if (!file.ReadAt(0, head.data(), headSize))
        return std::nullopt;
    const std::span<const std::uint8_t> headBytes(head.data(), headSize);
    const std::optional<ElfHeader> header = ParseElfHeader(headBytes);
    if (!header)
        return std::nullopt;
    ElfImageFacts f;
    f.type = header->type;
    f.entry = header->entry;
    const std::uint64_t phoff = header->phoff;
    const std::uint64_t phentsize = header->phentsize;
    const std::uint64_t phnum = header->phnum;
    if (phnum == 0 || phoff == 0)
        return f;
    if (phentsize < header->ProgramHeaderSize() || phnum > kMaxProgramHeaders)
        return std::nullopt;
    // Every entry lies in the file when the last one does (at most 4096 entries of at most
    // 65535 bytes: no overflow).
    const std::uint64_t tableEnd = (phnum - 1) * phentsize + header->ProgramHeaderSize();
    if (phoff > file.Size() || tableEnd > file.Size() - phoff)
        return std::nullopt;
    // A table beyond the first bytes is read in one more piece when it is of a sane size, else
    // entry by entry, so a hostile entry size costs no large buffer.
    std::vector<std::uint8_t> far;
    const CMemoryBytes headSource(headBytes);
    const CByteSource* table = &file;
    std::uint64_t base = 0;
    if (phoff + tableEnd <= headSize) {
        table = &headSource;
    } else if (tableEnd <= kMaxTableBytes) {
        far.resize(static_cast<std::size_t>(tableEnd));
        if (!file.ReadAt(phoff, far.data(), far.size()))
            return std::nullopt;
        base = phoff;
    }
    const CMemoryBytes farSource(far);
    if (!far.empty())
        table = &farSource;
    for (std::uint64_t i = 0; i < phnum; ++i) {
        ElfProgramHeader ph;
        if (!ReadElfProgramHeader(*table, *header, phoff + i * phentsize - base, ph))
            return std::nullopt;
        if (ph.type != kPtLoad)
            continue;
        const std::uint64_t vaddr = ph.vaddr;
        const std::uint64_t memsz = ph.memsz;
        if (memsz > UINT64_MAX - vaddr)
            return std::nullopt;
        if (!f.hasLoad || vaddr < f.loadStart)
            f.loadStart = vaddr;
        if (!f.hasLoad || vaddr + memsz > f.loadEnd)
            f.loadEnd = vaddr + memsz;
        f.hasLoad = true;
    }
    return f;
}

std::optional<ElfImageFacts> ReadElfImageFacts(std::span<const std::uint8_t> file)
{
    return ReadElfImageFacts(CMemoryBytes(file));
}

std::uint64_t ElfImageSpan(const ElfImageFacts& f, std::uint64_t pageSize)
{
    if (!f.hasLoad || pageSize == 0)
        return 0;
    const std::uint64_t start = f.loadStart - f.loadStart % pageSize;
    std::uint64_t end = f.loadEnd;
    if (end % pageSize != 0) {
        if (end > UINT64_MAX - pageSize)
            return 0;
        end += pageSize - end % pageSize;
    }
    return end - start;
}

std::uint64_t ElfImageEntry(const ElfImageFacts& f, std::uint64_t base, std::uint64_t pageSize)
{
    if (f.entry == 0)
        return 0;
    if (f.type != 3 || pageSize == 0)
        return f.entry;
    const std::uint64_t start = f.loadStart - f.loadStart % pageSize;
    return f.entry + (base - start);
}
