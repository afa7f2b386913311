// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the ELF package note reader: our own binary, every ELF class and byte order, damage.
#include "sysinfo/linux/ElfPackageNote.h"

#include "sysinfo/FileBytes.h"
#include "sysinfo/FileVersionInfo.h"
#include "util/TextUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the reader that takes a package note, a JSON text, out of an ELF file, and the parsers
// that turn it into fields. Input comes from the program at KES_CLI_PATH, from a helper program
// without a note, and from small files that BuildElf puts together in memory with ElfWriter and
// AppendNote. ReadElfFileFacts gives nothing for a file that is no ELF, otherwise facts in which
// the note may be absent; its text goes on to ParsePackageMetadata. This constant must equal the
// note linked into the program, or the first test fails.
const std::string kOwnNote = R"({"type":"deb","name":"kestrum","version":"5, 2, 5, 459"})";

// A file that cannot be opened gives an empty buffer, not an error, so the caller has to check the
// size.
Bytes ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Writes numbers in one ELF file's byte order.
class ElfWriter {
public:
    ElfWriter(bool is64, bool bigEndian) : m_is64(is64), m_big(bigEndian) {}
    // Writes the low width bytes of v at a fixed place and first grows the buffer with zeros if
    // needed. For 0x0102 and a width of 2, little-endian order gives 02 01 and big-endian order 01
    // 02.
    void Put(Bytes& b, std::size_t at, std::uint64_t v, std::size_t width) const
    {
        if (b.size() < at + width)
            b.resize(at + width, 0);
        for (std::size_t i = 0; i < width; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * (m_big ? width - 1 - i : i)));
    }
    // For the fields whose width follows the class, such as offsets, sizes and alignments: 8 bytes
    // in a 64-bit file, 4 in a 32-bit one.
    void Word(Bytes& b, std::size_t at, std::uint64_t v) const { Put(b, at, v, m_is64 ? 8 : 4); }
    bool Is64() const { return m_is64; }

private:
    bool m_is64;
    bool m_big;
};

struct ElfShape {
    bool is64;
    bool bigEndian;
    bool inSegment;  // a PT_NOTE segment, else an SHT_NOTE section
    std::uint32_t align;
    // Puts a foreign note ahead of the package note, so the reader has to step over it with the
    // right padding.
    bool otherNoteFirst;
};

// File offset of the note area. It must lie beyond all headers, which end at 64 + 2 * 56 = 176 at
// most, and be a multiple of 8, so that padding counted from the area's start also holds for the
// file.
constexpr std::size_t kNotes = 0x200;

// One note in the area at its current end, padded to the area's alignment.
void AppendNote(const ElfWriter& w, Bytes& area, std::uint32_t align, const std::string& owner,
                std::uint32_t type, const std::string& desc)
{
    // Padding is counted from the start of the area. A GNU note with 20 bytes of data ends at 12 +
    // 4 + 20 = 36, which stays 36 for an alignment of 4 and becomes 40 for 8.
    auto pad = [&] {
        while (area.size() % align != 0)
            area.push_back(0);
    };
    const std::size_t at = area.size();
    // The owner's length includes its closing NUL, so "FDO" counts as 4. Neither length includes
    // the padding.
    w.Put(area, at, owner.size() + 1, 4);
    w.Put(area, at + 4, desc.size(), 4);
    w.Put(area, at + 8, type, 4);
    area.insert(area.end(), owner.begin(), owner.end());
    area.push_back(0);
    pad();
    area.insert(area.end(), desc.begin(), desc.end());
    pad();
}

