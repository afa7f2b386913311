// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Finding the package metadata note in an ELF file, and a small JSON scanner for its text.
#include "sysinfo/linux/ElfPackageNote.h"
#include "util/TextUtil.h"

#include "sysinfo/FileBytes.h"
#include "sysinfo/linux/ElfImage.h"
#include "util/ByteReader.h"

#include <algorithm>
#include <cstring>

// Layouts follow the System V gABI: Elf32_Ehdr/Elf64_Ehdr, Elf32_Phdr/Elf64_Phdr,
// Elf32_Shdr/Elf64_Shdr and the note entry (namesz, descsz, type, name, descriptor).

namespace {

constexpr std::uint32_t kPtInterp = 3;
constexpr std::uint32_t kPtNote = 4;
constexpr std::uint32_t kShtNote = 7;
// Applies to each pass on its own, program headers and then sections, since the list is cleared
// between them.
constexpr std::size_t kMaxNoteAreas = 64;
// Shared by both passes over one file, so it bounds the note bytes read in total, however many
// areas there are.
constexpr std::uint64_t kMaxNoteBytes = 1024 * 1024;
constexpr std::size_t kMaxJsonDepth = 32;

// Where notes lie in the file, taken from a program header or a section header alike, so that
// FindPackageNote needs no knowledge of which.
struct NoteArea {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t align = 0;
};

// Looks for the package note among the notes of one area; budget limits the bytes read.
std::optional<std::string> FindPackageNote(const CByteSource& file, const ElfHeader& header,
                                           const NoteArea& area, std::uint64_t& budget)
{
    // The area is cut to what is left of the budget and charged before the read, so a failed read
    // counts too. After an area of 900 KiB, 124 KiB of the 1 MiB remain for the next ones.
    const std::uint64_t size = std::min(area.size, budget);
    budget -= size;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size == 0 || !file.ReadAt(area.offset, bytes.data(), bytes.size()))
        return std::nullopt;
    const ByteReader note(bytes, header.bigEndian);
    // Notes are padded to 4 bytes, or to 8 in areas aligned so (GNU property notes).
    const std::uint64_t align = area.align == 8 ? 8 : 4;
    // Rounds up to a multiple of align, which must be a power of two for the mask to work: 17
    // becomes 20 with align 4 and 24 with align 8.
    auto pad = [align](std::uint64_t n) { return (n + align - 1) & ~(align - 1); };
    // Offsets are relative to the area's start, which the alignment applies to.
    std::uint64_t p = 0;
    // Twelve bytes are the three 32-bit words that open a note. p never exceeds size here, so the
    // unsigned subtraction cannot wrap.
    while (size - p >= 12) {
        const std::uint64_t nameSize = note.U32(p);
        const std::uint64_t descSize = note.U32(p + 4);
        const std::uint64_t type = note.U32(p + 8);
        const std::uint64_t nameStart = p + 12;
        // The sizes come from the file, so each is compared with the room left rather than added
        // first. A note that does not fit ends the search of this area, because the next one's
        // start depends on its sizes.
        if (nameSize > size - nameStart)
            break;
        const std::uint64_t descStart = pad(nameStart + nameSize);
        if (descStart > size || descSize > size - descStart)
            break;
        // The name size counts the terminating zero, so the four bytes compared are "FDO" and its
        // '\0'.
        if (type == kFdoPackagingMetadataNote && nameSize == 4 &&
            std::memcmp(&bytes[nameStart], "FDO", 4) == 0) {
            std::string json(reinterpret_cast<const char*>(&bytes[descStart]),
                             static_cast<std::size_t>(descSize));
            // Zero bytes that end the descriptor are not part of the JSON, and
            // ParseJsonObjectStrings would reject them as trailing text.
            while (!json.empty() && json.back() == '\0')
                json.pop_back();
            return json;
        }
        // With a 4-byte name and a 61-byte descriptor in the first note, the descriptor starts at
        // 16 and ends at 77, so the next note is at 80. Padding can lead past the area's end,
        // hence the test before the loop subtracts again.
        p = pad(descStart + descSize);
        if (p >= size)
            break;
    }
    return std::nullopt;
}

