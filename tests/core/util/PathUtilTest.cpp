// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of path splitting, this executable's path, file existence and file sizes.
#include "util/PathUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks path splitting as pure text against a table, then runs the functions that ask the file
// system on real files. The fixture makes a fresh temporary folder for each test, MakeFile fills
// it and TearDown removes it. m_dir ends in a slash, so tests append names to it directly. A test
// that takes the permissions of a folder away records it in m_lockedDir, and TearDown restores
// them before deleting.
struct PathCase {
    const char* path;
    const char* fileName;
    const char* directory;
};

// Windows paths with drive letters and Linux paths go through the same splitting.
const PathCase kPathCases[] = {
    {"", "", ""},
    {"notepad.exe", "notepad.exe", ""},
    {"D:notepad.exe", "notepad.exe", "D:\\"},
    {"D:", "", "D:\\"},
    {"D:\\Windows\\notepad.exe", "notepad.exe", "D:\\Windows\\"},
    {"D:/Windows/notepad.exe", "notepad.exe", "D:/Windows/"},
    {"C:\\", "", "C:\\"},
    {"\\\\server\\share\\file.txt", "file.txt", "\\\\server\\share\\"},
    {"/usr/bin/ls", "ls", "/usr/bin/"},
    {"/ls", "ls", "/"},
    {"/", "", "/"},
    {"relative/dir/", "", "relative/dir/"},
    {"mixed\\dir/file.tar.gz", "file.tar.gz", "mixed\\dir/"},
    {"/opt/\xC3\xBCn\xC3\xAF/b\xC3\xA4r.so", "b\xC3\xA4r.so", "/opt/\xC3\xBCn\xC3\xAF/"},
    // A drive is a letter and a colon at the very start, nothing else.
    {"1:file", "1:file", ""},
    {"\xC3\xA4:file", "\xC3\xA4:file", ""},
    {"/tmp/a:b", "a:b", "/tmp/"},
    {"ab:c", "ab:c", ""},
};

TEST(PathUtilTest, SplitsFileNameAndDirectory)
{
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetPathFileName(c.path), c.fileName);
        // The two parts need not join back into the input: "D:notepad.exe" gives the directory
        // "D:\", with a backslash that the path does not contain.
        EXPECT_EQ(GetPathDirectory(c.path), c.directory);
    }
}

TEST(PathUtilTest, ModulePathIsThisExecutable)
{
    char expected[PATH_MAX];
    // The name the program was started by can be relative or lead through a link, so it is
    // resolved first. This needs a start by path, as a bare name would be looked up in the current
    // folder.
    ASSERT_NE(realpath(program_invocation_name, expected), nullptr);
    const std::string path = GetModulePath();
    EXPECT_EQ(path, expected);
    EXPECT_TRUE(FileExists(path));

    const std::string directory = GetModuleDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), '/');
    EXPECT_EQ(directory + GetPathFileName(path), path);
}

class PathUtilFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Not const, because mkdtemp writes the chosen name over the X characters in place.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kes-pathutil-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_dir = pattern + "/";
    }

    void TearDown() override
    {
        // Without its permissions an ordinary user could not list or delete what is in the folder,
        // and remove_all would leave it behind.
        if (!m_lockedDir.empty())
            chmod(m_lockedDir.c_str(), 0700);
        // With an error code remove_all reports failure without throwing, so a failed clean-up
        // does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string MakeFile(const std::string& name, std::size_t size)
    {
        const std::string path = m_dir + name;
        // The stream is a temporary that closes at the end of the statement, so the file has its
        // full size before the path is returned.
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }

    std::string m_dir;
    std::string m_lockedDir;
};

