// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Reading the version resource out of a PE image's resource directory, bounded by the file.
#include "sysinfo/PeVersionResource.h"
#include "util/TextUtil.h"

#include "sysinfo/FileBytes.h"
#include "util/ByteReader.h"
#include "util/Format.h"

#include <algorithm>
#include <cstring>

// Layouts follow the PE/COFF format (IMAGE_DOS_HEADER, IMAGE_NT_HEADERS, IMAGE_SECTION_HEADER,
// IMAGE_RESOURCE_DIRECTORY and its entries) and the version resource's blocks (VS_VERSIONINFO,
// StringFileInfo, StringTable, String, VarFileInfo, Var). All numbers are little-endian.

namespace {

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kResourceDirectorySize = 16;
constexpr std::size_t kResourceEntrySize = 8;
// A version block measures itself with a 16-bit length.
constexpr std::size_t kMaxVersionBlock = 0xFFFF;

std::size_t Align4(std::size_t offset)
{
    return (offset + 3) & ~static_cast<std::size_t>(3);
}

bool ReadU16(const CByteSource& src, std::uint64_t offset, std::uint16_t& value)
{
    std::uint8_t b[2];
    if (!src.ReadAt(offset, b, sizeof b))
        return false;
    value = ByteReader(b).U16(0);
    return true;
}

bool ReadU32(const CByteSource& src, std::uint64_t offset, std::uint32_t& value)
{
    std::uint8_t b[4];
    if (!src.ReadAt(offset, b, sizeof b))
        return false;
    value = ByteReader(b).U32(0);
    return true;
}

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

// The image's sections, mapping relative virtual addresses to the bytes of the file.
class CImageMap {
public:
    CImageMap(const CByteSource& src, std::vector<Section> sections)
        : m_src(src), m_sections(std::move(sections))
    {}

    // Reads size bytes at an RVA; the range must lie in the file data of one section.
    bool ReadRva(std::uint64_t rva, void* out, std::size_t size) const
    {
        for (const Section& s : m_sections) {
            if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize)
                continue;
            const std::uint64_t inSection = rva - s.virtualAddress;
            if (size > s.rawSize - inSection)
                return false;
            return m_src.ReadAt(static_cast<std::uint64_t>(s.rawOffset) + inSection, out, size);
        }
        return false;
    }

    bool ReadRvaU32(std::uint64_t rva, std::uint32_t& value) const
    {
        std::uint8_t b[4];
        if (!ReadRva(rva, b, sizeof b))
            return false;
        value = ByteReader(b).U32(0);
        return true;
    }

private:
    const CByteSource& m_src;
    std::vector<Section> m_sections;
};

struct ResourceEntry {
    std::uint32_t name = 0;  // an id, or a name offset with the high bit set
    std::uint32_t target =
        0;  // a data entry offset, or a subdirectory offset with the high bit set
};

constexpr std::uint32_t kHighBit = 0x80000000u;

// The entries of the resource directory at offset (relative to the resource root), named
// entries first as the format stores them.
bool ReadResourceDirectory(const CImageMap& map, std::uint64_t rootRva, std::uint32_t offset,
                           std::vector<ResourceEntry>& entries)
{
    std::uint8_t header[kResourceDirectorySize];
    if (!map.ReadRva(rootRva + offset, header, sizeof header))
        return false;
    const ByteReader directory(header);
    const std::size_t count = static_cast<std::size_t>(directory.U16(12)) + directory.U16(14);
    std::vector<std::uint8_t> raw(count * kResourceEntrySize);
    if (count != 0 &&
        !map.ReadRva(rootRva + offset + kResourceDirectorySize, raw.data(), raw.size()))
        return false;
    const ByteReader list(raw);
    entries.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = {list.U32(i * 8), list.U32(i * 8 + 4)};
    return true;
}

