// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Windows helpers of util: case mapping, files and sizes, atomic writes, folders, error texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <string>

#include "WinChild.h"
#include "util/ExitSignals.h"
#include "util/FileIo.h"
#include "util/FolderAccess.h"
#include "util/NumberFormat.h"
#include "util/OwnProcess.h"
#include "util/PathUtil.h"
#include "util/TextUtil.h"
#include "util/windows/WinText.h"

namespace {

// Creates or truncates the file through the Win32 API directly, so the tests get their input
// without the writer they check. The ASSERT leaves only this helper: the calling test runs on
// after a failed open.
void WriteRaw(const std::string& path, const std::string& bytes)
{
    const HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

// Counts files and subfolders, without the "." and ".." entries that Windows lists. A folder that
// cannot be listed also gives 0, so a count of 0 proves emptiness only for a folder known to
// exist.
int CountEntries(const std::string& folder)
{
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileW(WideFromUtf8(folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    // FindFirstFileW has already filled in the first entry, so the body must run once before
    // FindNextFileW is asked for another.
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            ++count;
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return count;
}

}  // namespace

// The lower column is the lower case of the upper column, not of the text: "Grüße" goes to "GRÜßE"
// and from there to "grüße".
TEST(WinCaseMap, MapsThroughTheInvariantLocale)
{
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"kernel32.dll", "KERNEL32.DLL", "kernel32.dll"},
        {"Grüße", "GRÜßE", "grüße"},  // one character to one: no "SS"
        {"ÿ", "Ÿ", "ÿ"},
        {"istanbul", "ISTANBUL", "istanbul"},  // no dotted capital I
        {"σ", "Σ", "σ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUpperInvariant(c.text), c.upper) << c.text;
        EXPECT_EQ(ToLowerInvariant(c.upper), c.lower) << c.upper;
    }
    EXPECT_TRUE(WildcardMatch("KERNEL32.dll", "ker*.DLL", true));
    EXPECT_FALSE(WildcardMatch("NTDLL.dll", "ntdll.dll", false));
    EXPECT_EQ(CompareText(" Abc ", "abc", true), 0);
}

TEST(WinFiles, ExistenceAndSizesOfUtf8Names)
{
    const std::string folder = NewTempFolder();
    const std::string file = folder + "\\Grüße ž.txt";
    WriteRaw(file, std::string(1234, 'x'));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(folder + "\\missing.txt"));
    // The explicit length of 3 keeps the NUL inside the name; the bare literal would end after
    // "a".
    EXPECT_FALSE(FileExists(std::string("a\0b", 3)));
    EXPECT_EQ(GetFileSize(file), 1234u);
    EXPECT_EQ(GetFileSize(folder), 0u);
    // GetFileSizeLow takes a pattern. Just one file here matches "Gr*.txt", so its 1234 bytes are
    // the expected answer.
    EXPECT_EQ(GetFileSizeLow(folder + "\\Gr*.txt"), 1234u);
    EXPECT_EQ(GetFileSizeLow(folder + "\\nothing*"), 0u);
    EXPECT_EQ(GetFileSizeLow(folder), 0u);
}

TEST(WinFiles, ModulePathIsThisProgram)
{
    const std::string path = GetModulePath();
    // Lower-cased first, because Windows may report the name in another case. Renaming the test
    // executable breaks this line.
    EXPECT_EQ(ToLowerInvariant(GetPathFileName(path)), "core_util_tests.exe");
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(GetModuleDirectory(), GetPathDirectory(path));
    EXPECT_EQ(OwnProcessId(), ::GetCurrentProcessId());
}

TEST(WinFileIo, ReplacesTheFileWholeAndLeavesNoTemporary)
{
    const std::string folder = NewTempFolder();
    const std::string file = folder + "\\list ä.txt";
    WriteRaw(file, "old contents");
    const FileStamp before = GetFileStamp(file);
    ASSERT_TRUE(before.exists);
    EXPECT_EQ(WriteFileAtomically(file, "new\ncontents\n"), 0);
    EXPECT_EQ(ReadTextFile(file), "new\ncontents\n");  // bytes as given, no CRLF
    // The one entry is the target itself; a temporary file left beside it would make the count 2.
    EXPECT_EQ(CountEntries(folder), 1);
    const FileStamp after = GetFileStamp(file);
    EXPECT_TRUE(after.exists);
    // The new text has 13 bytes and the old one 12, so the sizes differ even if both writes get
    // the same time. Line ends turned into CRLF would give 15.
    EXPECT_EQ(after.size, 13);
    EXPECT_NE(after, before);
    EXPECT_FALSE(GetFileStamp(folder + "\\missing").exists);
}

// Failures come back as errno values, not Win32 codes: ENOENT for a missing parent folder or an
// empty path, EISDIR when the target is itself a folder. The final count also shows that the
// missing folder was not created on the way.
TEST(WinFileIo, AFailedWriteReportsAndCreatesNothing)
{
    const std::string folder = NewTempFolder();
    EXPECT_EQ(WriteFileAtomically(folder + "\\no such folder\\x.txt", "x"), ENOENT);
    EXPECT_EQ(WriteFileAtomically(folder, "x"), EISDIR);
    EXPECT_EQ(WriteFileAtomically("", "x"), ENOENT);
    EXPECT_EQ(CountEntries(folder), 0);
}

TEST(WinFolders, WritableFolderAndConfigFolder)
{
    const std::string folder = NewTempFolder();
    EXPECT_TRUE(IsFolderWritable(folder));
    EXPECT_EQ(CountEntries(folder), 0);  // the probe file went away
    WriteRaw(folder + "\\f", "x");
    EXPECT_FALSE(IsFolderWritable(folder + "\\f"));
    EXPECT_FALSE(IsFolderWritable(folder + "\\missing"));
    // The path depends on the account that runs the test, so only its presence is checked.
    EXPECT_FALSE(GetUserConfigFolder().empty());
}

TEST(WinErrors, SystemTextsOfErrnoValues)
{
    // System messages come in the language of the installation, so the text is compared with the
    // one for the matching Win32 code, not with a literal.
    EXPECT_EQ(GetSystemErrorText(ENOENT), GetWin32ErrorText(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(GetSystemErrorText(ENOENT).empty());
    EXPECT_FALSE(GetSystemErrorText(EACCES).empty());
    const std::string text = GetSystemErrorText(ENOSPC);
    // This has to stop the test, because back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    // Windows ends its message texts with a period and a line break; the returned text must have
    // neither.
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '.');
    EXPECT_EQ(GetSystemErrorText(99999), "");
    EXPECT_EQ(ErrnoFromWin32(ERROR_ACCESS_DENIED), EACCES);
    // OpenProcess reports an invalid parameter for a process ID that does not exist, which
    // corresponds to ESRCH, "no such process".
    EXPECT_EQ(ErrnoFromWin32(ERROR_INVALID_PARAMETER), ESRCH);
}

TEST(WinText, Utf16RoundTripKeepsInvalidBytes)
{
    const std::string texts[] = {"", "abc", "Grüße", "\xF0\x9F\x98\x80", "bad\xFF\xFEtail"};
    for (const std::string& t : texts)
        EXPECT_EQ(Utf8FromWide(WideFromUtf8(t)), t);
    // The round trip alone would also pass with a wrong mapping that undoes itself, so this pins
    // one real value.
    EXPECT_EQ(WideFromUtf8("ä"), std::wstring(L"\u00E4"));
}

TEST(WinExitSignals, ThePipeIsReadWithoutBlocking)
{
    const int fd = InstallExitSignalPipe();
    ASSERT_GE(fd, 0);
    // Nothing there: the drain returns at once instead of waiting for a byte.
    DrainExitSignalPipe(fd);
    // The descriptor still owns this handle, so it must not be closed here.
    const HANDLE pipe = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    // Starts at 1 so that the 0 expected below can only come from PeekNamedPipe.
    DWORD available = 1;
    ASSERT_TRUE(::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(available, 0u);
}

// A Windows path keeps its single backslashes in every escaped output; controls and invalid
// bytes, which no Windows file name holds, are still escaped.
TEST(WinEscapeText, LeavesBackslashesAndEscapesControls)
{
    EXPECT_EQ(PlatformBackslashEscape(), BackslashEscape::Kept);
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Z:\\work\\kes-wchild.exe", "Z:\\work\\kes-wchild.exe"},
        {"\"C:\\Program Files\\a b\\x.exe\" -n", "\"C:\\Program Files\\a b\\x.exe\" -n"},
        {"C:\\x\tnew\nline\x01", "C:\\x\\tnew\\nline\\x01"},
        {"bad\xff", "bad\\xff"},
    };
    // No mode is passed, so this checks the platform's default. In the third case the backslash of
    // the path stays single while the tab becomes a backslash and "t", so the output cannot be
    // turned back into the input with certainty.
    for (const auto& c : cases)
        EXPECT_EQ(EscapeControlText(c.in), c.out) << c.in;
}
