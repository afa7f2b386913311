// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the open-file parsers (fdinfo, net tables, flag names), the file walk on a procfs
// fixture and on a child that holds a file and a listening TCP socket, and the identity check.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestChild.h"
#include "bars/DetailColumns.h"
#include "sysinfo/linux/LinuxFileEnum.h"
#include "sysinfo/linux/ProcfsFiles.h"

namespace fs = std::filesystem;

namespace {

// Checks the open-file listing from the text parsers up to a live process. Literal fdinfo text,
// flag words and socket tables go straight to the parsers, then an enumerator rooted at a fixture
// tree walks a process there, and last a default-constructed one walks running processes. The
// walks share one helper that drives First and Next to the end, and LastError is read only after
// it returns. A process is named by id and start time together, and a mismatch in either must list
// nothing.
const std::string kFilesRoot = std::string(KES_TEST_DATA_DIR) + "/procfs-files";
// Field 22 of the fixture's stat files.
constexpr std::uint64_t kFixtureStart = 5000;

// Steps until kNoFile, which ends a finished walk and a refused one alike, so an empty result
// means nothing until the caller has looked at LastError.
std::vector<OpenFileEntry> Walk(CFileEnum& e, const ProcessKey& key)
{
    std::vector<OpenFileEntry> out;
    for (std::int32_t fd = e.First(key); fd != kNoFile; fd = e.Next()) {
        // The current entry must belong to the descriptor just returned. It is copied into the
        // list because the enumerator moves on with the next step.
        EXPECT_EQ(fd, e.GetEntry().fd);
        out.push_back(e.GetEntry());
    }
    return out;
}

// The pointer leads into the caller's list and holds only while that vector is alive and
// unchanged; nullptr means the descriptor is absent.
const OpenFileEntry* FindFd(const std::vector<OpenFileEntry>& list, std::int32_t fd)
{
    const auto it =
        std::find_if(list.begin(), list.end(), [fd](const OpenFileEntry& e) { return e.fd == fd; });
    return it == list.end() ? nullptr : &*it;
}

TEST(FdInfoParse, Cases)
{
    // Flags are octal: 02102002 is 02000000 + 0100000 + 02000 + 02. The two keys may come in
    // either order and other lines are ignored, but a missing key, a non-numeric position or a
    // digit outside octal (09) fails the whole parse.
    const struct {
        const char* text;
        bool ok;
        std::uint64_t pos;
        std::uint32_t flags;
    } cases[] = {
        {"pos:\t1234\nflags:\t02102002\nmnt_id:\t29\nino:\t4242\n", true, 1234, 02102002},
        {"flags:\t0100000\npos:\t0\n", true, 0, 0100000},
        {"pos:\t18446744073709551615\nflags:\t02\n", true, 18446744073709551615ull, 02},
        {"pos:\t12\n", false, 0, 0},
        {"pos:\tx\nflags:\t02\n", false, 0, 0},
        {"flags:\t09\npos:\t1\n", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        FdInfo info;
        EXPECT_EQ(ParseFdInfo(c.text, info), c.ok) << c.text;
        // After a failed parse the contents of info are not checked, so callers cannot count on
        // them.
        if (c.ok) {
            EXPECT_EQ(info.position, c.pos) << c.text;
            EXPECT_EQ(info.flags, c.flags) << c.text;
        }
    }
}

TEST(FdInfoParse, FlagNames)
{
    // Some flags contain others and must be named once: O_SYNC (04010000) includes the O_DSYNC bit
    // 010000, and O_TMPFILE (020200000) includes O_DIRECTORY. Access mode 3 has no name, so the
    // number itself is shown; an unknown bit is appended in octal rather than dropped.
    const struct {
        std::uint32_t flags;
        const char* text;
    } cases[] = {
        {00, "O_RDONLY"},
        {01, "O_WRONLY"},
        {02102002, "O_RDWR|O_APPEND|O_LARGEFILE|O_CLOEXEC"},
        {04010001, "O_WRONLY|O_SYNC"},
        {010001, "O_WRONLY|O_DSYNC"},
        {020200002, "O_RDWR|O_TMPFILE"},
        {0200000, "O_RDONLY|O_DIRECTORY"},
        {03, "03"},
        {0100000000, "O_RDONLY|0100000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenFlagsText(c.flags), c.text) << std::oct << c.flags;
}

TEST(SocketTableParse, InetRowsByInode)
{
    SocketTable t;
    // Only two of the five rows survive. Row 2 has inode 0, so no descriptor could be matched to
    // it; row 3 has no fields to read and row 4 has a port that is not hex. A bad row does not
    // stop the ones around it.
    ParseInetSocketTable(
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n"
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000 0 "
        "6001 1 0000000000000000 100 0 0 10 0\n"
        "   1: 0100007F:A2C4 0200007F:0016 01 00000000:00000000 02:000A7D32 00000000  1000 0 "
        "6005 2\n"
        "   2: 0100007F:A2C5 0100007F:0016 06 00000000:00000000 03:00000000 00000000 0 0 0 3\n"
        "   3: garbage\n"
        "   4: 0100007F:ZZZZ 00000000:0000 0A 00000000:00000000 00:00000000 00000000 0 0 6009\n",
        SocketProtocol::Tcp, t);
    ASSERT_EQ(t.size(), 2u);
    // The address is a 32-bit word printed from little-endian memory, so 0100007F reads backwards
    // as 7F 00 00 01, while the port is plain hex: 1F90 is 8080.
    EXPECT_EQ(t[6001].local, "127.0.0.1:8080");
    EXPECT_EQ(t[6001].remote, "0.0.0.0:0");
    EXPECT_EQ(SocketStateText(t[6001]), "LISTEN");
    EXPECT_EQ(t[6005].remote, "127.0.0.2:22");
    EXPECT_EQ(SocketStateText(t[6005]), "ESTABLISHED");

    SocketTable t6;
    // An IPv6 address is four such words, each reversed on its own: 000080FE gives fe80 and
    // B6AD1DFE gives fe1d:adb6. The first line is skipped whatever it says.
    ParseInetSocketTable("title\n   0: 00000000000000000000000001000000:0277 "
                         "000080FE00000000FF005450B6AD1DFE:D431 01 00000000:00000000 "
                         "00:00000000 00000000 0 0 6002 1\n",
                         SocketProtocol::Tcp6, t6);
    ASSERT_EQ(t6.size(), 1u);
    EXPECT_EQ(t6[6002].local, "[::1]:631");
    EXPECT_EQ(t6[6002].remote, "[fe80::5054:ff:fe1d:adb6]:54321");
}

TEST(SocketTableParse, UnixRows)
{
    SocketTable t;
    // The path is the rest of the line, so its space must survive, and it may be missing
    // altogether. A leading @ marks an abstract name and is kept.
    ParseUnixSocketTable("Num       RefCount Protocol Flags    Type St Inode Path\n"
                         "0000000000000000: 00000002 00000000 00010000 0001 01 6003 /run/a b\n"
                         "0000000000000000: 00000003 00000000 00000000 0001 03 6100\n"
                         "0000000000000000: 00000002 00000000 00010000 0005 01 6101 @abs\n"
                         "0000000000000000: zz\n",
                         t);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[6003].local, "/run/a b");
    // St 01 alone means unconnected; the listening state comes from the 00010000 bit in Flags.
    EXPECT_EQ(SocketStateText(t[6003]), "LISTEN");
    EXPECT_EQ(t[6100].local, "");
    EXPECT_EQ(SocketStateText(t[6100]), "CONNECTED");
    EXPECT_EQ(t[6101].local, "@abs");
}

TEST(SocketTableParse, InodeOfLink)
{
    // Zero stands for "not a socket link". The prefix must start the text, and both the digits and
    // the closing bracket are required.
    EXPECT_EQ(SocketInodeOfLink("socket:[6001]"), 6001u);
    EXPECT_EQ(SocketInodeOfLink("socket:[]"), 0u);
    EXPECT_EQ(SocketInodeOfLink("socket:[12"), 0u);
    EXPECT_EQ(SocketInodeOfLink("pipe:[5001]"), 0u);
    EXPECT_EQ(SocketInodeOfLink("/tmp/socket:[1]"), 0u);
}

TEST(LinuxFileEnum, FixtureListsEveryKindWithItsCells)
{
    CLinuxFileEnum e(kFilesRoot);
    const std::vector<OpenFileEntry> list = Walk(e, {700, kFixtureStart});
    EXPECT_EQ(e.LastError(), 0);
    std::vector<std::int32_t> fds;
    for (const OpenFileEntry& f : list)
        fds.push_back(f.fd);
    // Numeric order: sorting the directory names as text would put 10 right after 1.
    EXPECT_EQ(fds, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 10}));

    // FD, Type, Target, Position, Flags, Protocol, Local, Remote, Socket State.
    using Cells = std::vector<std::string>;
    // For sockets the last four cells come from joining the inode in the link to the net tables,
    // such as 6001 to the TCP row on port 8080.
    const struct {
        std::int32_t fd;
        Cells cells;
    } expected[] = {
        {0, {"0", "Device", "/dev/null", "0", "O_RDONLY|O_LARGEFILE", "", "", "", ""}},
        {1,
         {"1", "File", "/home/user/notes.txt", "1234", "O_RDWR|O_APPEND|O_LARGEFILE|O_CLOEXEC", "",
          "", "", ""}},
        {2, {"2", "Pipe", "pipe:[5001]", "0", "O_WRONLY", "", "", "", ""}},
        {3,
         {"3", "Socket", "socket:[6001]", "0", "O_RDWR|O_CLOEXEC", "TCP", "127.0.0.1:8080",
          "0.0.0.0:0", "LISTEN"}},
        {4,
         {"4", "Socket", "socket:[6002]", "0", "O_RDWR|O_NONBLOCK|O_CLOEXEC", "TCP6", "[::1]:631",
          "[::]:0", "LISTEN"}},
        {5,
         {"5", "Socket", "socket:[6003]", "0", "O_RDWR", "UNIX", "/run/server/control socket", "",
          "LISTEN"}},
        {6,
         {"6", "Anon Inode", "anon_inode:[eventfd]", "0", "O_RDWR|O_NONBLOCK|O_CLOEXEC", "", "", "",
          ""}},
        {7, {"7", "Directory", "/", "0", "O_RDONLY|O_DIRECTORY", "", "", "", ""}},
        // A socket that is in none of the tables.
        {10, {"10", "Socket", "socket:[6999]", "0", "O_RDWR", "", "", "", ""}},
    };
    for (const auto& x : expected) {
        const OpenFileEntry* f = FindFd(list, x.fd);
        ASSERT_NE(f, nullptr) << x.fd;
        EXPECT_EQ(FileRowCells(*f), x.cells) << x.fd;
    }
    EXPECT_EQ(FileColumnHeaders(), (Cells{"FD", "Type", "Target", "Position", "Flags", "Protocol",
                                          "Local Address", "Remote Address", "Socket State"}));
}

TEST(LinuxFileEnum, AWrongStartTimeOrAMissingProcessListsNothing)
{
    CLinuxFileEnum e(kFilesRoot);
    // A start time of 0 is no wildcard. The last case follows failures on the same enumerator, so
    // it also shows that an earlier ESRCH is cleared by a new walk.
    const struct {
        ProcessKey key;
        int error;
    } cases[] = {
        {{700, kFixtureStart + 1}, ESRCH},
        {{700, 0}, ESRCH},
        {{999, kFixtureStart}, ESRCH},
        {{kNoProcess, 0}, ESRCH},
        // A process without open descriptors.
        {{701, kFixtureStart}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Walk(e, c.key).empty()) << c.key.pid;
        EXPECT_EQ(e.LastError(), c.error) << c.key.pid;
    }
    // The right key still lists after the wrong ones.
    EXPECT_EQ(Walk(e, {700, kFixtureStart}).size(), 9u);
}

TEST(LinuxFileEnum, ChildWithAFileAndAListeningSocket)
{
    // Process id and clock count keep runs from sharing a folder. The child lives in the inner
    // scope so that it is gone before the folder is removed.
    const fs::path dir =
        fs::temp_directory_path() /
        ("kes-files-" + std::to_string(::getpid()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    const std::string file = (dir / "held file.txt").string();
    const std::string portFile = (dir / "port").string();
    {
        TestChild child({"--open-file", file, "--listen-tcp", portFile});
        int port = 0;
        // The child reports the port it got through this file; if nothing can be read, port stays
        // 0 and the next check stops the test.
        std::ifstream(portFile) >> port;
        ASSERT_GT(port, 0);
        const ProcessKey key = KeyOf(child.pid());
        CLinuxFileEnum e;
        const std::vector<OpenFileEntry> list = Walk(e, key);
        EXPECT_EQ(e.LastError(), 0);
        const auto held = std::find_if(list.begin(), list.end(),
                                       [&](const OpenFileEntry& f) { return f.target == file; });
        ASSERT_NE(held, list.end());
        EXPECT_EQ(held->type, OpenFileType::File);
        EXPECT_EQ(held->position, 5u);
        // The flags are looked for in two pieces, as O_LARGEFILE may stand between them on some
        // systems.
        EXPECT_NE(held->flagsText.find("O_RDWR|O_APPEND"), std::string::npos) << held->flagsText;
        EXPECT_NE(held->flagsText.find("O_CLOEXEC"), std::string::npos) << held->flagsText;
        const auto listener = std::find_if(list.begin(), list.end(), [](const OpenFileEntry& f) {
            return f.socket.protocol == SocketProtocol::Tcp;
        });
        ASSERT_NE(listener, list.end());
        EXPECT_EQ(listener->type, OpenFileType::Socket);
        EXPECT_EQ(listener->socket.local, "127.0.0.1:" + std::to_string(port));
        EXPECT_EQ(SocketStateText(listener->socket), "LISTEN");

        // The same id with another start time is not this child.
        EXPECT_TRUE(Walk(e, {key.pid, key.startTime + 1}).empty());
        EXPECT_EQ(e.LastError(), ESRCH);
    }
    fs::remove_all(dir);
}

TEST(LinuxFileEnum, AProcessWhoseLinksMayNotBeReadListsNothingWithTheReason)
{
    // Only where this test may list init's descriptors but not follow them (not as root on a
    // plain system): whether it may is the kernel's answer, asked the same way.
    char buf[256];
    // Only the outcome of the call matters, so the unterminated buffer is never read. errno is
    // consulted only when readlink has failed.
    if (::readlink("/proc/1/fd/0", buf, sizeof buf) >= 0 || (errno != EACCES && errno != EPERM))
        GTEST_SKIP() << "init's descriptors are readable here";
    CLinuxFileEnum e;
    EXPECT_TRUE(Walk(e, KeyOf(1)).empty());
    // EACCES rather than ESRCH: the process exists, and the caption below must be able to say why
    // its list is empty.
    EXPECT_EQ(e.LastError(), EACCES);
    EXPECT_EQ(FilesCaption(0, e.LastError()),
              "Files [0] - cannot read the open files: permission denied");
}

}  // namespace