// The bytes of the version resource: type RT_VERSION, its first name, that name's first language.
bool ReadVersionResourceBytes(const CByteSource& src, std::vector<std::uint8_t>& block)
{
    std::uint8_t dos[64];
    if (!src.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return false;
    const std::uint64_t peOffset = ByteReader(dos).U32(0x3C);
    std::uint8_t pe[24];
    if (!src.ReadAt(peOffset, pe, sizeof pe) || std::memcmp(pe, "PE\0\0", 4) != 0)
        return false;
    const ByteReader peHeader(pe);
    const std::uint16_t sectionCount = peHeader.U16(4 + 2);
    const std::uint16_t optionalSize = peHeader.U16(4 + 16);
    const std::uint64_t optionalOffset = peOffset + sizeof pe;

    std::uint16_t magic = 0;
    if (!ReadU16(src, optionalOffset, magic))
        return false;
    std::uint64_t countOffset = 0;
    if (magic == 0x10B)
        countOffset = 92;
    else if (magic == 0x20B)
        countOffset = 108;
    else
        return false;
    const std::uint64_t directoriesOffset = countOffset + 4;
    const std::uint64_t resourceEntryOffset = directoriesOffset + 8 * kResourceDirectoryIndex;
    std::uint32_t directoryCount = 0;
    if (resourceEntryOffset + 8 > optionalSize ||
        !ReadU32(src, optionalOffset + countOffset, directoryCount) ||
        directoryCount <= kResourceDirectoryIndex)
        return false;
    std::uint32_t resourceRva = 0;
    if (!ReadU32(src, optionalOffset + resourceEntryOffset, resourceRva) || resourceRva == 0)
        return false;

    // The section table; its size is bounded by the 16-bit count (at most 2.5 MiB), and it must
    // lie in the file.
    const std::uint64_t tableOffset = optionalOffset + optionalSize;
    std::vector<std::uint8_t> table(static_cast<std::size_t>(sectionCount) * kSectionHeaderSize);
    if (sectionCount == 0 || !src.ReadAt(tableOffset, table.data(), table.size()))
        return false;
    const ByteReader headers(table);
    std::vector<Section> sections(sectionCount);
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::size_t h = i * kSectionHeaderSize;
        sections[i] = {headers.U32(h + 12), headers.U32(h + 16), headers.U32(h + 20)};
    }
    const CImageMap map(src, std::move(sections));

    // Three levels (type, name, language); the walk goes down exactly that deep, so a directory
    // that points back at itself ends it rather than looping.
    std::vector<ResourceEntry> entries;
    if (!ReadResourceDirectory(map, resourceRva, 0, entries))
        return false;
    const auto type = std::find_if(entries.begin(), entries.end(),
                                   [](const ResourceEntry& e) { return e.name == kRtVersion; });
    if (type == entries.end() || (type->target & kHighBit) == 0)
        return false;
    if (!ReadResourceDirectory(map, resourceRva, type->target & ~kHighBit, entries) ||
        entries.empty() || (entries.front().target & kHighBit) == 0)
        return false;
    if (!ReadResourceDirectory(map, resourceRva, entries.front().target & ~kHighBit, entries) ||
        entries.empty() || (entries.front().target & kHighBit) != 0)
        return false;

    // The data entry: the data's RVA (relative to the image, not to the resource root) and size.
    const std::uint64_t dataEntry =
        resourceRva + static_cast<std::uint64_t>(entries.front().target);
    std::uint32_t dataRva = 0;
    std::uint32_t dataSize = 0;
    if (!map.ReadRvaU32(dataEntry, dataRva) || !map.ReadRvaU32(dataEntry + 4, dataSize))
        return false;
    const std::size_t size = std::min<std::size_t>(dataSize, kMaxVersionBlock);
    block.resize(size);
    return size != 0 && map.ReadRva(dataRva, block.data(), size);
}

// One block of the version resource: a length, a value length, a type, a UTF-16 key, the value
// and the children, each part aligned to 32 bits.
struct Node {
    std::size_t end = 0;
    std::u16string key;
    std::size_t valueStart = 0;
    std::size_t valueLength = 0;  // as declared: bytes for binary values, UTF-16 units for texts
    std::uint16_t type = 0;       // 1 text, 0 binary
    std::size_t childStart = 0;
};

// The block at start, within limit; false when no well-formed block header is there.
bool ParseNode(std::span<const std::uint8_t> data, std::size_t start, std::size_t limit, Node& node)
{
    if (start > limit || limit - start < 6)
        return false;
    const ByteReader r(data);
    const std::size_t length = r.U16(start);
    if (length < 6)
        return false;
    node.end = std::min(limit, start + length);
    node.valueLength = r.U16(start + 2);
    node.type = r.U16(start + 4);
    node.key.clear();
    std::size_t p = start + 6;
    for (;; p += 2) {
        if (p + 2 > node.end)
            return false;
        const char16_t c = r.U16(p);
        if (c == 0)
            break;
        node.key += c;
    }
    node.valueStart = std::min(Align4(p + 2), node.end);
    const std::size_t declaredBytes = node.type == 1 ? node.valueLength * 2 : node.valueLength;
    node.childStart = std::min(Align4(node.valueStart + declaredBytes), node.end);
    return true;
}

// The bytes of a node's value as they lie inside the node.
std::span<const std::uint8_t> ValueBytes(std::span<const std::uint8_t> data, const Node& node)
{
    const std::size_t declared = node.type == 1 ? node.valueLength * 2 : node.valueLength;
    return data.subspan(node.valueStart, std::min(declared, node.end - node.valueStart));
}

// Calls visit for each child of the region [start, end); each child advances the walk by at
// least 8 bytes, so the walk ends.
template <typename Visit>
void ForEachChild(std::span<const std::uint8_t> data, std::size_t start, std::size_t end,
                  Visit visit)
{
    Node child;
    for (std::size_t p = start; ParseNode(data, p, end, child); p = Align4(child.end))
        visit(child);
}