// The areas of a header table: (offset, size, align) of each entry of the wanted type; also
// reports whether an entry of type alsoSeen is present.
bool ReadTable(const CByteSource& file, const ElfHeader& header, std::uint64_t offset,
               std::uint64_t count, std::uint64_t entrySize, bool sections, std::uint32_t wanted,
               std::uint32_t alsoSeen, std::vector<NoteArea>& areas, bool& seen)
{
    const std::size_t needed = sections ? header.SectionHeaderSize() : header.ProgramHeaderSize();
    // A file without this table is no error: it succeeds and adds no areas.
    if (count == 0 || offset == 0)
        return true;
    // Entries may be larger than the fields read, since the loop steps by entrySize. Smaller ones
    // would make neighbouring entries overlap.
    if (entrySize < needed)
        return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = offset + i * entrySize;
        std::uint32_t type = 0;
        NoteArea area;
        if (sections) {
            ElfSectionHeader sh;
            if (!ReadElfSectionHeader(file, header, at, sh))
                return false;
            type = sh.type;
            area = {sh.offset, sh.size, sh.addralign};
        } else {
            ElfProgramHeader ph;
            if (!ReadElfProgramHeader(file, header, at, ph))
                return false;
            type = ph.type;
            // filesz, not memsz: only the bytes stored in the file can be read from it.
            area = {ph.offset, ph.filesz, ph.align};
        }
        if (type == alsoSeen)
            seen = true;
        // Past the limit further areas are ignored, but the loop goes on so that an alsoSeen entry
        // later in the table is still noticed.
        if (type != wanted || areas.size() >= kMaxNoteAreas)
            continue;
        areas.push_back(area);
    }
    return true;
}

// A small JSON scanner (RFC 8259) over one text; each method leaves m_pos after what it read.
class CJsonScanner {
public:
    // Keeps a view, not a copy: the text must outlive the scanner.
    explicit CJsonScanner(std::string_view text) : m_text(text) {}

    void SkipSpace()
    {
        // strchr also finds the terminator of its set, so a zero byte in the text would pass for a
        // blank without the second test.
        while (m_pos < m_text.size() && std::strchr(" \t\r\n", m_text[m_pos]) != nullptr &&
               m_text[m_pos] != '\0')
            ++m_pos;
    }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    bool Take(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Gives '\0' at the end of the text, which starts no value, so callers need no separate end
    // test.
    char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    // A string, its opening quote next.
    bool String(std::string& out)
    {
        out.clear();
        if (!Take('"'))
            return false;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"')
                return true;
            // Raw control characters are not allowed inside a JSON string. The cast keeps UTF-8
            // bytes from 0x80 up from comparing as negative where char is signed.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            const char e = m_text[m_pos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t unit = 0;
                if (!Hex4(unit))
                    return false;
                // Characters above U+FFFF are written as two escapes. D83D then DE00 gives 0x10000
                // + (0x3D << 10) + 0x200 = 0x1F600.
                if (unit >= 0xD800 && unit <= 0xDBFF && m_text.substr(m_pos, 2) == "\\u") {
                    const std::size_t save = m_pos;
                    m_pos += 2;
                    char32_t low = 0;
                    if (!Hex4(low))
                        return false;
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                        break;
                    }
                    // The second escape was no low half, so it is read again as a character of its
                    // own; the lone high half becomes U+FFFD below.
                    m_pos = save;
                }
                AppendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : unit);
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    // Any value, read and dropped. Nesting is counted on a bounded stack, without recursion.
    bool SkipValue()
    {
        // The closing brackets still owed, innermost last; its length is the nesting depth. For
        // {"a":[1,2]} it grows to "}]" and is empty again at the end.
        std::string closers;
        std::string scratch;
        for (;;) {
            SkipSpace();
            const char c = Peek();
            if (c == '{' || c == '[') {
                if (closers.size() >= kMaxJsonDepth)
                    return false;
                ++m_pos;
                closers += c == '{' ? '}' : ']';
                SkipSpace();
                // An empty container is a complete value and goes on to the part after values.
                // Otherwise its first value is next, in an object after the member's name.
                if (Take(closers.back())) {
                    closers.pop_back();
                } else {
                    if (closers.back() == '}' && !MemberName(scratch))
                        return false;
                    continue;
                }
            } else if (c == '"') {
                if (!String(scratch))
                    return false;
            } else if (!Scalar()) {
                return false;
            }
            // After a value: the end of enclosing containers, or a comma and the next value.
            for (;;) {
                if (closers.empty())
                    return true;
                SkipSpace();
                if (Take(closers.back())) {
                    closers.pop_back();
                    continue;
                }
                if (!Take(','))
                    return false;
                if (closers.back() == '}' && !MemberName(scratch))
                    return false;
                // Back to the outer loop for a value that must follow. A comma before a closing
                // bracket therefore fails: "[1,]" finds no scalar at "]".
                break;
            }
        }
    }