// A small ELF file: header, program headers (PT_INTERP and maybe PT_NOTE), a note area at 0x200
// and, for notes in sections, a section table after it.
Bytes BuildElf(const ElfShape& s, const std::string& json, std::uint16_t type = kElfTypeShared)
{
    const ElfWriter w(s.is64, s.bigEndian);
    // Zeros up to the note area. Every header field not set below stays zero, and the notes
    // inserted later land exactly at kNotes.
    Bytes b(kNotes, 0);
    b[0] = 0x7f;
    b[1] = 'E';
    b[2] = 'L';
    b[3] = 'F';
    // The class and byte order marks have to agree with how ElfWriter lays out the rest, or the
    // reader would take every later field wrongly.
    b[4] = s.is64 ? 2 : 1;
    b[5] = s.bigEndian ? 2 : 1;
    b[6] = 1;
    w.Put(b, 16, type, 2);
    w.Put(b, 18, s.is64 ? 62 : 3, 2);
    w.Put(b, 20, 1, 4);
    const std::size_t ehsize = s.is64 ? 64 : 52;
    const std::size_t phentsize = s.is64 ? 56 : 32;
    const std::size_t shentsize = s.is64 ? 64 : 40;
    const std::size_t phnum = s.inSegment ? 2 : 1;

    Bytes area;
    if (s.otherNoteFirst)
        AppendNote(w, area, s.align, "GNU", 3, std::string(20, '\x5a'));
    std::string desc = json;
    // The stored text ends with a NUL, which the reader must cut off again: the tests expect the
    // bare JSON.
    desc.push_back('\0');
    AppendNote(w, area, s.align, "FDO", kFdoPackagingMetadataNote, desc);
    b.insert(b.end(), area.begin(), area.end());

    // The program headers follow the file header directly. This field's place depends on the class
    // because the entry address before it is 8 or 4 bytes wide: 24 + 8 = 32 or 24 + 4 = 28.
    w.Word(b, s.is64 ? 32 : 28, ehsize);
    w.Put(b, s.is64 ? 52 : 40, ehsize, 2);
    w.Put(b, s.is64 ? 54 : 42, phentsize, 2);
    w.Put(b, s.is64 ? 56 : 44, phnum, 2);
    // Fills one program header and leaves its flags and addresses zero. The 64-bit form has the
    // flags right after the type, which is why its offset field is at 8 and not at 4.
    auto phdr = [&](std::size_t index, std::uint32_t ptype, std::uint64_t offset,
                    std::uint64_t size, std::uint64_t align) {
        const std::size_t at = ehsize + index * phentsize;
        w.Put(b, at, ptype, 4);
        w.Word(b, at + (s.is64 ? 8 : 4), offset);
        w.Word(b, at + (s.is64 ? 32 : 16), size);
        w.Word(b, at + (s.is64 ? 40 : 20), size);
        w.Word(b, at + (s.is64 ? 48 : 28), align);
    };
    // The interpreter entry covers 16 zero bytes from 0x180 to 0x190, short of the note area. The
    // entry alone is what hasInterpreter reports.
    phdr(0, 3, 0x180, 16, 1);
    if (s.inSegment) {
        phdr(1, 4, kNotes, area.size(), s.align);
    } else {
        // The section table goes behind the notes. It has two entries because index 0 is reserved
        // and stays all zero; the note section is the second.
        const std::size_t shoff = b.size();
        w.Word(b, s.is64 ? 40 : 32, shoff);
        w.Put(b, s.is64 ? 58 : 46, shentsize, 2);
        w.Put(b, s.is64 ? 60 : 48, 2, 2);
        b.resize(shoff + 2 * shentsize, 0);
        const std::size_t at = shoff + shentsize;
        w.Put(b, at + 4, 7, 4);
        w.Word(b, at + (s.is64 ? 24 : 16), kNotes);
        w.Word(b, at + (s.is64 ? 32 : 20), area.size());
        w.Word(b, at + (s.is64 ? 48 : 32), s.align);
    }
    return b;
}

TEST(ElfPackageNote, OwnBinaryCarriesTheNoteWrittenAtLinkTime)
{
    const auto file = OpenFileBytes(KES_CLI_PATH);
    ASSERT_TRUE(file);
    const auto facts = ReadElfFileFacts(*file);
    ASSERT_TRUE(facts);
    // These ASSERTs stop the test before an empty optional is dereferenced in the next step.
    ASSERT_TRUE(facts->packageNote);
    EXPECT_EQ(*facts->packageNote, kOwnNote);
    const auto meta = ParsePackageMetadata(*facts->packageNote);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->type, "deb");
    EXPECT_EQ(meta->name, "kestrum");
    EXPECT_EQ(meta->version, "5, 2, 5, 459");

    // What the About line and the mail subject are built from.
    const FileVersionInfo info(KES_CLI_PATH);
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetProductName(), "kestrum");
    EXPECT_EQ(info.GetProductVersion(), "5, 2, 5, 459");
    EXPECT_EQ(info.GetFileVersion(), "5, 2, 5, 459");
    // The product version keeps the note's own text with commas and blanks; the dotted form comes
    // from normalizing it, as GetVersion does too.
    EXPECT_EQ(NormalizeNumberText(info.GetProductVersion()), "5.2.5.459");
    EXPECT_EQ(info.GetVersion(), "5.2.5.459");
    EXPECT_EQ(info.GetMajor(), "5");
    EXPECT_EQ(info.GetMinor(), "2");
    EXPECT_EQ(info.GetTypeText(), "Application");
    EXPECT_EQ(info.GetFileDescription(), "");
    // The note has no description, so the tip's first line is empty and the text begins with the
    // line break.
    EXPECT_EQ(GetVersionTipText(KES_CLI_PATH), "\nkestrum");
}