TEST_F(PathUtilFileTest, FileExistsOnlyForFiles)
{
    const std::string file = MakeFile("file.txt", 3);
    ASSERT_EQ(mkdir((m_dir + "sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink(file.c_str(), (m_dir + "link").c_str()), 0);
    ASSERT_EQ(symlink((m_dir + "gone").c_str(), (m_dir + "dangling").c_str()), 0);

    EXPECT_TRUE(FileExists(file));
    // A link is judged by its target: this one leads to a file and counts, while "dangling" leads
    // to a name that is never created and does not.
    EXPECT_TRUE(FileExists(m_dir + "link"));
    EXPECT_FALSE(FileExists(m_dir + "sub"));
    EXPECT_FALSE(FileExists(m_dir + "sub/"));
    EXPECT_FALSE(FileExists(m_dir + "missing.txt"));
    EXPECT_FALSE(FileExists(m_dir + "missing/file.txt"));
    EXPECT_FALSE(FileExists(m_dir + "dangling"));
    EXPECT_FALSE(FileExists(""));
    // The part before the NUL names a file, the whole path does not.
    EXPECT_FALSE(FileExists(file + std::string(1, '\0') + "more"));
}

// A folder with mode 0 refuses the lookup of names inside it. A refused lookup must be answered as
// existing, unlike a name that is known to be missing.
TEST_F(PathUtilFileTest, FileBehindUnreadableFolderCountsAsExisting)
{
    ASSERT_EQ(mkdir((m_dir + "locked").c_str(), 0700), 0);
    MakeFile("locked/file.txt", 1);
    // Recorded before the chmod, so TearDown can restore access even when a later assertion ends
    // the test early.
    m_lockedDir = m_dir + "locked";
    ASSERT_EQ(chmod(m_lockedDir.c_str(), 0), 0);
    const std::string path = m_lockedDir + "/file.txt";
    if (geteuid() != 0) {
        EXPECT_TRUE(FileExists(path));
        return;
    }
    // Folder permissions do not hold back root; ask from an unprivileged child instead.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: once setuid has given up root, setgid would no longer be
        // permitted.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // _exit keeps the child from returning into the test runner, where it would run the
        // clean-up on the parent's folder. The exit code carries the answer: 1 for existing, 0 for
        // not, 2 when privileges could not be dropped.
        _exit(FileExists(path) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only when the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "cannot drop privileges";
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(PathUtilFileTest, FileSizeOfPathOrFirstMatch)
{
    // b.bin is made before a.bin, so the 100 expected for "*.bin" asks for the first match by
    // name, not by creation.
    MakeFile("b.bin", 200);
    MakeFile("a.bin", 100);
    MakeFile("log[1].txt", 7);
    // Read as a bracket expression, "log[1].txt" would match this file and give 9 instead of 7.
    MakeFile("log1.txt", 9);
    MakeFile("back\\slash", 11);
    ASSERT_EQ(mkdir((m_dir + "folder.bin").c_str(), 0700), 0);

    EXPECT_EQ(GetFileSizeLow(m_dir + "b.bin"), 200u);
    EXPECT_EQ(GetFileSizeLow(m_dir + "*.bin"), 100u);
    EXPECT_EQ(GetFileSizeLow(m_dir + "?.bin"), 100u);
    EXPECT_EQ(GetFileSizeLow(m_dir + "b*"), 200u);
    // Only "*" and "?" are wildcards; brackets and backslashes are part of the name.
    EXPECT_EQ(GetFileSizeLow(m_dir + "log[1].txt"), 7u);
    EXPECT_EQ(GetFileSizeLow(m_dir + "back\\slash"), 11u);
    EXPECT_EQ(GetFileSizeLow(m_dir + "folder.bin"), 0u);
    EXPECT_EQ(GetFileSizeLow(m_dir + "*.none"), 0u);
    EXPECT_EQ(GetFileSizeLow(m_dir + "missing.bin"), 0u);
    EXPECT_EQ(GetFileSizeLow(""), 0u);
}

TEST_F(PathUtilFileTest, FileSizeKeepsLow32Bits)
{
    const std::string path = MakeFile("big.bin", 0);
    // Sparse: no disk space is used.
    ASSERT_EQ(truncate(path.c_str(), 0x100000010LL), 0) << std::strerror(errno);
    // 0x100000010 is 4 GiB plus 16 bytes, and its low 32 bits are 0x10.
    EXPECT_EQ(GetFileSizeLow(path), 0x10u);
    EXPECT_EQ(GetFileSize(path), 0x100000010u) << "the whole size";
    EXPECT_EQ(GetFileSize(m_dir + "big.*"), 0u) << "a path, not a pattern";
    EXPECT_EQ(GetFileSize(m_dir), 0u) << "a folder";
    EXPECT_EQ(GetFileSize(m_dir + "missing"), 0u);
}

}
