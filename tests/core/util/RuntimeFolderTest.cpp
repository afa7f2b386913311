// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the fallback runtime folder: made private, reused, and refused when not the user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "util/RuntimeFolder.h"

namespace fs = std::filesystem;

namespace {

// Checks EnsureRuntimeFolder inside a temporary folder that is passed through TMPDIR. The expected
// path is "runtime-" plus the user id in that folder. Success shows in the returned path, in mode
// 0700 on disk and in XDG_RUNTIME_DIR, while a refusal returns an empty string and leaves the
// variable unset. The environment belongs to the whole process, so SetUp must clear the variable
// that an earlier test may have set.
struct RuntimeFolder : ::testing::Test {
    fs::path tmp;
    std::string expected;

    void SetUp() override
    {
        char pattern[] = "/tmp/kes-runtime-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        tmp = pattern;
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        expected = (tmp / ("runtime-" + std::to_string(::getuid()))).string();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
    static unsigned Mode(const std::string& path)
    {
        struct stat st {};
        // lstat describes a link itself and not its target. A path that cannot be read gives 0,
        // which differs from the 0700 the tests expect.
        return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
};

TEST_F(RuntimeFolder, AnUnsetFolderIsMadePrivateAndSet)
{
    EXPECT_EQ(EnsureRuntimeFolder(), expected);
    EXPECT_EQ(Mode(expected), 0700u);
    ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), expected);
    // Again: the same folder, still private.
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(EnsureRuntimeFolder(), expected);
    EXPECT_EQ(Mode(expected), 0700u);
}

TEST_F(RuntimeFolder, AFolderLeftOpenIsClosedAgain)
{
    ASSERT_EQ(::mkdir(expected.c_str(), 0700), 0);
    // Unlike the mode given to mkdir, the mode given to chmod is not reduced by the umask.
    ASSERT_EQ(::chmod(expected.c_str(), 0755), 0);
    EXPECT_EQ(EnsureRuntimeFolder(), expected);
    EXPECT_EQ(Mode(expected), 0700u);
}

TEST_F(RuntimeFolder, ALinkOrAFileInItsPlaceIsNotTaken)
{
    const fs::path elsewhere = tmp / "elsewhere";
    fs::create_directory(elsewhere);
    // The link leads to a real folder of the same user, so the link itself must be the reason for
    // the refusal.
    fs::create_directory_symlink(elsewhere, expected);
    EXPECT_EQ(EnsureRuntimeFolder(), "");
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    // This removes the link and not its target, which frees the name for the file.
    fs::remove(expected);
    {
        std::FILE* f = std::fopen(expected.c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    EXPECT_EQ(EnsureRuntimeFolder(), "");
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
}

TEST_F(RuntimeFolder, ASetFolderIsLeftAlone)
{
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(EnsureRuntimeFolder(), "/run/user/4242");
    EXPECT_FALSE(fs::exists(expected));
}

}  // namespace
