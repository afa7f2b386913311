// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the PE version resource reader on built images, damaged ones and every prefix.
#include "sysinfo/PeVersionResource.h"

#include "PeTestImage.h"

#include <gtest/gtest.h>

using namespace petest;

namespace {

// Version 5.1.2600.5512, type 2, a library. The tests below share it and change only what
// surrounds it.
const Bytes kFixed = Fixed(0x00050001, 0x0A281588, 0x00040004, 2, 0);

// The translation fits the table key, as 1200 is 0x4b0. Other tests count on exactly three strings
// here.
Bytes StandardVersion()
{
    return VersionInfo(
        kFixed, {StringFileInfo({Table(u"040904b0", {Text(u"CompanyName", u"Example"),
                                                     Text(u"FileDescription", u"Kernel library"),
                                                     Text(u"ProductName", u"Operating system")})}),
                 Translation(0x409, 1200)});
}

TEST(PeVersionResource, ReadsFixedBlockTranslationAndStringsOfBothImageKinds)
{
    // The two image kinds keep their data directories at different places in the optional header,
    // 112 bytes in for PE32+ and 96 for PE32, so each needs its own run.
    for (const bool pe32plus : {true, false}) {
        const auto r = ReadPeVersionResource(BuildPe(StandardVersion(), pe32plus));
        ASSERT_TRUE(r) << pe32plus;
        EXPECT_EQ(r->fixed.signature, kFixedFileInfoSignature);
        EXPECT_EQ(r->fixed.structVersion, 0x00010000u);
        EXPECT_EQ(r->fixed.fileVersionMS, 0x00050001u);
        EXPECT_EQ(r->fixed.fileVersionLS, 0x0A281588u);
        EXPECT_EQ(r->fixed.productVersionMS, 0x00050001u);
        EXPECT_EQ(r->fixed.fileFlagsMask, 0x3Fu);
        EXPECT_EQ(r->fixed.fileOS, 0x00040004u);
        EXPECT_EQ(r->fixed.fileType, 2u);
        EXPECT_TRUE(r->hasTranslation);
        EXPECT_EQ(r->language, 0x409);
        EXPECT_EQ(r->codePage, 1200);
        EXPECT_EQ(r->tableKey, "040904b0");
        const std::vector<std::pair<std::string, std::string>> strings = {
            {"CompanyName", "Example"},
            {"FileDescription", "Kernel library"},
            {"ProductName", "Operating system"}};
        // The strings are a list and not a map, so their order in the file is part of the result.
        EXPECT_EQ(r->strings, strings);
        // Names are found whatever their letter case. An absent name gives an empty text, the same
        // as a string stored empty.
        EXPECT_EQ(r->GetString("productname"), "Operating system");
        EXPECT_EQ(r->GetString("InternalName"), "");
    }
}

TEST(PeVersionResource, StringTableChoice)
{
    // The keys differ in letter case on purpose: the pair 0x409 and 0x4b0 has to find 040904B0,
    // and the key comes back as the file spells it.
    const Bytes german = Table(u"040704e4", {Text(u"FileDescription", u"Werkzeug")});
    const Bytes english = Table(u"040904B0", {Text(u"FileDescription", u"Tool")});
    // When the pair names this table it is chosen although it holds nothing; the reader does not
    // go on to a table with strings.
    const Bytes empty = Table(u"041904b0", {});
    const struct {
        const char* what;
        std::vector<Bytes> children;
        const char* key;
        const char* description;
    } cases[] = {
        {"pair names the second table, in capitals",
         {StringFileInfo({german, english}), Translation(0x409, 0x4b0)},
         "040904B0",
         "Tool"},
        {"pair names the first table",
         {StringFileInfo({german, english}), Translation(0x407, 0x4e4)},
         "040704e4",
         "Werkzeug"},
        {"translation before the strings",
         {Translation(0x409, 0x4b0), StringFileInfo({german, english})},
         "040904B0",
         "Tool"},
        {"no translation: first table", {StringFileInfo({english, german})}, "040904B0", "Tool"},
        {"pair names no table: first table",
         {StringFileInfo({german, english}), Translation(0x40c, 0x4e4)},
         "040704e4",
         "Werkzeug"},
        {"named table is empty",
         {StringFileInfo({english, empty}), Translation(0x419, 0x4b0)},
         "041904b0",
         ""},
        {"no string tables", {StringFileInfo({}), Translation(0x409, 0x4b0)}, "", ""},
        {"nothing but the fixed block", {}, "", ""},
        // Only the first StringFileInfo counts.
        {"two StringFileInfo blocks",
         {StringFileInfo({german}), StringFileInfo({english})},
         "040704e4",
         "Werkzeug"},
    };
    for (const auto& c : cases) {
        // The block is parsed directly, without an image around it, so a failure here points to
        // the choice of table and not to finding the resource.
        const auto r = ParseVersionInfoBlock(VersionInfo(kFixed, c.children));
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->tableKey, c.key) << c.what;
        EXPECT_EQ(r->GetString("FileDescription"), c.description) << c.what;
    }
}

