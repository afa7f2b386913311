// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of dpkg's database: status paragraphs, merged /usr, owners of files in a fixture and on
// this system, lookups that must not wait, a missing or damaged database.
#include "sysinfo/linux/DebianPackageDb.h"

#include "sysinfo/FileVersionInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

// Checks the index that leads from a file's path to the Debian package owning it. The parser of
// status paragraphs and the /usr alternatives are tested as plain functions; the other tests look
// up paths in a fixture folder, in a database built on the spot, or in the system's own through
// GetDebianPackageDb. The first lookup or Prefetch starts the reading; FindOwner then waits for
// it, unless its last argument is false and it may answer NotReady. The tests on the real system
// skip themselves where dpkg's status file or bash is missing, and follow the result on into
// FileVersionInfo.
const std::string kFixtureRoot = std::string(KES_TEST_DATA_DIR) + "/dpkg";

using Result = CDebianPackageDb::Result;

// Polls at most 3000 times with 10 ms between, about 30 seconds, so a reader that never finishes
// fails the test instead of hanging it. The state is read once more at the end, so finishing
// during the last sleep still counts.
bool WaitReady(const CDebianPackageDb& db)
{
    for (int i = 0; i < 3000 && !db.IsReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return db.IsReady();
}

TEST(DebianPackageDb, StatusParagraphs)
{
    // Field names match in any case, and carriage returns and blanks around a value are cut off.
    // Paragraphs b and c are parted by a line holding only a blank and a carriage return. The last
    // field has neither a blank after its colon nor a line end after it.
    const auto entries = ParseDpkgStatus(
        "Package: a\nStatus: install ok installed\nVersion: 1.0\nDescription: First\n more\n .\n"
        "\n\n"
        "Version: 2\n\n"  // no Package: dropped
        "package: b\r\nARCHITECTURE: i386\r\ndescription:  Second  \r\n \r\n"
        "Package: c\nbroken line\n Description: continuation, not a field\nVersion:3");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].package, "a");
    EXPECT_EQ(entries[0].status, "install ok installed");
    EXPECT_EQ(entries[0].version, "1.0");
    // Only the first line of the description becomes the summary; the indented lines after it are
    // dropped.
    EXPECT_EQ(entries[0].summary, "First");
    EXPECT_EQ(entries[1].package, "b");
    EXPECT_EQ(entries[1].architecture, "i386");
    EXPECT_EQ(entries[1].summary, "Second");
    EXPECT_EQ(entries[2].package, "c");
    // The indented line looks like a field but continues what came before, so c gets no summary.
    // The line without a colon is passed over and does not end the paragraph.
    EXPECT_EQ(entries[2].summary, "");
    EXPECT_EQ(entries[2].version, "3");
    EXPECT_TRUE(ParseDpkgStatus("").empty());
    EXPECT_TRUE(ParseDpkgStatus("\n\n \n").empty());
}

