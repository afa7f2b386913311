// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of file version information: texts, tips, built images, real and truncated files.
#include "sysinfo/FileVersionInfo.h"

#include "PeTestImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace petest;

namespace {

// Files this test writes, in a folder of its own.
class TempFiles {
public:
    // The process id keeps test programs running at the same time apart. Within one process the
    // folder name is the same for each object, so two must not be alive together: the first one
    // destroyed would delete the other's files.
    TempFiles()
        : m_dir(std::filesystem::temp_directory_path() /
                ("kes-fileversion-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_dir);
    }
    // The folder goes with everything in it, so paths returned by Write are good only while the
    // object lives.
    ~TempFiles() { std::filesystem::remove_all(m_dir); }
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = (m_dir / name).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the path is handed to a reader. An existing file of that name is replaced,
        // and binary mode keeps the bytes as they are.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

private:
    std::filesystem::path m_dir;
};

// Stream buffer iterators take the raw bytes, white space included. A file that cannot be opened
// gives an empty result, which callers have to check for.
Bytes ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(FileVersionInfo, TypeTexts)
{
    // The subtype matters only for types 3 and 4. Elsewhere it is ignored, so type 2 with subtype
    // 0xFFFFFFFF is still a library. A driver or font subtype outside the known ones gives no text
    // at all, which differs from subtype 0 with its "Unknown" text.
    const struct {
        std::uint32_t type;
        std::uint32_t subtype;
        const char* text;  // nullptr: none
    } rows[] = {
        {0, 0, "Unknown type"},
        {0, 77, "Unknown type"},
        {1, 0, "Application"},
        {1, 9, "Application"},
        {2, 0, "Dynamic link library"},
        {2, 0xFFFFFFFF, "Dynamic link library"},
        {3, 0, "Unknown driver"},
        {3, 1, "Printer driver"},
        {3, 2, "Keyboard driver"},
        {3, 3, "Language driver"},
        {3, 4, "Display driver"},
        {3, 5, "Mouse driver"},
        {3, 6, "Network driver"},
        {3, 7, "System driver"},
        {3, 8, "Installable driver"},
        {3, 9, "Sound driver"},
        {3, 10, nullptr},
        {3, 12, nullptr},
        {3, 0xFFFFFFFF, nullptr},
        {4, 0, "Unknown font"},
        {4, 1, "Raster font"},
        {4, 2, "Vector font"},
        {4, 3, "Truetype font"},
        {4, 4, nullptr},
        {4, 0x80000000, nullptr},
        {5, 0, "Virtual device"},
        {5, 3, "Virtual device"},
        {7, 0, "Static link library"},
        {7, 5, "Static link library"},
        {6, 0, nullptr},
        {8, 0, nullptr},
        {100, 1, nullptr},
        {0xFFFFFFFF, 0, nullptr},
    };
    for (const auto& r : rows) {
        const auto text = FileTypeText(r.type, r.subtype);
        // A missing text and a wrong text are told apart: value_or turns an unexpected absence
        // into a readable mismatch instead of an exception.
        if (r.text == nullptr)
            EXPECT_FALSE(text) << r.type << "/" << r.subtype;
        else
            EXPECT_EQ(text.value_or("<none>"), r.text) << r.type << "/" << r.subtype;
    }
}

TEST(FileVersionInfo, OsTexts)
{
    // The value is matched as a whole, not put together from its halves: 0x00040004 has a text,
    // while 0x00000004 alone and 0x00040001 have none.
    const struct {
        std::uint32_t os;
        const char* text;
    } rows[] = {
        {0x00000000, "Unknown OS"},
        {0x00010000, "MS-DOS"},
        {0x00010001, "16-bit windows running on MS-DOS"},
        {0x00010004, "Win32 API running on MS-DOS"},
        {0x00020000, "16-bit OS/2"},
        {0x00020002, "16-bit Presentation manager running on 16-bit OS/2"},
        {0x00030000, "32-bit OS/2"},
        {0x00040000, "Windows NT"},
        {0x00040004, "Win32 API on Windows NT"},
        {0x00000004, nullptr},
        {0x00000001, nullptr},
        {0x00030003, nullptr},
        {0x00040001, nullptr},
        {0x00050000, nullptr},
        {0xFFFFFFFF, nullptr},
    };
    for (const auto& r : rows) {
        const auto text = FileOsText(r.os);
        // Hexadecimal output lets a failing row be found in the table as it is written there.
        if (r.text == nullptr)
            EXPECT_FALSE(text) << std::hex << r.os;
        else
            EXPECT_EQ(text.value_or("<none>"), r.text) << std::hex << r.os;
    }
}

TEST(FileVersionInfo, VersionNumbersOfPackageVersions)
{
    // Up to four numbers are read and the rest stay 0. A leading "1:" is dropped, and "-" or "~"
    // ends the reading, so "5.2.15-2+b8" gives 5, 2, 15, 0 and not a fourth number 2. Numbers
    // above 16 bits become 65535 and reading goes on: "1.70000.2" gives 1, 65535, 2, 0. Text that
    // does not start with a number gives zeros.
    const struct {
        const char* text;
        std::array<std::uint16_t, 4> numbers;
    } cases[] = {
        {"5, 2, 5, 459", {5, 2, 5, 459}},
        {"5.2.5.459", {5, 2, 5, 459}},
        {"5.2.15-2+b8", {5, 2, 15, 0}},
        {"1:2.36-9+deb12u4", {2, 36, 0, 0}},
        {"2:8.2.3995-1+deb12u2", {8, 2, 3995, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"3.0~rc1", {3, 0, 0, 0}},
        {"20230311", {65535, 0, 0, 0}},
        {"1.70000.2", {1, 65535, 2, 0}},
        {"  7 . 1", {7, 1, 0, 0}},
        {"1.", {1, 0, 0, 0}},
        {"v1.2", {0, 0, 0, 0}},
        {":1.2", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVersionNumbers(c.text), c.numbers) << c.text;
}

TEST(FileVersionInfo, ReadsEveryFieldOfABuiltImage)
{
    TempFiles files;
    // The fixed block holds two numbers in each 32-bit value: 0x00050001 is 5 and 1, 0x0A281588 is
    // 2600 and 5512. The table key joins language and code page in hexadecimal, so 040904b0 fits
    // the pair 0x409 and 1200, which is 0x4b0.
    const Bytes version = VersionInfo(
        Fixed(0x00050001, 0x0A281588, 0x00040004, 1, 0),
        {StringFileInfo({Table(
             u"040904b0",
             {Text(u"CompanyName", u"Example Corporation"), Text(u"LegalCopyright", u"(C) Example"),
              Text(u"FileDescription", u"Kernel library"), Text(u"FileVersion", u"5.1.2600.5512"),
              Text(u"InternalName", u"kernel"), Text(u"OriginalFilename", u"kernel.exe"),
              Text(u"ProductName", u"Operating system"),
              Text(u"ProductVersion", u"5, 1, 2600, 5512")})}),
         Translation(0x409, 1200)});
    const std::string path = files.Write("built.exe", BuildPe(version));
    FileVersionInfo info(path);
    // The checks below mean nothing after a failed reading, so the test stops here in that case.
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetPath(), path);
    EXPECT_EQ(info.GetCompanyName(), "Example Corporation");
    EXPECT_EQ(info.GetLegalCopyRight(), "(C) Example");
    EXPECT_EQ(info.GetFileDescription(), "Kernel library");
    EXPECT_EQ(info.GetFileVersion(), "5.1.2600.5512");
    EXPECT_EQ(info.GetMajor(), "5");
    EXPECT_EQ(info.GetMinor(), "1");
    EXPECT_EQ(info.GetInternalName(), "kernel");
    EXPECT_EQ(info.GetOriginalFileName(), "kernel.exe");
    EXPECT_EQ(info.GetProductName(), "Operating system");
    EXPECT_EQ(info.GetProductVersion(), "5, 1, 2600, 5512");
    // This text is built from the fixed block's numbers, while GetFileVersion returns the string
    // stored in the table. They agree here; the bare file below has numbers and no strings.
    EXPECT_EQ(info.GetVersion(), "5.1.2600.5512");
    EXPECT_EQ(info.GetOsText(), "Win32 API on Windows NT");
    EXPECT_EQ(info.GetTypeText(), "Application");
    EXPECT_EQ(info.GetLanguage(), 0x409);
    EXPECT_EQ(info.GetCodePage(), 1200);
    EXPECT_EQ(info.GetFixedInfo().fileVersionLS, 0x0A281588u);

    // A later reading starts afresh: nothing of the first file stays.
    const std::string bare =
        files.Write("bare.exe", BuildPe(VersionInfo(Fixed(0x00010000, 0, 0x4, 3, 12), {})));
    // Type 3 with subtype 12 and system 0x4 have no texts, and the getters show that as empty
    // strings. Without a translation or a table the language falls back to 0.
    EXPECT_TRUE(info.Read(bare));
    EXPECT_EQ(info.GetCompanyName(), "");
    EXPECT_EQ(info.GetTypeText(), "");
    EXPECT_EQ(info.GetOsText(), "");
    EXPECT_EQ(info.GetLanguage(), 0);
    EXPECT_EQ(info.GetVersion(), "1.0.0.0");

    EXPECT_FALSE(info.Read(""));
    EXPECT_FALSE(info.IsValid());
    EXPECT_EQ(info.GetPath(), "");
    EXPECT_EQ(info.GetVersion(), "");
}

TEST(FileVersionInfo, VersionTips)
{
    TempFiles files;
    // Description and product are joined by a line break unless they are equal, letter case
    // included: "tool" and "Tool" give two lines. The break stays when the description is empty,
    // and a missing description counts as an empty one. Two empty texts are equal, so the tip is
    // empty.
    const struct {
        const char* what;
        std::u16string description;
        std::u16string product;
        bool withDescription;
        const char* tip;
    } cases[] = {
        {"differ", u"Kernel library", u"Operating system", true,
         "Kernel library\nOperating system"},
        {"equal", u"Tool", u"Tool", true, "Tool"},
        {"differ in case only", u"tool", u"Tool", true, "tool\nTool"},
        {"no description", u"", u"Operating system", false, "\nOperating system"},
        {"empty description", u"", u"Operating system", true, "\nOperating system"},
        {"both empty", u"", u"", true, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Leaving the description out and storing it empty make different blocks, and both have to
        // lead to the same tip.
        std::vector<Bytes> strings{Text(u"ProductName", c.product)};
        if (c.withDescription)
            strings.push_back(Text(u"FileDescription", c.description));
        const Bytes version =
            VersionInfo(Fixed(0, 0, 0, 1, 0), {StringFileInfo({Table(u"040904b0", strings)})});
        // The counter gives each case a file of its own, as the tip function takes a path and not
        // bytes.
        EXPECT_EQ(
            GetVersionTipText(files.Write("tip" + std::to_string(n++) + ".dll", BuildPe(version))),
            c.tip)
            << c.what;
    }
    // Files without version information give no tip.
    EXPECT_EQ(GetVersionTipText(files.Write("empty.dll", {})), "");
    // Three bytes that begin like an executable but end long before the place where the header
    // offset is stored.
    EXPECT_EQ(GetVersionTipText(files.Write("text.dll", Bytes{'M', 'Z', 'x'})), "");
    EXPECT_EQ(GetVersionTipText(""), "");
}

#ifdef KES_PE_FIXTURE_DIR
// Exists only when the build names a fixture folder, so each use has to stand under the same
// #ifdef.
const std::string kFixtures = KES_PE_FIXTURE_DIR;

TEST(FileVersionInfo, ResourceCompilerFixtures)
{
    // An empty type or system text means that the file's number has no text, not that the reading
    // failed; IsValid is checked separately. Code page 1252 is 0x4e4, the form it takes in a table
    // name.
    const struct {
        const char* file;
        const char* description;
        const char* product;
        std::uint16_t language;
        std::uint16_t codePage;
        const char* version;
        const char* typeText;
        const char* osText;
    } cases[] = {
        {"version.dll", "Kernel library", "Operating system", 0x409, 1200, "5.1.2600.5512",
         "Dynamic link library", "Win32 API on Windows NT"},
        {"twotables.dll",
         "\xd0\x98\xd0\xbd\xd1\x81\xd1\x82\xd1\x80\xd1\x83\xd0\xbc\xd0\xb5\xd0\xbd\xd1\x82 "
         "\xf0\x9f\x98\x80",
         "Example", 0x419, 1200, "1.2.3.4", "Application", ""},
        // No translation: the first table, whose name gives the pair; a driver subtype without text.
        {"notranslation.dll", "Pilote", "Exemple", 0x40c, 1252, "2.0.0.1", "",
         "Win32 API on Windows NT"},
        // The pair names no table: the first table; the pair is still the file's.
        {"mismatch.dll", "Font", "Font", 0x409, 1252, "3.1.0.0", "Truetype font",
         "Win32 API on Windows NT"},
    };
    for (const auto& c : cases) {
        const FileVersionInfo info(kFixtures + "/" + c.file);
        ASSERT_TRUE(info.IsValid()) << c.file;
        EXPECT_EQ(info.GetFileDescription(), c.description) << c.file;
        EXPECT_EQ(info.GetProductName(), c.product) << c.file;
        EXPECT_EQ(info.GetLanguage(), c.language) << c.file;
        EXPECT_EQ(info.GetCodePage(), c.codePage) << c.file;
        EXPECT_EQ(info.GetVersion(), c.version) << c.file;
        EXPECT_EQ(info.GetTypeText(), c.typeText) << c.file;
        EXPECT_EQ(info.GetOsText(), c.osText) << c.file;
    }

    // The stored texts of this file differ from its numbers: the file version text has "
    // (fixture)" added, and the product version ends in 5513 where the file version ends in 5512.
    // A getter that took its answer from the wrong source would show here.
    const FileVersionInfo info(kFixtures + "/version.dll");
    EXPECT_EQ(info.GetCompanyName(), "Example Corporation");
    EXPECT_EQ(info.GetLegalCopyRight(), "(C) Example Corporation");
    EXPECT_EQ(info.GetFileVersion(), "5.1.2600.5512 (fixture)");
    EXPECT_EQ(info.GetProductVersion(), "5, 1, 2600, 5513");
    EXPECT_EQ(info.GetInternalName(), "kernelfix");
    EXPECT_EQ(info.GetOriginalFileName(), "kernelfix.dll");
    EXPECT_EQ(info.GetMajor(), "5");
    EXPECT_EQ(info.GetMinor(), "1");
    EXPECT_EQ(info.GetFixedInfo().fileFlags, 2u);
    EXPECT_EQ(info.GetFixedInfo().productVersionLS, (2600u << 16) | 5513u);
    EXPECT_EQ(GetVersionTipText(kFixtures + "/version.dll"), "Kernel library\nOperating system");
    // Description and product are both "Font", so the tip has one line.
    EXPECT_EQ(GetVersionTipText(kFixtures + "/mismatch.dll"), "Font");

    // The file exists but has no version information, which is reported in the same way as an
    // unreadable path.
    FileVersionInfo none;
    EXPECT_FALSE(none.Read(kFixtures + "/noversion.dll"));
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(GetVersionTipText(kFixtures + "/noversion.dll"), "");
}
#endif

// Real files cut at many places: the reader must never fail other than by saying so.
TEST(FileVersionInfo, TruncatedRealFiles)
{
    // What is tested depends on what the build found: fixtures, zlib libraries, both or neither.
    std::vector<std::string> paths;
#ifdef KES_PE_FIXTURE_DIR
    for (const char* name :
         {"version.dll", "twotables.dll", "notranslation.dll", "mismatch.dll", "noversion.dll"})
        paths.push_back(kFixtures + "/" + name);
#endif
#ifdef KES_ZLIB_DLL_64
    paths.push_back(KES_ZLIB_DLL_64);
#endif
#ifdef KES_ZLIB_DLL_32
    paths.push_back(KES_ZLIB_DLL_32);
#endif
    // With no files the loop below would pass without testing anything, so the test is reported as
    // skipped.
    if (paths.empty())
        GTEST_SKIP() << "no PE fixtures (MinGW-w64 binutils and libz-mingw-w64 not installed)";
    for (const std::string& path : paths) {
        const Bytes bytes = ReadAll(path);
        // A file that could not be read would run through zero cuts and look like a success.
        ASSERT_FALSE(bytes.empty()) << path;
        // May hold nothing, as for noversion.dll. Its cuts are then run only to see that the
        // reader returns.
        const auto full = ReadPeVersionResource(bytes);
        // Every prefix near the headers and the resources, and at steps elsewhere.
        for (std::size_t n = 0; n < bytes.size();
             n += (n < 8192 || bytes.size() - n < 8192 ? 1 : 97)) {
            // The reader gets a view of the first n bytes and no copy. In a file of 100000 bytes
            // the lengths 0 to 8192 are all tried, then 8289, 8386 and so on, until fewer than
            // 8192 bytes remain and the step is 1 again.
            const auto cut = ReadPeVersionResource(std::span(bytes.data(), n));
            if (cut && full) {
                // A cut file may be refused or read, but a successful reading has to give the
                // complete strings, not part of them.
                EXPECT_EQ(cut->strings, full->strings) << path << " cut at " << n;
            }
        }
    }
}

TEST(FileVersionInfo, ZlibLibrariesOfMingw)
{
    std::vector<std::string> paths;
#ifdef KES_ZLIB_DLL_64
    paths.push_back(KES_ZLIB_DLL_64);
#endif
#ifdef KES_ZLIB_DLL_32
    paths.push_back(KES_ZLIB_DLL_32);
#endif
    if (paths.empty())
        GTEST_SKIP() << "libz-mingw-w64 not installed";
    for (const std::string& path : paths) {
        // Only the product name and the type are compared in full. Versions are compared by their
        // first two characters, so different 1.x releases of the installed library pass.
        const FileVersionInfo info(path);
        ASSERT_TRUE(info.IsValid()) << path;
        EXPECT_EQ(info.GetFixedInfo().signature, kFixedFileInfoSignature) << path;
        EXPECT_EQ(info.GetProductName(), "zlib") << path;
        EXPECT_EQ(info.GetTypeText(), "Dynamic link library") << path;
        EXPECT_EQ(info.GetFileVersion().substr(0, 2), "1.") << path;
        EXPECT_EQ(info.GetVersion().substr(0, 2), "1.") << path;
        EXPECT_EQ(info.GetMajor(), "1") << path;
        EXPECT_FALSE(info.GetFileDescription().empty()) << path;
    }
}

}