bool EqualsAscii(const std::u16string& text, const char* ascii, bool ignoreCase)
{
    const std::size_t n = std::strlen(ascii);
    if (text.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t a = text[i];
        char16_t b = static_cast<unsigned char>(ascii[i]);
        if (ignoreCase) {
            if (a >= 'A' && a <= 'Z')
                a = static_cast<char16_t>(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z')
                b = static_cast<char16_t>(b - 'A' + 'a');
        }
        if (a != b)
            return false;
    }
    return true;
}

std::string ToUtf8(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return Utf16LeToUtf8(bytes);
}

bool AsciiEqualIgnoreCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

}

std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    const std::size_t units = bytes.size() / 2;
    const ByteReader r(bytes);
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t c = r.U16(i * 2);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const char32_t low = r.U16((i + 1) * 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c);
    }
    return out;
}

std::string PeVersionResource::GetString(const std::string& name) const
{
    for (const auto& [key, value] : strings) {
        if (AsciiEqualIgnoreCase(key, name))
            return value;
    }
    return {};
}

std::optional<PeVersionResource> ParseVersionInfoBlock(std::span<const std::uint8_t> block)
{
    Node root;
    if (!ParseNode(block, 0, block.size(), root) ||
        !EqualsAscii(root.key, "VS_VERSION_INFO", false))
        return std::nullopt;
    // The fixed block is binary: its value length counts bytes whatever the type says.
    if (root.valueLength < kFixedFileInfoSize || root.end - root.valueStart < kFixedFileInfoSize)
        return std::nullopt;
    PeVersionResource result;
    std::uint32_t fields[kFixedFileInfoSize / 4];
    for (std::size_t i = 0; i < kFixedFileInfoSize / 4; ++i)
        fields[i] = ByteReader(block).U32(root.valueStart + i * 4);
    FixedFileInfo& f = result.fixed;
    f = {fields[0], fields[1], fields[2], fields[3],  fields[4],  fields[5], fields[6],
         fields[7], fields[8], fields[9], fields[10], fields[11], fields[12]};
    const std::size_t childStart = std::min(Align4(root.valueStart + root.valueLength), root.end);

    // The string tables of the first StringFileInfo (where each starts and ends), and the first
    // entry of the first translation table.
    struct Table {
        std::string key;
        std::size_t start = 0;
        std::size_t end = 0;
    };
    std::vector<Table> tables;
    bool sawStrings = false;
    ForEachChild(block, childStart, root.end, [&](const Node& child) {
        if (!sawStrings && EqualsAscii(child.key, "StringFileInfo", false)) {
            sawStrings = true;
            ForEachChild(block, child.childStart, child.end, [&](const Node& table) {
                tables.push_back({ToUtf8(table.key), table.childStart, table.end});
            });
        } else if (!result.hasTranslation && EqualsAscii(child.key, "VarFileInfo", false)) {
            ForEachChild(block, child.childStart, child.end, [&](const Node& var) {
                const auto value =
                    block.subspan(var.valueStart,
                                  std::min<std::size_t>(var.valueLength, var.end - var.valueStart));
                if (!result.hasTranslation && EqualsAscii(var.key, "Translation", false) &&
                    value.size() >= 4) {
                    result.hasTranslation = true;
                    result.language = ByteReader(value).U16(0);
                    result.codePage = ByteReader(value).U16(2);
                }
            });
        }
    });

    // The table the translation pair names (hexadecimal digits compare in either case, as the
    // system's lookup does); without a pair, or when no table carries its name, the first table.
    const Table* chosen = tables.empty() ? nullptr : &tables.front();
    if (result.hasTranslation) {
        const std::string wanted = StrFormat("%04x%04x", result.language, result.codePage);
        for (const Table& t : tables) {
            if (AsciiEqualIgnoreCase(t.key, wanted)) {
                chosen = &t;
                break;
            }
        }
    }
    if (chosen != nullptr) {
        result.tableKey = chosen->key;
        ForEachChild(block, chosen->start, chosen->end, [&](const Node& s) {
            // A text ends at its terminating zero or at the end of its block, whichever is first;
            // some resource compilers count the value in bytes instead of UTF-16 units.
            auto value = ValueBytes(block, s);
            std::size_t units = 0;
            while (units * 2 + 1 < value.size() && ByteReader(value).U16(units * 2) != 0)
                ++units;
            result.strings.emplace_back(ToUtf8(s.key), Utf16LeToUtf8(value.first(units * 2)));
        });
    }
    return result;
}

std::optional<PeVersionResource> ReadPeVersionResource(const CByteSource& image)
{
    std::vector<std::uint8_t> block;
    if (!ReadVersionResourceBytes(image, block))
        return std::nullopt;
    return ParseVersionInfoBlock(block);
}

std::optional<PeVersionResource> ReadPeVersionResource(std::span<const std::uint8_t> image)
{
    return ReadPeVersionResource(CMemoryBytes(image));
}
