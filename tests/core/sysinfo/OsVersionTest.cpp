// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the system version on Linux: its name and bitness, and which os-release file it reads.
#include "sysinfo/OsVersion.h"

#include <gtest/gtest.h>

#include <string>

#if defined(__linux__)
#include "sysinfo/linux/OsRelease.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/utsname.h>
#endif

namespace {

#if defined(__linux__)

// The kind is -1 although the NT question is answered with yes, so code that needs to know the
// family has to ask for it and not derive it from the kind.
TEST(OsVersionLinuxTest, AnswersAsCurrentNtSystem)
{
    EXPECT_EQ(GetOsKind(), -1);
    EXPECT_FALSE(IsWin9xFamily());
    EXPECT_TRUE(IsNtPlatformOrLater());
    EXPECT_FALSE(IsWow64());
}

TEST(OsVersionLinuxTest, NameCarriesSystemBitness)
{
    const std::string name = GetOsName();
    EXPECT_FALSE(name.empty());
    // ReadOsName takes the root folder as an argument, which lets the file tests below use a
    // folder of their own.
    EXPECT_EQ(name, ReadOsName(""));
    const std::string withBitness = GetOsNameWithBitness();
    // The suffix is four characters, a space and "64x" or "32x". Stopping on a wrong size also
    // keeps substr below from throwing when the text is shorter than the name.
    ASSERT_EQ(withBitness.size(), name.size() + 4);
    EXPECT_EQ(withBitness.substr(0, name.size()), name);
    const std::string suffix = withBitness.substr(name.size());
    // A 64-bit program can only run on a 64-bit system.
    if (sizeof(void*) == 8)
        EXPECT_EQ(suffix, " 64x");
    else
        EXPECT_TRUE(suffix == " 32x" || suffix == " 64x") << suffix;
}

TEST(OsVersionLinuxTest, ParsesPrettyName)
{
    // Quoting follows the shell. In double quotes a backslash disappears only before a quote,
    // backslash, dollar sign or backtick, so a\nb keeps its backslash; single quotes keep
    // everything. The last assignment wins, the key has to match from the start of its line, and a
    // missing closing quote still gives the text.
    const struct {
        const char* content;
        const char* expected;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Fedora Linux 39'\n", "Fedora Linux 39"},
        {"PRETTY_NAME=Arch\n", "Arch"},
        {"PRETTY_NAME=Plain\\ Name", "Plain Name"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME \\`x\\`\"", "Say \"hi\" \\ $HOME `x`"},
        {"PRETTY_NAME=\"a\\nb\"", "a\\nb"},
        {"PRETTY_NAME='a\\b \"c\"'", "a\\b \"c\""},
        {"PRETTY_NAME=\"Ubuntu 22.04\" # LTS", "Ubuntu 22.04"},
        {"PRETTY_NAME=\"Win\"\r\nNAME=x\r\n", "Win"},
        {"PRETTY_NAME=\"unterminated", "unterminated"},
        {"NAME=\"X\"\nPRETTY_NAME=\"Y\"\nVERSION_ID=1\n", "Y"},
        {"# PRETTY_NAME=\"comment\"\nPRETTY_NAME=\"Real\"\n", "Real"},
        {"PRETTY_NAME=\"Old\"\nPRETTY_NAME=\"New\"\n", "New"},
        {"NAME=\"PRETTY_NAME=no\"\n", ""},
        {"XPRETTY_NAME=no\nPRETTY_NAME_X=no\n", ""},
        {"PRETTY_NAME=\n", ""},
        {"PRETTY_NAME=\"\"\n", ""},
        {"", ""},
        {"\n\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(ParseOsReleasePrettyName(c.content), c.expected);
    }
}

TEST(OsVersionLinuxTest, MachineBitness)
{
    // The digits 64 alone do not decide: s390x is a 64-bit machine without them. Below, armv8l is
    // a 32-bit name, and an unknown empty name counts as not 64-bit.
    for (const char* machine : {"x86_64", "aarch64", "aarch64_be", "ppc64", "ppc64le", "s390x",
                                "riscv64", "mips64", "sparc64", "loongarch64"})
        EXPECT_TRUE(IsMachine64Bit(machine)) << machine;
    for (const char* machine :
         {"i686", "i386", "armv7l", "armv8l", "s390", "ppc", "mips", "riscv32", ""})
        EXPECT_FALSE(IsMachine64Bit(machine)) << machine;
}

// Gives each test a new root folder with empty etc and usr/lib folders, so the machine's own files
// have no influence.
class OsReleaseFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kes-osrelease-XXXXXX").string();
        // mkdtemp writes the chosen name over the XXXXXX, so it needs a modifiable string, and the
        // path can be taken over only after the call has succeeded.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/etc");
        std::filesystem::create_directories(m_root + "/usr/lib");
    }

    void TearDown() override
    {
        std::error_code ignored;
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::filesystem::remove_all(m_root, ignored);
    }

    // The path is appended to the root as it is and so has to begin with a slash. Its folder must
    // exist already, since opening a stream creates none.
    void Write(const std::string& relative, const std::string& content)
    {
        std::ofstream(m_root + relative, std::ios::binary) << content;
    }

    // The expected fallback is worked out at run time because the release differs between
    // machines.
    static std::string KernelName()
    {
        struct utsname info {};
        return uname(&info) == 0 ? std::string("Linux ") + info.release : "Linux";
    }

    std::string m_root;
};

TEST_F(OsReleaseFileTest, EtcFileComesFirst)
{
    // Both files exist with different names, so the answer shows which one was used.
    Write("/etc/os-release", "PRETTY_NAME=\"From Etc\"\n");
    Write("/usr/lib/os-release", "PRETTY_NAME=\"From Usr\"\n");
    EXPECT_EQ(ReadOsName(m_root), "From Etc");
}

TEST_F(OsReleaseFileTest, UsrLibFileWhenEtcFileIsMissing)
{
    Write("/usr/lib/os-release", "PRETTY_NAME=\"From Usr\"\n");
    EXPECT_EQ(ReadOsName(m_root), "From Usr");
}

TEST_F(OsReleaseFileTest, KernelReleaseWithoutPrettyName)
{
    EXPECT_EQ(ReadOsName(m_root), KernelName());
    // An etc file is used alone, even when it names nothing.
    Write("/etc/os-release", "NAME=Custom\n");
    Write("/usr/lib/os-release", "PRETTY_NAME=\"From Usr\"\n");
    // The usr file has a name to offer, so going on to it would give "From Usr" here.
    EXPECT_EQ(ReadOsName(m_root), KernelName());
}

#endif

}
