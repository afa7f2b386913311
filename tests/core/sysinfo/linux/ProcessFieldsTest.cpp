// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the process list's further fields on procfs fixtures: user, memory, command line,
// start, state, and the CPU share across snapshots with a reused pid.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "processlist/ProcessColumns.h"
#include "sysinfo/linux/LinuxProcessEnum.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = KES_TEST_DATA_DIR;

std::map<ProcessId, std::vector<std::string>>
Cells(CLinuxProcessEnum& e, std::map<ProcessId, ProcessEntry>* entries = nullptr)
{
    std::map<ProcessId, std::vector<std::string>> out;
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next()) {
        out[id] = ProcessRowCells(e);
        if (entries)
            (*entries)[id] = e.GetEntry();
    }
    return out;
}

std::string Cell(const std::vector<std::string>& cells, ProcessColumn c)
{
    return cells.at(static_cast<std::size_t>(ColumnIndex(c)));
}

// The name the passwd database gives the owner of a directory, else its uid.
std::string OwnerName(const std::string& dir)
{
    struct stat sb;
    if (::stat(dir.c_str(), &sb) != 0)
        return {};
    if (const passwd* pw = ::getpwuid(sb.st_uid))
        return pw->pw_name;
    return std::to_string(sb.st_uid);
}

TEST(ProcessFields, FixtureCells)
{
    const std::string root = kData + "/procfs-fields";
    CLinuxProcessEnum e(root, {});
    std::map<ProcessId, ProcessEntry> entries;
    const auto all = Cells(e, &entries);
    ASSERT_EQ(all.size(), 7u);

    const auto& prog = all.at(10);
    EXPECT_EQ(Cell(prog, ProcessColumn::ColPid), "10");
    EXPECT_EQ(Cell(prog, ProcessColumn::ColUser), OwnerName(root + "/10"));
    EXPECT_EQ(entries.at(10).residentBytes,
              256u * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(entries.at(10).virtualBytes, 8388608u);
    EXPECT_EQ(Cell(prog, ProcessColumn::ColVirtual), "8.0 MiB");
    // Arguments joined by spaces, the controls and the invalid byte as visible escapes.
    EXPECT_EQ(Cell(prog, ProcessColumn::ColCommandLine), "prog --opt\\x01 tab\\there \\xff");
    EXPECT_EQ(Cell(prog, ProcessColumn::ColProcessState), "Running");
    // Started: boot time 1700000000 + 500 ticks.
    EXPECT_EQ(entries.at(10).startedAt,
              1700000000 + 500 / static_cast<std::int64_t>(::sysconf(_SC_CLK_TCK)));
    EXPECT_EQ(Cell(prog, ProcessColumn::ColStarted),
              StartedText(entries.at(10).startedAt, e.GetSnapshotTime()));
    EXPECT_FALSE(Cell(prog, ProcessColumn::ColStarted).empty());
    // One snapshot: no CPU share yet.
    EXPECT_EQ(Cell(prog, ProcessColumn::ColCpu), "");

    const std::pair<ProcessId, const char*> states[] = {{11, "Zombie"},     {12, "Stopped"},
                                                        {13, "Traced"},     {14, "Idle"},
                                                        {15, "Disk Sleep"}, {16, "W"}};
    for (const auto& [pid, text] : states)
        EXPECT_EQ(Cell(all.at(pid), ProcessColumn::ColProcessState), text) << pid;
    // A zombie's cmdline is empty; a kernel thread has none and no memory of its own.
    EXPECT_EQ(Cell(all.at(11), ProcessColumn::ColCommandLine), "");
    EXPECT_EQ(Cell(all.at(14), ProcessColumn::ColCommandLine), "");
    EXPECT_EQ(Cell(all.at(14), ProcessColumn::ColMemory), "0 B");
    // The classic columns are unchanged in front.
    EXPECT_EQ(Cell(prog, ProcessColumn::ColModule), "prog");
    EXPECT_EQ(Cell(prog, ProcessColumn::ColParentProcess), "1");
}

TEST(ProcessFields, CommandLinesCanBeLeftUnread)
{
    CLinuxProcessEnum e(kData + "/procfs-fields", {});
    e.SetReadCommandLines(false);
    const auto all = Cells(e);
    EXPECT_EQ(Cell(all.at(10), ProcessColumn::ColCommandLine), "");
    // A name the exe link does not give still comes from the command line.
    EXPECT_EQ(Cell(all.at(10), ProcessColumn::ColModule), "prog");
    e.SetReadCommandLines(true);
    EXPECT_EQ(Cell(Cells(e).at(12), ProcessColumn::ColCommandLine), "stopped");
}

TEST(ProcessFields, UsersCanBeLeftUnread)
{
    const std::string root = kData + "/procfs-fields";
    CLinuxProcessEnum e(root, {});
    e.SetReadUsers(false);
    std::map<ProcessId, ProcessEntry> entries;
    const auto all = Cells(e, &entries);
    ASSERT_FALSE(all.empty());
    for (const auto& [pid, cells] : all) {
        EXPECT_EQ(Cell(cells, ProcessColumn::ColUser), "") << pid;
        EXPECT_EQ(entries.at(pid).userId, kNoUser) << pid;
        // The rest of the row is read as always.
        EXPECT_NE(Cell(cells, ProcessColumn::ColModule), "") << pid;
    }
    e.SetReadUsers(true);
    EXPECT_EQ(Cell(Cells(e).at(10), ProcessColumn::ColUser), OwnerName(root + "/10"));
}

// A procfs tree in a temporary folder whose stat files a test rewrites between snapshots.
class TempProcfs {
public:
    TempProcfs()
    {
        m_root = fs::temp_directory_path() /
                 ("kes-procfs-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
        fs::create_directories(m_root);
        std::ofstream(m_root / "stat") << "btime 1700000000\n";
    }
    ~TempProcfs() { fs::remove_all(m_root); }
    std::string Root() const { return m_root.string(); }
    void Set(int pid, std::uint64_t start, std::uint64_t utime, std::uint64_t stime)
    {
        fs::create_directories(m_root / std::to_string(pid));
        std::ofstream(m_root / std::to_string(pid) / "stat")
            << pid << " (p" << pid << ") S 1 1 1 0 -1 4194560 0 0 0 0 " << utime << " " << stime
            << " 0 0 20 0 1 0 " << start << " 1000 1 0 0\n";
        std::ofstream(m_root / std::to_string(pid) / "cmdline") << "p" << pid;
    }
    void Remove(int pid) { fs::remove_all(m_root / std::to_string(pid)); }

private:
    static inline int s_count = 0;
    fs::path m_root;
};

// A command line changes on exec (with the short name) or when the process rewrites it: a
// rewrite shows within five snapshots, an exec, a new process and a zombie at once, and a read
// outside the walk is always fresh.
TEST(ProcessFields, CommandLinesReadAgainInTurnAndAtOnceOnExec)
{
    TempProcfs procfs;
    for (int pid = 20; pid < 30; ++pid)
        procfs.Set(pid, 100, 0, 0);
    CLinuxProcessEnum e(procfs.Root(), {});
    const auto commandLine = [&](int pid) {
        return Cell(Cells(e).at(static_cast<ProcessId>(pid)), ProcessColumn::ColCommandLine);
    };
    EXPECT_EQ(commandLine(20), "p20");
    const fs::path dir = fs::path(procfs.Root());
    // Rewritten titles: each shows within five snapshots.
    for (int pid = 20; pid < 30; ++pid)
        std::ofstream(dir / std::to_string(pid) / "cmdline") << "title " << pid;
    std::map<ProcessId, int> shownAfter;
    for (int snapshot = 1; snapshot <= 5; ++snapshot)
        for (const auto& [pid, cells] : Cells(e))
            if (Cell(cells, ProcessColumn::ColCommandLine) == "title " + std::to_string(pid))
                shownAfter.try_emplace(pid, snapshot);
    EXPECT_EQ(shownAfter.size(), 10u);
    // Not all at once: the reads are spread over the snapshots.
    int firstRound = 0;
    for (const auto& [pid, n] : shownAfter)
        firstRound += n == 1;
    EXPECT_LT(firstRound, 10);

    // An exec renews the short name: read at once; so is a process new under a reused pid.
    for (int pid = 20; pid < 30; ++pid) {
        std::ofstream(dir / std::to_string(pid) / "stat")
            << pid << " (n" << pid << ") S 1 1 1 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 "
            << (pid == 29 ? 900 : 100) << " 1000 1 0 0\n";
        std::ofstream(dir / std::to_string(pid) / "cmdline") << "exec " << pid;
    }
    for (const auto& [pid, cells] : Cells(e))
        EXPECT_EQ(Cell(cells, ProcessColumn::ColCommandLine), "exec " + std::to_string(pid));
    // A zombie's command line is gone at once.
    std::ofstream(dir / "25" / "stat")
        << "25 (n25) Z 1 1 1 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 100 1000 1 0 0\n";
    std::ofstream(dir / "25" / "cmdline");
    EXPECT_EQ(commandLine(25), "");
    // One process read on its own reads its file.
    std::ofstream(dir / "26" / "cmdline") << "fresh";
    LinuxProcessRecord rec;
    ASSERT_TRUE(e.ReadProcess(26, rec));
    EXPECT_EQ(rec.entry.commandLine, "fresh");
}

// The exe link follows the same rule: a file replaced on disk shows within five snapshots, an
// exec at once.
TEST(ProcessFields, ExeLinksReadAgainInTurnAndAtOnceOnExec)
{
    TempProcfs procfs;
    const fs::path dir = fs::path(procfs.Root());
    const auto link = [&](int pid, const std::string& target) {
        fs::remove(dir / std::to_string(pid) / "exe");
        fs::create_symlink(target, dir / std::to_string(pid) / "exe");
    };
    for (int pid = 20; pid < 30; ++pid) {
        procfs.Set(pid, 100, 0, 0);
        link(pid, "/usr/bin/p" + std::to_string(pid));
    }
    CLinuxProcessEnum e(procfs.Root(), {});
    const auto snapshot = [&] {
        std::map<ProcessId, std::pair<std::string, bool>> out;
        for (ProcessId id = e.First(); id != kNoProcess; id = e.Next())
            out[id] = {e.GetPath(), e.IsFileReplaced()};
        return out;
    };
    EXPECT_EQ(snapshot().at(20).first, "/usr/bin/p20");
    for (int pid = 20; pid < 30; ++pid)
        link(pid, "/usr/bin/p" + std::to_string(pid) + " (deleted)");
    std::set<ProcessId> replaced;
    int firstRound = 0;
    for (int round = 1; round <= 5; ++round)
        for (const auto& [pid, seen] : snapshot())
            if (seen.second && replaced.insert(pid).second)
                firstRound += round == 1;
    EXPECT_EQ(replaced.size(), 10u);
    EXPECT_LT(firstRound, 10);
    // An exec renews the short name: the new program's path at once.
    for (int pid = 20; pid < 30; ++pid) {
        std::ofstream(dir / std::to_string(pid) / "stat")
            << pid << " (q" << pid
            << ") S 1 1 1 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 100 1000 1 0 0\n";
        link(pid, "/usr/bin/q" + std::to_string(pid));
    }
    for (const auto& [pid, seen] : snapshot()) {
        EXPECT_EQ(seen.first, "/usr/bin/q" + std::to_string(pid));
        EXPECT_FALSE(seen.second);
    }
}

TEST(ProcessFields, CpuShareAcrossSnapshots)
{
    const double tck = static_cast<double>(::sysconf(_SC_CLK_TCK));
    TempProcfs proc;
    proc.Set(20, 100, 10, 5);   // runs on
    proc.Set(21, 100, 0, 0);    // ends; its pid is reused by a new process
    proc.Set(22, 100, 50, 50);  // idle
    double now = 1000;
    CLinuxProcessEnum e(proc.Root(), {});
    e.SetClock([&] { return now; });
    std::map<ProcessId, ProcessEntry> first;
    Cells(e, &first);
    for (const auto& [pid, entry] : first)
        EXPECT_LT(entry.cpuPercent, 0) << pid;  // first snapshot: blank

    // Two seconds later: 20 used one second of CPU (half a core), 22 nothing; 21 is a new
    // process with the old pid and more CPU time than the old one had; 23 is new.
    now += 2;
    proc.Set(20, 100, 10 + static_cast<std::uint64_t>(tck / 2),
             5 + static_cast<std::uint64_t>(tck / 2));
    proc.Set(21, 900, 40, 0);
    proc.Set(23, 950, 5, 0);
    std::map<ProcessId, ProcessEntry> second;
    const auto cells = Cells(e, &second);
    EXPECT_NEAR(second.at(20).cpuPercent, 50.0, 0.01);
    EXPECT_EQ(Cell(cells.at(20), ProcessColumn::ColCpu), "50.0");
    EXPECT_EQ(Cell(cells.at(22), ProcessColumn::ColCpu), "0.0");
    EXPECT_EQ(Cell(cells.at(21), ProcessColumn::ColCpu), "");  // reused pid: a new process
    EXPECT_EQ(Cell(cells.at(23), ProcessColumn::ColCpu), "");

    // The next share is measured from the second snapshot, the reused pid's included.
    now += 1;
    proc.Set(21, 900, 40 + static_cast<std::uint64_t>(tck), 0);
    proc.Remove(23);
    std::map<ProcessId, ProcessEntry> third;
    Cells(e, &third);
    EXPECT_NEAR(third.at(21).cpuPercent, 100.0, 0.01);
    EXPECT_NEAR(third.at(20).cpuPercent, 0.0, 0.01);
    EXPECT_EQ(third.count(23), 0u);
}

// A snapshot that keeps nothing for a next one: the next has no CPU shares to show and reads
// every exe link and command line afresh.
TEST(ProcessFields, LastSnapshotKeepsNothing)
{
    const double tck = static_cast<double>(::sysconf(_SC_CLK_TCK));
    TempProcfs proc;
    proc.Set(20, 100, 10, 5);
    const fs::path dir = fs::path(proc.Root()) / "20";
    fs::create_symlink("/usr/bin/p20", dir / "exe");
    double now = 1000;
    CLinuxProcessEnum e(proc.Root(), {});
    e.SetClock([&] { return now; });
    const auto read = [&] {
        std::tuple<double, std::string, std::string> out;
        for (ProcessId id = e.First(); id != kNoProcess; id = e.Next())
            if (id == 20)
                out = {e.GetEntry().cpuPercent, e.GetPath(), e.GetEntry().commandLine};
        return out;
    };
    read();
    e.SetKeepForNextSnapshot(false);
    now += 1;
    proc.Set(20, 100, 10 + static_cast<std::uint64_t>(tck), 5);
    // Measured against the kept first snapshot.
    EXPECT_NEAR(std::get<0>(read()), 100.0, 0.01);

    // The same short name: a kept exe link and command line would stand for a while.
    fs::remove(dir / "exe");
    fs::create_symlink("/usr/bin/other", dir / "exe");
    std::ofstream(dir / "cmdline") << "other";
    e.SetKeepForNextSnapshot(true);
    now += 1;
    const auto [cpu, path, commandLine] = read();
    EXPECT_LT(cpu, 0);
    EXPECT_EQ(path, "/usr/bin/other");
    EXPECT_EQ(commandLine, "other");
}

TEST(ProcessFields, UserWithoutANameShowsItsId)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    // An id no passwd database names.
    const uid_t nobodyKnows = 3999999;
    ASSERT_EQ(::getpwuid(nobodyKnows), nullptr);
    TempProcfs proc;
    proc.Set(30, 100, 0, 0);
    proc.Set(31, 100, 0, 0);
    ASSERT_EQ(::chown((proc.Root() + "/30").c_str(), nobodyKnows, 0), 0);
    CLinuxProcessEnum e(proc.Root(), {});
    const auto all = Cells(e);
    EXPECT_EQ(Cell(all.at(30), ProcessColumn::ColUser), "3999999");
    EXPECT_EQ(Cell(all.at(31), ProcessColumn::ColUser), OwnerName(proc.Root() + "/31"));
}

TEST(ProcessFields, RealUserAndCommandLineOfOwnProcess)
{
    CLinuxProcessEnum e;
    const ProcessId self = static_cast<ProcessId>(::getpid());
    bool seen = false;
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next()) {
        if (id != self)
            continue;
        seen = true;
        const ProcessEntry& entry = e.GetEntry();
        EXPECT_EQ(entry.userId, ::geteuid());
        if (const passwd* pw = ::getpwuid(::geteuid())) {
            EXPECT_EQ(entry.userName, pw->pw_name);
        }
        EXPECT_NE(entry.commandLine.find("core_sysinfo_linux_tests"), std::string::npos);
        EXPECT_GT(entry.residentBytes, 0u);
        EXPECT_GE(entry.virtualBytes, entry.residentBytes);
        EXPECT_EQ(entry.state, ProcessState::Running);
        EXPECT_GT(entry.startedAt, 0);
        EXPECT_LE(entry.startedAt, e.GetSnapshotTime());
    }
    EXPECT_TRUE(seen);
}

}  // namespace