TEST(PeVersionResource, TextValuesAsResourceCompilersWriteThem)
{
    auto value = [](const Bytes& stringBlock) {
        const auto r = ParseVersionInfoBlock(
            VersionInfo(kFixed, {StringFileInfo({Table(u"040904b0", {stringBlock})})}));
        return r && r->strings.size() == 1 ? r->strings[0].second : std::string("<none>");
    };
    // Length in UTF-16 units (the format), in bytes (some compilers), without terminating zero,
    // zero length, a binary type.
    EXPECT_EQ(value(Node(u"A", Utf16(u"text"), 5, 1)), "text");
    // Ten is the size in bytes of five units. Taken as units it would reach past the block, so the
    // value is cut at the block's end and at the terminating zero.
    EXPECT_EQ(value(Node(u"A", Utf16(u"text"), 10, 1)), "text");
    EXPECT_EQ(value(Node(u"A", Utf16(u"text"), 10, 0)), "text");
    EXPECT_EQ(value(Node(u"A", Utf16(u"text", false), 4, 1)), "text");
    // A length of 0 means no value, even when text bytes follow.
    EXPECT_EQ(value(Node(u"A", Utf16(u"text"), 0, 1)), "");
    // A length that fits is taken as units: 2 gives two letters, not the one that two bytes would
    // hold.
    EXPECT_EQ(value(Node(u"A", Utf16(u"text"), 2, 1)), "te");
    EXPECT_EQ(value(Node(u"A", Utf16(u"text"), 0xFFFF, 1)), "text");
    EXPECT_EQ(value(Node(u"A", {}, 0, 1)), "");
    EXPECT_EQ(value(Node(u"A", Utf16(u"a\0b"), 4, 1)), "a");
    // The expected text is split after \x9f because the following e is a hexadecimal digit and
    // would become part of the escape.
    EXPECT_EQ(value(Text(u"A", u"Gr\u00fc\u00dfe \U0001F600")), "Gr\xc3\xbc\xc3\x9f"
                                                                "e \xf0\x9f\x98\x80");
}