TEST(DebianPackageDb, MergedUsrAlternatives)
{
    // The path as given comes first and its other spelling second. The folder has to match as a
    // whole name with something below it: /usr/libexec and /binary merely begin like lib and bin,
    // and /bin alone has no file part, so these keep one name.
    const struct {
        const char* path;
        std::vector<std::string> names;
    } cases[] = {
        {"/usr/bin/ls", {"/usr/bin/ls", "/bin/ls"}},
        {"/bin/ls", {"/bin/ls", "/usr/bin/ls"}},
        {"/usr/sbin/sshd", {"/usr/sbin/sshd", "/sbin/sshd"}},
        {"/usr/lib/x86_64-linux-gnu/libc.so.6",
         {"/usr/lib/x86_64-linux-gnu/libc.so.6", "/lib/x86_64-linux-gnu/libc.so.6"}},
        {"/lib64/ld-linux-x86-64.so.2",
         {"/lib64/ld-linux-x86-64.so.2", "/usr/lib64/ld-linux-x86-64.so.2"}},
        {"/usr/libexec/x", {"/usr/libexec/x"}},
        {"/usr/share/doc/x", {"/usr/share/doc/x"}},
        {"/binary/x", {"/binary/x"}},
        {"/bin", {"/bin"}},
        {"/usr/bin", {"/usr/bin"}},
        {"relative/bin/x", {"relative/bin/x"}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergedUsrAlternatives(c.path), c.names) << c.path;
}

TEST(DebianPackageDb, FindsOwnersInFixtureDatabase)
{
    CDebianPackageDb db(kFixtureRoot);
    // The two libfixture1 rows share a name and version, so the path has to lead to the paragraph
    // of the right architecture. The last path is one letter short of a listed file: whole names
    // match, not beginnings.
    const struct {
        const char* path;
        Result result;
        const char* name;
        const char* version;
        const char* summary;
        const char* architecture;
    } cases[] = {
        {"/bin/fixturetool", Result::Found, "fixturetool", "1:2.3.4-5+b1",
         "Fixture tool for the package lookup", "amd64"},
        // Merged /usr: the list names /bin and /lib, the running file is under /usr, and back.
        {"/usr/bin/fixturetool", Result::Found, "fixturetool", "1:2.3.4-5+b1",
         "Fixture tool for the package lookup", "amd64"},
        {"/usr/lib/x86_64-linux-gnu/libfixture.so.1", Result::Found, "libfixture1", "0.9-1",
         "Fixture library (64-bit)", "amd64"},
        {"/usr/lib/i386-linux-gnu/libfixture.so.1", Result::Found, "libfixture1", "0.9-1",
         "Fixture library (32-bit)", "i386"},
        {"/bin/usrtool", Result::Found, "usrtool", "7.0", "Tool listed under /usr", "all"},
        {"/sbin/usrdaemon", Result::Found, "usrtool", "7.0", "Tool listed under /usr", "all"},
        // Listed by two packages: the first list in name order.
        {"/usr/share/doc/shared-name", Result::Found, "fixturetool", "1:2.3.4-5+b1",
         "Fixture tool for the package lookup", "amd64"},
        // A list without a status paragraph still names its package.
        {"/opt/orphan/tool", Result::Found, "orphan", "", "", ""},
        {"/usr/share/fixturetool", Result::NotFound, "", "", "", ""},
        {"/etc/fixturetool.conf", Result::NotFound, "", "", "", ""},
        {"not a path", Result::NotFound, "", "", "", ""},
        {"", Result::NotFound, "", "", "", ""},
        {"/bin/fixturetoo", Result::NotFound, "", "", "", ""},
    };
    for (const auto& c : cases) {
        // New for each case, so a value left over from the row before cannot pass for a result.
        DebianPackage package;
        ASSERT_EQ(db.FindOwner(c.path, package), c.result) << c.path;
        // Only a found package has fields to compare.
        if (c.result != Result::Found)
            continue;
        EXPECT_EQ(package.name, c.name) << c.path;
        EXPECT_EQ(package.version, c.version) << c.path;
        EXPECT_EQ(package.summary, c.summary) << c.path;
        EXPECT_EQ(package.architecture, c.architecture) << c.path;
    }
    // The lookups above were allowed to wait, so the index must be complete by now.
    EXPECT_TRUE(db.IsReady());
}

TEST(DebianPackageDb, LookupWithoutWaitingAndPrefetch)
{
    DebianPackage package;
    {
        // The first lookup that may not wait starts the reading and answers "not yet".
        CDebianPackageDb db(kFixtureRoot);
        // The last argument forbids waiting. Nothing has been read yet, so the answer must be
        // NotReady and not NotFound, which would claim that no package owns the file.
        EXPECT_EQ(db.FindOwner("/bin/fixturetool", package, false), Result::NotReady);
        ASSERT_TRUE(WaitReady(db));
        EXPECT_EQ(db.FindOwner("/bin/fixturetool", package, false), Result::Found);
        EXPECT_EQ(package.name, "fixturetool");
    }
    {
        CDebianPackageDb db(kFixtureRoot);
        db.Prefetch();
        // A second request while the first may still be running must do no harm.
        db.Prefetch();
        ASSERT_TRUE(WaitReady(db));
        EXPECT_EQ(db.FindOwner("/lib/i386-linux-gnu/libfixture.so.1", package, false),
                  Result::Found);
    }
    {
        // Destroyed while still reading: the reader is joined, not left running.
        CDebianPackageDb db(kFixtureRoot);
        db.Prefetch();
    }
}

TEST(DebianPackageDb, ConcurrentFirstLookupsAllSeeTheWholeIndex)
{
    CDebianPackageDb db(kFixtureRoot);
    std::vector<std::thread> threads;
    // Atomic because all eight threads may add to it at once.
    std::atomic<int> found{0};
    for (int i = 0; i < 8; ++i) {
        // The loop's i is copied, since it changes and goes away while the threads run. Even
        // threads ask for the reading first; odd ones go straight to a lookup that waits, so both
        // ways of starting it compete.
        threads.emplace_back([&db, &found, i] {
            DebianPackage package;
            if (i % 2 == 0)
                db.Prefetch();
            if (db.FindOwner("/usr/sbin/usrdaemon", package) == Result::Found &&
                package.name == "usrtool")
                ++found;
        });
    }
    // Joining comes before found is read and before db, which the threads hold by reference, is
    // destroyed.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(found, 8);
}

TEST(DebianPackageDb, MissingOrDamagedDatabase)
{
    DebianPackage package;
    // A missing database is an ordinary "no owner", not an error of its own.
    EXPECT_EQ(CDebianPackageDb("/nonexistent/dpkg").FindOwner("/bin/ls", package),
              Result::NotFound);

    // A database of the test's own: a status file that is a folder, a list that is a folder,
    // and a link that leads to a listed file.
    const auto root =
        std::filesystem::temp_directory_path() / ("kes-dpkg-" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "status");
    std::filesystem::create_directories(root / "info" / "folder.list");
    std::filesystem::create_directories(root / "files");
    const std::string real = (root / "files" / "real-tool").string();
    std::ofstream(real) << "#!/bin/sh\n";
    std::filesystem::create_symlink(real, root / "files" / "link-tool");
    // Written before the first lookup on db, because that lookup starts the reading of the folder.
    std::ofstream(root / "info" / "tool.list") << "/.\n" << real << "\n";
    CDebianPackageDb db(root.string());
    EXPECT_EQ(db.FindOwner(real, package), Result::Found);
    EXPECT_EQ(package.name, "tool");
    // The status file cannot be read here, so the name comes from the list's file name and the
    // version stays empty.
    EXPECT_EQ(package.version, "");
    package = {};
    // The link's own path is in no list, so the lookup has to follow it to real-tool to find the
    // owner.
    EXPECT_EQ(db.FindOwner((root / "files" / "link-tool").string(), package), Result::Found);
    EXPECT_EQ(package.name, "tool");
    EXPECT_EQ(db.FindOwner((root / "files" / "none").string(), package), Result::NotFound);
    std::filesystem::remove_all(root);
}

TEST(DebianPackageDb, RealSystemBash)
{
    if (!std::filesystem::exists("/var/lib/dpkg/status") ||
        !std::filesystem::exists("/usr/bin/bash"))
        GTEST_SKIP() << "not a Debian system";
    DebianPackage package;
    // This is the shared database that FileVersionInfo draws on too, which is why its answers
    // below can be compared with this package.
    ASSERT_EQ(GetDebianPackageDb().FindOwner("/usr/bin/bash", package), Result::Found);
    EXPECT_EQ(package.name, "bash");
    EXPECT_EQ(package.summary, "GNU Bourne Again SHell");
    EXPECT_FALSE(package.version.empty());

    const FileVersionInfo info("/usr/bin/bash");
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetProductName(), "bash");
    EXPECT_EQ(info.GetFileDescription(), "GNU Bourne Again SHell");
    EXPECT_EQ(info.GetProductVersion(), package.version);
    EXPECT_EQ(info.GetFileVersion(), package.version);
    EXPECT_EQ(info.GetTypeText(), "Application");
    EXPECT_EQ(info.GetOsText(), "Unknown OS");
    // The expected number is taken from the installed version itself, so the test holds for
    // whatever bash the system has.
    const auto numbers = ParseVersionNumbers(package.version);
    EXPECT_EQ(info.GetMajor(), std::to_string(numbers[0]));
    EXPECT_EQ(GetVersionTipText("/usr/bin/bash"), "GNU Bourne Again SHell\nbash");
    // A library is told from a program.
    const FileVersionInfo libc("/usr/lib/x86_64-linux-gnu/libc.so.6");
    // The path names one architecture's folder; on a system without it the file is not valid and
    // the check is left out.
    if (libc.IsValid()) {
        EXPECT_EQ(libc.GetProductName(), "libc6");
    }
}

TEST(DebianPackageDb, VersionReadingThatMayNotWait)
{
    if (!std::filesystem::exists("/var/lib/dpkg/status") ||
        !std::filesystem::exists("/usr/bin/bash"))
        GTEST_SKIP() << "not a Debian system";
    // The shared index outlives each test, so an earlier one may have loaded it already. The "not
    // yet" answers can be checked only while it is still unread.
    if (!GetDebianPackageDb().IsReady()) {
        FileVersionInfo info;
        EXPECT_FALSE(info.Read("/usr/bin/bash", PackageIndexWait::NoWait));
        // Pending tells a reading that should be tried again later from one that failed for good.
        EXPECT_TRUE(info.IsPending());
        EXPECT_EQ(GetVersionTipText("/usr/bin/bash", PackageIndexWait::NoWait), "");
    }
    PrefetchVersionSources();
    ASSERT_TRUE(WaitReady(GetDebianPackageDb()));
    FileVersionInfo info;
    // The same call that gave up above succeeds once the index is ready, still without waiting.
    EXPECT_TRUE(info.Read("/usr/bin/bash", PackageIndexWait::NoWait));
    EXPECT_FALSE(info.IsPending());
    EXPECT_EQ(info.GetProductName(), "bash");
}

}
