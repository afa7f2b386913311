// Kestrum - process viewer and task manager.
#include "sysinfo/linux/ElfImage.h"

#include "sysinfo/FileBytes.h"

// Layouts of the System V gABI: Elf32_Ehdr/Elf64_Ehdr and Elf32_Phdr/Elf64_Phdr.

namespace {

constexpr std::uint32_t kPtLoad = 1;
constexpr std::uint64_t kMaxProgramHeaders = 4096;

std::uint64_t Value(const std::uint8_t* p, std::size_t width, bool bigEndian)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = bigEndian ? (width - 1 - i) * 8 : i * 8;
        v |= static_cast<std::uint64_t>(p[i]) << shift;
    }
    return v;
}

}  // namespace

std::optional<ElfImageFacts> ReadElfImageFacts(const CByteSource& file)
{
    std::uint8_t h[64] = {};
    if (!file.ReadAt(0, h, 52))
        return std::nullopt;
    if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F')
        return std::nullopt;
    const bool is64 = h[4] == 2;
    if (h[4] != 1 && h[4] != 2)
        return std::nullopt;
    if (h[5] != 1 && h[5] != 2)
        return std::nullopt;
    const bool be = h[5] == 2;
    if (is64 && !file.ReadAt(0, h, 64))
        return std::nullopt;
    const std::size_t w = is64 ? 8 : 4;
    ElfImageFacts f;
    f.type = static_cast<std::uint16_t>(Value(h + 16, 2, be));
    f.entry = Value(h + 24, w, be);
    const std::uint64_t phoff = Value(h + (is64 ? 32 : 28), w, be);
    const std::uint64_t phentsize = Value(h + (is64 ? 54 : 42), 2, be);
    const std::uint64_t phnum = Value(h + (is64 ? 56 : 44), 2, be);
    const std::size_t needed = is64 ? 56 : 32;
    if (phnum == 0 || phoff == 0)
        return f;
    if (phentsize < needed || phnum > kMaxProgramHeaders)
        return std::nullopt;
    std::uint8_t e[56];
    for (std::uint64_t i = 0; i < phnum; ++i) {
        if (phoff > file.Size() || i * phentsize > file.Size() - phoff ||
            !file.ReadAt(phoff + i * phentsize, e, needed))
            return std::nullopt;
        if (Value(e, 4, be) != kPtLoad)
            continue;
        const std::uint64_t vaddr = Value(e + (is64 ? 16 : 8), w, be);
        const std::uint64_t memsz = Value(e + (is64 ? 40 : 20), w, be);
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