TEST(PeVersionResource, Utf16Conversion)
{
    // A surrogate without its partner becomes the replacement character U+FFFD, and the unit after
    // it is kept: D83D followed by x gives EF BF BD and then x. A complete pair becomes one
    // character of four bytes.
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {std::u16string(1, u'\xD83D'), "\xef\xbf\xbd"},
        {std::u16string(1, u'\xDE00') + u"x", "\xef\xbf\xbdx"},
        {std::u16string{u'\xD83D', u'x'}, "\xef\xbf\xbdx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16LeToUtf8(Utf16(c.in, false)), c.out);
    // An odd byte at the end is no code unit.
    EXPECT_EQ(Utf16LeToUtf8(Bytes{'a', 0, 'b'}), "a");
}

// Damage at one place of the image: (offset, 32-bit value written there).
struct Damage {
    const char* what;
    // Counted from the start of the whole image, not from the resource section.
    std::size_t offset;
    std::uint32_t value;
    // Number of bytes written, lowest first; with 1 or 2 the upper part of the value is not used.
    int width;
};

TEST(PeVersionResource, RejectsDamagedImages)
{
    // The offsets follow the PE32+ layout: 4 bytes of signature, 20 of COFF header, then an
    // optional header of 240 bytes, which is 112 plus 16 directories of 8 bytes. The section table
    // comes after it. A PE32 image would need other numbers.
    const std::size_t coff = kPeHeader + 4;
    const std::size_t optional = coff + 20;
    const std::size_t section = optional + 240;
    const std::size_t rsrc = kResourceFile;
    // Resource directories have a 16-byte header with the named count at 12 and the id count at
    // 14. The first entry follows, its id at 16 and its offset at 20, where the top bit marks a
    // folder. The resource directory is the third data directory, hence 112 + 16. The fixed block
    // is 52 bytes long, so 51 is the largest length that must be refused.
    const Damage cases[] = {
        {"no MZ", 0, 'X', 1},
        {"PE header past the end", 0x3C, 0x7FFFFFF0, 4},
        {"PE header offset wraps", 0x3C, 0xFFFFFFFF, 4},
        {"no PE signature", kPeHeader, 'N', 1},
        {"unknown optional header", optional, 0x107, 2},
        {"optional header too small for the directories", coff + 16, 100, 2},
        {"two data directories only", optional + 108, 2, 4},
        {"no resource directory", optional + 112 + 16, 0, 4},
        {"resource directory outside every section", optional + 112 + 16, 0x9000, 4},
        {"resource directory across the section's end", optional + 112 + 16, 0x1000 + 0x1F8, 4},
        {"no sections", coff + 2, 0, 2},
        {"65535 sections, table past the end", coff + 2, 0xFFFF, 2},
        {"section data past the end", section + 20, 0x7FFFFF00, 4},
        {"no RT_VERSION", rsrc + 16, 3, 4},
        {"RT_VERSION given as a name", rsrc + 16, 0x80000010, 4},
        {"RT_VERSION is data, not a folder", rsrc + 20, kNameDirectory, 4},
        {"name level points back to the root", rsrc + 20, 0x80000000, 4},
        {"name level past the section", rsrc + 20, 0x80FFFFF0, 4},
        {"name level folder is empty", rsrc + kNameDirectory + 14, 0, 2},
        {"name entry is data", rsrc + kNameDirectory + 20, kDataEntry, 4},
        {"language level points to itself", rsrc + kLanguageDirectory + 20,
         0x80000000 | kLanguageDirectory, 4},
        {"language level claims 65535 entries", rsrc + kLanguageDirectory + 14, 0xFFFF, 2},
        {"root claims 65535 named entries", rsrc + 12, 0xFFFF, 2},
        {"data entry past the section", rsrc + kLanguageDirectory + 20, 0x7FFFFFF0, 4},
        {"data outside every section", rsrc + kDataEntry, 0x100, 4},
        {"data wraps around", rsrc + kDataEntry, 0xFFFFFFF0, 4},
        {"data of size 0", rsrc + kDataEntry + 4, 0, 4},
        {"data longer than the section", rsrc + kDataEntry + 4, 0x10000, 4},
        {"block length below its header", rsrc + kVersionData, 4, 2},
        {"block without the fixed block", rsrc + kVersionData + 2, 0, 2},
        {"fixed block too short", rsrc + kVersionData + 2, 51, 2},
        {"wrong root key", rsrc + kVersionData + 6, 'X', 2},
    };
    const Bytes good = BuildPe(StandardVersion());
    // The undamaged image has to be readable, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(ReadPeVersionResource(good));
    for (const Damage& d : cases) {
        // Each case starts from a new copy, so one damage cannot hide behind another.
        Bytes bad = good;
        // Stops at a row that no longer fits the built image before anything is written outside
        // it.
        ASSERT_LE(d.offset + d.width, bad.size()) << d.what;
        // Little-endian order: 0x107 with width 2 writes 07 and then 01.
        for (int i = 0; i < d.width; ++i)
            bad[d.offset + i] = static_cast<std::uint8_t>(d.value >> (8 * i));
        EXPECT_FALSE(ReadPeVersionResource(bad)) << d.what;
    }
}

TEST(PeVersionResource, DamagedBlocksKeepWhatIsReadable)
{
    // A child whose length runs past its parent is cut at the parent's end; a child shorter
    // than a header ends the walk of its siblings.
    Bytes block = StandardVersion();
    const auto r = ParseVersionInfoBlock(block);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->strings.size(), 3u);
    // Steps of one byte put the value over length fields, keys and text alike, and also across the
    // border of two fields.
    for (std::size_t at = 0; at + 2 <= block.size(); ++at) {
        // The small values are too short for a block with its header and key, the large ones reach
        // past the end of this block.
        for (const std::uint16_t value : {0, 1, 6, 0x7FFF, 0xFFFF}) {
            Bytes bad = block;
            bad[at] = static_cast<std::uint8_t>(value);
            bad[at + 1] = static_cast<std::uint8_t>(value >> 8);
            // Refusing the block is as acceptable as reading it; the limits hold for what is
            // returned.
            if (const auto damaged = ParseVersionInfoBlock(bad)) {
                // Damage may lose strings but must not produce more than the three that were
                // stored.
                EXPECT_LE(damaged->strings.size(), 3u);
                // A UTF-16 unit of two bytes becomes at most three bytes of UTF-8, so a text can
                // grow to one and a half times its source. Twice the block leaves room above that
                // and still catches runaway lengths.
                for (const auto& [name, text] : damaged->strings)
                    EXPECT_LE(name.size() + text.size(), bad.size() * 2);
            }
        }
    }
}

TEST(PeVersionResource, EveryPrefixAndEveryByteOfAnImage)
{
    // Built as PE32, so this sweep covers the layout that the damage table above does not.
    const Bytes good = BuildPe(StandardVersion(), false);
    const auto full = ReadPeVersionResource(good);
    ASSERT_TRUE(full);
    for (std::size_t n = 0; n < good.size(); ++n) {
        const auto r = ReadPeVersionResource(std::span(good.data(), n));
        if (r) {
            // A prefix may be long enough to succeed, but then no string may be missing or
            // shortened.
            EXPECT_EQ(r->strings, full->strings) << n;
        }
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        // These are the ends of the byte range with the top bit clear and set. In the highest byte
        // of a directory entry that bit decides between a folder and data.
        for (const std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
            Bytes bad = good;
            bad[at] = value;
            // The result is not compared, because a changed byte may fall in a text or in padding
            // and leave a readable image. The call only has to return.
            ReadPeVersionResource(bad);
        }
    }
}

}
