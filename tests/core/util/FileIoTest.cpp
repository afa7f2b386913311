// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of replacing a file atomically (mode and links kept, a failed writer leaves the old file)
// and of the file stamp that tells a change.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FullFolder.h"
#include "util/FileIo.h"

namespace fs = std::filesystem;

namespace {

// Writes real files through WriteFileAtomically and CAtomicFileWriter, then checks the bytes, the
// mode bits, the kind of file and the entries of the folder. Results are errno values, with 0 for
// success. One test uses a folder that can be filled up, and there the old contents must outlive
// both a dropped writer and a full disk. The stamp test compares GetFileStamp before and after
// each kind of change.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The path depends on the process id alone, so two Folder objects alive at once in one process
// would share a folder, and the first destructor would empty it for both.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("kes-fileio-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
    std::size_t Count() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {}));
    }
};

}  // namespace

TEST(FileIoTest, ReplacesTheFileAndKeepsItsModeAndTheLinkToIt)
{
    Folder folder;
    const fs::path file = folder.path / "list.txt";
    // The unnamed stream is closed at the end of this statement, so the bytes are on file before
    // the mode is set. The old text is longer than "new", so a write without truncation would
    // leave a tail.
    std::ofstream(file) << "old contents, longer than the new ones";
    ::chmod(file.c_str(), 0640);
    ASSERT_EQ(WriteFileAtomically(file.string(), "new"), 0);
    EXPECT_EQ(ReadBytes(file), "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // Through a relative link: the file is replaced, the link stays a link.
    const fs::path link = folder.path / "link.txt";
    // The target is relative to the link's own folder, not to the current folder of the process.
    fs::create_symlink("list.txt", link);
    ASSERT_EQ(WriteFileAtomically(link.string(), "through the link"), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(file), "through the link");

    // A new file: 0666 less the umask.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(WriteFileAtomically((folder.path / "new.txt").string(), ""), 0);
    ::umask(mask);
    ASSERT_EQ(::stat((folder.path / "new.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // The three are list.txt, link.txt and new.txt.
    EXPECT_EQ(folder.Count(), 3u);  // no temporary file left

    // A device is written in place, never renamed over.
    EXPECT_EQ(WriteFileAtomically("/dev/null", "x"), 0);
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    // On Linux /dev/full refuses each write with ENOSPC, so this checks that a failed write to a
    // device is returned.
    EXPECT_EQ(WriteFileAtomically("/dev/full", "x"), ENOSPC);

    EXPECT_EQ(WriteFileAtomically((folder.path / "no/such/folder/x").string(), "x"), ENOENT);
    EXPECT_EQ(WriteFileAtomically(folder.path.string(), "x"), EISDIR);
}

TEST(FileIoTest, AWriterThatFailsOrIsNotCommittedLeavesTheOldFile)
{
    FullFolder full;
    KES_NEED_FULL_FOLDER(full);
    const std::string file = full.File("kept.txt");
    ASSERT_EQ(WriteFileAtomically(file, "old"), 0);
    {
        // The block ends the writer's life without a commit before the file is read.
        CAtomicFileWriter writer;
        ASSERT_EQ(writer.Open(file), 0);
        EXPECT_EQ(writer.Write("never committed"), 0);
    }
    EXPECT_EQ(ReadBytes(file), "old");
    ASSERT_TRUE(full.Fill());
    EXPECT_EQ(WriteFileAtomically(file, std::string(8192, 'n')), ENOSPC);
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(file).parent_path()), {}), 2);
}

TEST(FileIoTest, StampFollowsReplacementEditAndTouch)
{
    Folder folder;
    const std::string file = (folder.path / "f.ini").string();
    EXPECT_FALSE(GetFileStamp(file).exists);
    ASSERT_EQ(WriteFileAtomically(file, "a"), 0);
    const FileStamp first = GetFileStamp(file);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 1);
    EXPECT_EQ(GetFileStamp(file), first);
    // Both contents are one byte long, so the size alone cannot tell the two files apart.
    ASSERT_EQ(WriteFileAtomically(file, "b"), 0);  // same size, another file
    EXPECT_NE(GetFileStamp(file), first);
    const FileStamp second = GetFileStamp(file);
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
    EXPECT_NE(GetFileStamp(file), second);
}
