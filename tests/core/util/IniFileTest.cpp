// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the INI file: encodings of hand-written files, reading rules, saving and full disks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FullFolder.h"
#include "tools/Viewers.h"
#include "util/IniFile.h"
#include "util/NumberFormat.h"

namespace fs = std::filesystem;

namespace {

// Tests the INI code on two levels: CIniFile parsing and writing text in memory, and LoadViewers
// and SaveViewers going through files on the disk. The disk tests write exact bytes, load them
// into a ViewerList and compare the entries, or save a list and look at the bytes left behind.
// Most of them work in a TempFolder, whose name joins the process id with a running number, so
// that several can exist in one process. The full-disk test needs a FullFolder instead.
class TempFolder {
public:
    TempFolder()
        : m_path(fs::temp_directory_path() /
                 ("kes-ini-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++)))
    {
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    // Only builds the path; nothing is created, which lets a test ask for a file that does not
    // exist.
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    static inline int s_next = 0;
    fs::path m_path;
};

// The stream is closed when the statement ends, so a load that follows sees all the bytes.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of a UTF-16 file with its byte order mark.
std::string ToUtf16(const std::u16string& text, bool bigEndian)
{
    std::string out = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (const char16_t u : text) {
        // Works on code units, not characters: U+00E9 becomes E9 00 in little endian and 00 E9 in
        // big endian. U+1D11E is the pair D834 DD1E, written as 34 D8 1E DD in little endian; the
        // units keep their order and only the bytes within each are swapped.
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// A viewers file as a Windows user leaves it: CR LF, names in any case, spaces around "=",
// backslashes in paths, a quoted value, a comment, a non-ASCII menu text.
const char* const kWindowsFileUtf8 = "; viewers\r\n"
                                     "[general]\r\n"
                                     "Count = 2\r\n"
                                     "\r\n"
                                     "[Item0]\r\n"
                                     "path=C:\\Program Files\\Dbg\\dbg.exe\r\n"
                                     "Menu = D\xC3\xA9"
                                     "bug \xF0\x9D\x84\x9E\r\n"
                                     "CmdLine=\"-p %PID% \\\\?\\%PATH%\"\r\n"
                                     "[ITEM1]\r\n"
                                     "PATH=\\\\server\\share\\view.exe\r\n";

// Must stay the same text as kWindowsFileUtf8, because one set of expected values checks both. The
// last character of the menu text lies beyond U+FFFF and so takes a surrogate pair here.
const char16_t* const kWindowsFileUtf16 = u"; viewers\r\n"
                                          u"[general]\r\n"
                                          u"Count = 2\r\n"
                                          u"\r\n"
                                          u"[Item0]\r\n"
                                          u"path=C:\\Program Files\\Dbg\\dbg.exe\r\n"
                                          u"Menu = D\u00E9bug \U0001D11E\r\n"
                                          u"CmdLine=\"-p %PID% \\\\?\\%PATH%\"\r\n"
                                          u"[ITEM1]\r\n"
                                          u"PATH=\\\\server\\share\\view.exe\r\n";

}  // namespace

TEST(IniFileTest, ReadsHandWrittenWindowsFileInEveryEncoding)
{
    const std::string utf8 = kWindowsFileUtf8;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8", utf8},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 LE with BOM", ToUtf16(kWindowsFileUtf16, false)},
        {"UTF-16 BE with BOM", ToUtf16(kWindowsFileUtf16, true)},
        {"LF line ends",
         [&] {
             // Dropping each CR turns the same text into a file with bare LF line ends.
             std::string lf;
             for (char c : utf8)
                 if (c != '\r')
                     lf += c;
             return lf;
         }()},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("mdlhandlers.ini");
        WriteBytes(path, c.bytes);
        ViewerList list;
        LoadViewers(list, path);
        ASSERT_EQ(list.Size(), 2u);
        EXPECT_EQ(list.entries[0].applicationPath, "C:\\Program Files\\Dbg\\dbg.exe");
        EXPECT_EQ(list.entries[0].menuText, "D\xC3\xA9"
                                            "bug \xF0\x9D\x84\x9E");
        // Only the enclosing quotes go. Backslashes are no escapes in the file, so the value is -p
        // %PID% \\?\%PATH% with both leading backslashes kept.
        EXPECT_EQ(list.entries[0].commandLine, "-p %PID% \\\\?\\%PATH%");
        EXPECT_EQ(list.entries[1].applicationPath, "\\\\server\\share\\view.exe");
        EXPECT_EQ(list.entries[1].menuText, "");
        // ITEM1 has no menu key, so the text falls back to what follows the last backslash of the
        // path.
        EXPECT_EQ(list.entries[1].EffectiveMenuText(), "view.exe");
        EXPECT_EQ(list.entries[1].commandLine, "");
    }
}

TEST(IniFileTest, ViewersRoundTripThroughTheFile)
{
    ViewerList list;
    // Each entry holds something a plain reader would alter: outer blanks are trimmed from
    // unquoted values and one pair of enclosing quotes is removed, so the writer has to protect
    // both.
    list.entries = {
        {"C:\\Tools\\a b\\x.exe", "", "\"%PATH%\""},               // empty menu, quoted template
        {"/usr/bin/gdb", "  spaced menu  ", "-p %PID%"},           // spaces around a value
        {"/opt/v;w/$(x)", "'single'", "'%PATH%' \"%LONGPATH%\""},  // enclosing quotes
        {"/usr/bin/v", "\xE6\x97\xA5\xE6\x9C\xAC", std::string(600, 'z')},  // long value kept
        {"", "", ""},
    };
    TempFolder folder;
    const std::string path = folder.File("mdlhandlers.ini");
    ASSERT_TRUE(SaveViewers(list, path));
    ViewerList read;
    LoadViewers(read, path);
    ASSERT_EQ(read.Size(), list.Size());
    for (std::size_t i = 0; i < list.Size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.entries[i].applicationPath, list.entries[i].applicationPath);
        // An empty menu text is stored as the application's file name.
        EXPECT_EQ(read.entries[i].menuText, list.entries[i].EffectiveMenuText());
        EXPECT_EQ(read.entries[i].commandLine, list.entries[i].commandLine);
    }
    EXPECT_EQ(read.entries[0].menuText, "x.exe");
    // Written as UTF-8 without a byte order mark.
    EXPECT_NE(ReadBytes(path).substr(0, 3), "\xEF\xBB\xBF");
}

TEST(IniFileTest, SavingKeepsTheRestOfTheFile)
{
    TempFolder folder;
    const std::string path = folder.File("mdlhandlers.ini");
    // A UTF-16 file of three viewers with a comment and a foreign section, as Windows writes it.
    WriteBytes(path, ToUtf16(u"[GENERAL]\r\nCOUNT=3\r\n; mine\r\n[Other]\r\nkeep=1\r\n"
                             u"[ITEM0]\r\nPATH=a\r\n[ITEM1]\r\nPATH=b\r\n[ITEM2]\r\nPATH=c\r\n",
                             false));
    ViewerList list;
    LoadViewers(list, path);
    ASSERT_EQ(list.Size(), 3u);
    // With the first viewer gone, b and c move down to ITEM0 and ITEM1, so the save has to rewrite
    // existing sections and not just add new ones.
    list.entries.erase(list.entries.begin());
    ASSERT_TRUE(SaveViewers(list, path));

    const std::string text = ReadBytes(path);
    // The save turns the file into UTF-8 but keeps CR LF, the comment and the foreign section.
    // Keys that were absent are added after PATH within their section. ITEM2 stays as it was,
    // since COUNT=2 already keeps it from being read.
    EXPECT_EQ(text, "[GENERAL]\r\nCOUNT=2\r\n; mine\r\n[Other]\r\nkeep=1\r\n"
                    "[ITEM0]\r\nPATH=b\r\nMENU=b\r\nCMDLINE=\r\n"
                    "[ITEM1]\r\nPATH=c\r\nMENU=c\r\nCMDLINE=\r\n"
                    "[ITEM2]\r\nPATH=c\r\n");
    // The left-over third section is not read back.
    LoadViewers(list, path);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.entries[1].applicationPath, "c");
}

TEST(IniFileTest, CountRules)
{
    // The count is read from its leading digits: "2x" gives 2, while "abc" and the empty value
    // give 0. Negative counts also give 0, and huge ones, even beyond 64 bits, end at
    // kMaxViewersRead.
    const struct {
        const char* count;
        std::size_t expected;
    } cases[] = {
        {"0", 0},
        {"-3", 0},
        {"abc", 0},
        {"", 0},
        {"2x", 2},
        {"4", 4},  // more than the sections present: entries with empty texts
        {"99999999999999999999999", static_cast<std::size_t>(kMaxViewersRead)},
        {"2147483647", static_cast<std::size_t>(kMaxViewersRead)},
    };
    TempFolder folder;
    const std::string path = folder.File("mdlhandlers.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        WriteBytes(path, std::string("[GENERAL]\nCOUNT=") + c.count + "\n[ITEM0]\nPATH=/bin/a\n");
        ViewerList list;
        LoadViewers(list, path);
        ASSERT_EQ(list.Size(), c.expected);
        // Entry 1 exists only from a count of 2 upwards. The file has no ITEM1 section, so its
        // texts are empty.
        if (c.expected > 1) {
            EXPECT_EQ(list.entries[0].applicationPath, "/bin/a");
            EXPECT_EQ(list.entries[1].EffectiveMenuText(), "");
        }
    }
    ViewerList list;
    // The list starts with an entry so that loading a missing file is seen to clear it, not just
    // to add nothing.
    list.entries.push_back({"/bin/x", "", ""});
    LoadViewers(list, folder.File("missing.ini"));
    EXPECT_TRUE(list.Empty());
    // Without a count the item section is not read, although it is there.
    WriteBytes(path, "[ITEM0]\nPATH=/bin/a\n");
    LoadViewers(list, path);
    EXPECT_TRUE(list.Empty());
}

TEST(IniFileTest, ProfileReadingRules)
{
    CIniFile file;
    // LF and a lone CR both end a line here: "[t]", "n" and "e" are three separate lines.
    file.Parse("stray=before any section\n"
               "[ S ]\n"
               "a = 1\n"
               "A=second a is ignored\n"
               ";b=commented\n"
               "no equals sign\n"
               "q=\"  spaced  \"\n"
               "m='x\"\n"
               "[s]\n"
               "c=later section of the same name is ignored\n"
               "[t]\r"
               "n=  -42tail\r"
               "e==x\n");
    // Blanks inside the section brackets are dropped, names match in any case, and the first of
    // two equal keys wins.
    EXPECT_EQ(file.GetString("s", "A", "-"), "1");
    EXPECT_EQ(file.GetString("S", "b", "-"), "-");
    // Sections of the same name are not merged; the lookup stops at the first one, which has no
    // "c".
    EXPECT_EQ(file.GetString("s", "c", "-"), "-");
    EXPECT_EQ(file.GetString("s", "stray", "-"), "-");
    EXPECT_EQ(file.GetString("s", "q", "-"), "  spaced  ");
    // The quotes at the two ends differ, so neither is removed.
    EXPECT_EQ(file.GetString("s", "m", "-"), "'x\"");
    // Leading blanks are skipped and the number ends at the first character that is no digit,
    // giving -42.
    EXPECT_EQ(file.GetInt("T", "N", 7), -42);
    EXPECT_EQ(file.GetInt("t", "missing", 7), 7);
    // The line is split at its first "=", and the second one belongs to the value.
    EXPECT_EQ(file.GetString("t", "e", "-"), "=x");
    EXPECT_FALSE(file.HasSection("u"));
}

TEST(IniFileTest, WrittenValuesReadBackAndStayOnOneLine)
{
    const std::string values[] = {
        "plain",         "",   " lead", "trail\t",       "\"both\"",        "'both'",
        "\"a\" b \"c\"", "=x", ";x",    "back\\slash\\", "[not a section]",
    };
    CIniFile file;
    // One file serves all values, so each SetString also has to replace the value before it. The
    // lookup is checked in memory and again after parsing the written text, since a value could be
    // right in one and damaged in the other.
    for (const std::string& value : values) {
        file.SetString("Sec", "K", value);
        EXPECT_EQ(file.GetString("sec", "k", "-"), value) << value;
        CIniFile reread;
        reread.Parse(file.Text());
        EXPECT_EQ(reread.GetString("SEC", "K", "-"), value) << value;
    }
    // A line break inside a value would start a new line and here a new section. CR and LF each
    // become one blank, so "\r\n" leaves two blanks and the later "\n" one.
    file.SetString("Sec", "K", "line1\r\n[Injected]\nx=1");
    CIniFile reread;
    reread.Parse(file.Text());
    EXPECT_FALSE(reread.HasSection("Injected"));
    EXPECT_EQ(reread.GetString("Sec", "K", "-"), "line1  [Injected] x=1");
}

// A first line that starts with the bytes of a UTF-16 byte order mark (no UTF-8, kept as read)
// is written so that it reads back as UTF-8, not as UTF-16.
TEST(IniFileTest, BytesOfAUtf16MarkAtTheStartSurviveARoundTrip)
{
    CIniFile file;
    // The leading UTF-8 mark is taken off, which leaves FF FE as the first bytes of the text.
    // Written out bare, they would be taken for a UTF-16 little endian mark and COUNT would be
    // lost.
    file.Parse(std::string("\xEF\xBB\xBF\xFF\xFEjunk\r\n[GENERAL]\r\nCOUNT=2\r\n"));
    ASSERT_EQ(file.GetString("GENERAL", "COUNT", "none"), "2");
    CIniFile reread;
    reread.Parse(file.Text());
    EXPECT_EQ(reread.GetString("GENERAL", "COUNT", "none"), "2");
    // Equal texts show that writing is stable: a second round adds no further mark.
    EXPECT_EQ(reread.Text(), file.Text());
}

// A viewers file saved on a full disk: the save fails with the system's reason and the file on
// the disk keeps every byte of the old list.
TEST(IniFileTest, SavingOnAFullDiskKeepsTheOldFile)
{
    FullFolder folder;
    KES_NEED_FULL_FOLDER(folder);
    const std::string path = folder.File("mdlhandlers.ini");
    ViewerList old;
    for (int i = 0; i < 20; ++i)
        old.entries.push_back({"/usr/bin/viewer" + std::to_string(i), "Viewer " + std::to_string(i),
                               "-p %PID% %PATH%"});
    ASSERT_TRUE(SaveViewers(old, path));
    const std::string before = ReadBytes(path);
    ASSERT_TRUE(folder.Fill());

    // Longer than the pages the old file frees when it is cut, so the disk runs out half-way.
    ViewerList edited = old;
    // Each template grows by 221 bytes, 21 for the option with its blanks and 200 for the filling,
    // so the 20 entries need 4420 bytes more, over one page of 4096.
    for (ViewerEntry& entry : edited.entries)
        entry.commandLine += " --a-longer-template " + std::string(200, 'x');
    // SaveViewers returns only success or failure and leaves the reason in errno. It is cleared
    // first so that an older error cannot pass for this one, and it has to be read before other
    // calls can change it.
    errno = 0;
    EXPECT_FALSE(SaveViewers(edited, path));
    EXPECT_EQ(GetSystemErrorText(errno), "No space left on device");
    EXPECT_EQ(ReadBytes(path), before);
    ViewerList read;
    LoadViewers(read, path);
    EXPECT_EQ(read.Size(), 20u);
    // No temporary file stays behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "mdlhandlers.ini"}));
}