    // A member's name and its colon.
    bool MemberName(std::string& name)
    {
        SkipSpace();
        if (!String(name))
            return false;
        SkipSpace();
        return Take(':');
    }

private:
    // Four hex digits in either case, most significant first: "00e9" gives 0xE9. After a failure
    // m_pos may stand among the digits, and the callers give up the whole text.
    bool Hex4(char32_t& value)
    {
        if (m_text.size() - m_pos < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_pos++];
            value <<= 4;
            if (h >= '0' && h <= '9')
                value |= static_cast<char32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                value |= static_cast<char32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                value |= static_cast<char32_t>(h - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // true, false, null or a number: checked by shape only, since its value is not used.
    bool Scalar()
    {
        for (const std::string_view word : {"true", "false", "null"}) {
            if (m_text.substr(m_pos, word.size()) == word) {
                m_pos += word.size();
                return true;
            }
        }
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && std::strchr("+-.0123456789eE", m_text[m_pos]) != nullptr &&
               m_text[m_pos] != '\0')
            ++m_pos;
        // Only the first character is checked for being a digit or a minus, so a run such as "1-2"
        // passes as a number.
        return m_pos > start &&
               (m_text[start] == '-' || (m_text[start] >= '0' && m_text[start] <= '9'));
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}

std::optional<ElfFileFacts> ReadElfFileFacts(const CByteSource& file)
{
    const std::optional<ElfHeader> header = ReadElfHeader(file);
    if (!header)
        return std::nullopt;

    ElfFileFacts facts;
    facts.type = header->type;
    std::uint64_t budget = kMaxNoteBytes;
    std::vector<NoteArea> areas;
    // A broken program header table does not end the search: its areas are dropped and the
    // sections are still tried. hasInterpreter keeps what was seen before the failure.
    if (!ReadTable(file, *header, header->phoff, header->phnum, header->phentsize, false, kPtNote,
                   kPtInterp, areas, facts.hasInterpreter))
        areas.clear();
    for (const NoteArea& area : areas) {
        // Assigns and tests at once: the first area with a package note wins, and a miss leaves
        // packageNote empty.
        if ((facts.packageNote = FindPackageNote(file, *header, area, budget)))
            return facts;
    }
    // Files without note segments (objects, some linkers' output) carry their notes in sections.
    areas.clear();
    bool unused = false;
    if (ReadTable(file, *header, header->shoff, header->shnum, header->shentsize, true, kShtNote,
                  kShtNote, areas, unused)) {
        for (const NoteArea& area : areas) {
            if ((facts.packageNote = FindPackageNote(file, *header, area, budget)))
                return facts;
        }
    }
    // An ELF file without a package note still yields its facts; nullopt is only for a header that
    // cannot be read.
    return facts;
}

std::optional<ElfFileFacts> ReadElfFileFacts(std::span<const std::uint8_t> file)
{
    return ReadElfFileFacts(CMemoryBytes(file));
}

// The string members of one JSON object in text order, duplicates included. Members of other types
// are checked and dropped, so {"a":"x","b":[1]} gives only a. Any syntax error discards the whole
// result.
std::optional<std::vector<std::pair<std::string, std::string>>>
ParseJsonObjectStrings(std::string_view text)
{
    CJsonScanner json(text);
    std::vector<std::pair<std::string, std::string>> members;
    json.SkipSpace();
    if (!json.Take('{'))
        return std::nullopt;
    json.SkipSpace();
    if (!json.Take('}')) {
        for (;;) {
            std::string name;
            if (!json.MemberName(name))
                return std::nullopt;
            json.SkipSpace();
            if (json.Peek() == '"') {
                std::string value;
                if (!json.String(value))
                    return std::nullopt;
                members.emplace_back(std::move(name), std::move(value));
            } else if (!json.SkipValue()) {
                return std::nullopt;
            }
            json.SkipSpace();
            if (json.Take('}'))
                break;
            if (!json.Take(','))
                return std::nullopt;
        }
    }
    json.SkipSpace();
    // Nothing but blanks may follow the object.
    if (!json.AtEnd())
        return std::nullopt;
    return members;
}

std::optional<PackageMetadata> ParsePackageMetadata(std::string_view json)
{
    const auto members = ParseJsonObjectStrings(json);
    if (!members)
        return std::nullopt;
    PackageMetadata meta;
    // A member named twice: the first one counts.
    auto take = [&](const char* key, std::string& field) {
        for (const auto& [name, value] : *members) {
            if (name == key) {
                field = value;
                return;
            }
        }
    };
    // A key that is missing or whose value is no string leaves its field empty; only the name is
    // required.
    take("type", meta.type);
    take("name", meta.name);
    take("version", meta.version);
    take("architecture", meta.architecture);
    take("description", meta.description);
    if (meta.name.empty())
        return std::nullopt;
    return meta;
}