TEST(ElfPackageNote, FilesWithoutNoteAndFilesThatAreNoElf)
{
    const auto child = OpenFileBytes(std::string(KES_TEST_HELPER_DIR) + "/kes-testchild");
    ASSERT_TRUE(child);
    const auto facts = ReadElfFileFacts(*child);
    ASSERT_TRUE(facts);
    // A missing note is no failure: the other facts about the file are still delivered.
    EXPECT_FALSE(facts->packageNote);
    EXPECT_TRUE(facts->hasInterpreter);

    // The magic is split after \x7f because the E that follows is a hex digit and would be taken
    // into the escape. The last text is 6 + 60 = 66 bytes, long enough for a 64-bit header, so its
    // class byte of 3 has to be what rules it out.
    const std::string notElf[] = {"",
                                  "\x7f"
                                  "ELF",
                                  "#!/bin/sh\necho hello\n",
                                  std::string("\x7f"
                                              "ELF\x03\x01",
                                              6) +
                                      std::string(60, '\0')};
    for (const std::string& text : notElf)
        EXPECT_FALSE(ReadElfFileFacts(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
            << text;
}

TEST(ElfPackageNote, FindsTheNoteInEveryClassByteOrderAndPlace)
{
    // Five choices of two make 32 files, and each must give the same facts and the same note.
    for (const bool is64 : {false, true}) {
        for (const bool big : {false, true}) {
            for (const bool inSegment : {false, true}) {
                for (const std::uint32_t align : {4u, 8u}) {
                    for (const bool other : {false, true}) {
                        const ElfShape shape{is64, big, inSegment, align, other};
                        const Bytes elf = BuildElf(shape, kOwnNote);
                        const auto facts = ReadElfFileFacts(elf);
                        // Names the combination in a failure message, which otherwise would not
                        // tell the 32 rounds apart.
                        SCOPED_TRACE(testing::Message()
                                     << "64-bit " << is64 << " big " << big << " segment "
                                     << inSegment << " align " << align << " other " << other);
                        ASSERT_TRUE(facts);
                        EXPECT_EQ(facts->type, kElfTypeShared);
                        EXPECT_TRUE(facts->hasInterpreter);
                        ASSERT_TRUE(facts->packageNote);
                        EXPECT_EQ(*facts->packageNote, kOwnNote);
                    }
                }
            }
        }
    }
}

TEST(ElfPackageNote, DamagedFilesNeverCrashTheReader)
{
    // 64-bit, little-endian, notes in a segment, with a foreign note first. The loop below writes
    // its values low byte first to match.
    const ElfShape shape{true, false, true, 4, true};
    const Bytes good = BuildElf(shape, kOwnNote);
    // Each header field and note word set to values that point past the file or wrap around.
    for (std::size_t at = 0; at + 4 <= good.size(); ++at) {
        // The start moves on by one byte at a time, so values also straddle neighbouring fields.
        // Besides zero and the huge numbers, 12 stands for a small size that looks plausible.
        for (const std::uint32_t value : {0u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFF0u, 12u}) {
            Bytes bad = good;
            for (int i = 0; i < 4; ++i)
                bad[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
            const auto facts = ReadElfFileFacts(bad);
            // Many changes leave the file readable, so a note may still be found; it only must not
            // be longer than the file it came from.
            if (facts && facts->packageNote) {
                EXPECT_LE(facts->packageNote->size(), bad.size());
            }
        }
    }
    // Every prefix of our own binary's first part, and of the whole one at steps.
    const Bytes own = ReadAll(KES_CLI_PATH);
    // Also catches a program file that could not be read, for which the loop below would check
    // nothing.
    ASSERT_GT(own.size(), 4096u);
    // Tries each length from 0 to 4095, then goes on in steps of 4093. The result is ignored,
    // since returning at all is what is tested.
    for (std::size_t n = 0; n < own.size(); n += (n < 4096 ? 1 : 4093))
        ReadElfFileFacts(std::span(own.data(), n));
}

// When ok is true, members holds the string members in the order of the text; when it is false,
// the whole text must be refused and members is not looked at.
struct JsonCase {
    const char* text;
    bool ok;
    std::vector<std::pair<std::string, std::string>> members;
};

TEST(ElfPackageNote, JsonObjectStrings)
{
    // A surrogate pair joins into one character: d83d and de00 give U+1F600, four bytes in UTF-8.
    // A lone half becomes U+FFFD, the bytes ef bf bd. Values that are skipped still have to be
    // well formed, so a wrong bracket or "nul" inside one refuses the whole text.
    const JsonCase cases[] = {
        {R"({"type":"deb","name":"bash"})", true, {{"type", "deb"}, {"name", "bash"}}},
        {" \n{ \"a\" : \"b\" }\t\r\n", true, {{"a", "b"}}},
        {"{}", true, {}},
        {R"({"e":"\"\\\/\b\f\n\r\t"})", true, {{"e", "\"\\/\b\f\n\r\t"}}},
        {R"({"u":"caf\u00e9 \u20AC"})", true, {{"u", "caf\xc3\xa9 \xe2\x82\xac"}}},
        {R"({"s":"\ud83d\ude00"})", true, {{"s", "\xf0\x9f\x98\x80"}}},
        {R"({"lone":"\ud800x\udc00"})", true, {{"lone", "\xef\xbf\xbdx\xef\xbf\xbd"}}},
        {R"({"raw":"gr\u00fc\u00dfe gr)"
         "\xc3\xbc\xc3\x9f"
         R"(e"})",
         true,
         {{"raw", "gr\xc3\xbc\xc3\x9f"
                  "e gr\xc3\xbc\xc3\x9f"
                  "e"}}},
        // Values that are no strings are skipped, whatever they hold.
        {R"({"n":12.5e3,"t":true,"f":false,"z":null,"name":"x"})", true, {{"name", "x"}}},
        {R"({"o":{"a":[1,{"b":"}"},[]],"c":{}},"name":"x","l":[]})", true, {{"name", "x"}}},
        {"", false, {}},
        {"[]", false, {}},
        {R"({"a":"b")", false, {}},
        {R"({"a":"b",})", false, {}},
        {R"({"a":"b"} x)", false, {}},
        {R"({"a":"b"}{})", false, {}},
        {R"({"a" "b"})", false, {}},
        {R"({a:"b"})", false, {}},
        {R"({"a":"b)", false, {}},
        {"{\"a\":\"line\nbreak\"}", false, {}},
        {R"({"a":"\x41"})", false, {}},
        {R"({"a":"\u12"})", false, {}},
        {R"({"a":"\u12G4"})", false, {}},
        {R"({"a":"b\)", false, {}},
        {R"({"a":[1,2})", false, {}},
        {R"({"a":{"b":1]})", false, {}},
        {R"({"a":{"b"}})", false, {}},
        {R"({"a":nul})", false, {}},
        {R"({"a":+1})", false, {}},
        {R"({"a":})", false, {}},
    };
    for (const JsonCase& c : cases) {
        const auto members = ParseJsonObjectStrings(c.text);
        EXPECT_EQ(members.has_value(), c.ok) << c.text;
        if (members && c.ok) {
            EXPECT_EQ(*members, c.members) << c.text;
        }
    }
    // Nesting is followed 32 levels deep, and no deeper.
    const auto nested = [](std::size_t depth) {
        return "{\"deep\":" + std::string(depth, '[') + std::string(depth, ']') +
               ",\"name\":\"x\"}";
    };
    EXPECT_TRUE(ParseJsonObjectStrings(nested(32)));
    // The outer object is not counted in the limit. One array too many refuses the whole text
    // instead of skipping that member.
    EXPECT_FALSE(ParseJsonObjectStrings(nested(33)));
}

TEST(ElfPackageNote, PackageMetadataNeedsAName)
{
    const auto rpm = ParsePackageMetadata(
        R"({"type":"rpm","name":"bash","version":"5.2.15-5.fc38","architecture":"x86_64","osCpe":"cpe:/o:fedoraproject:fedora:38","name":"other"})");
    ASSERT_TRUE(rpm);
    EXPECT_EQ(rpm->type, "rpm");
    // The text holds "name" twice, and the first one counts. Members that are not known, such as
    // osCpe, do no harm.
    EXPECT_EQ(rpm->name, "bash");
    EXPECT_EQ(rpm->version, "5.2.15-5.fc38");
    EXPECT_EQ(rpm->architecture, "x86_64");
    EXPECT_EQ(
        ParsePackageMetadata(R"({"name":"kestrum","description":"Process viewer"})")->description,
        "Process viewer");
    // A name that is absent, empty or a number instead of a string counts as no name, and without
    // one there is no metadata at all.
    for (const char* bad :
         {R"({"type":"deb","version":"1"})", R"({"name":""})", R"({"name":7})", "not json"})
        EXPECT_FALSE(ParsePackageMetadata(bad)) << bad;
}

}
