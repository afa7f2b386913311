// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the snapshot's reads: one read for a file made whole, the loop for the others, the
// system folders looked at once per name and snapshot, the stat files kept open between
// snapshots.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "TestChild.h"
#include "sysinfo/linux/LinuxProcessEnum.h"
#include "sysinfo/linux/ProcfsRead.h"
#include "util/posix/UniqueFd.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "kes-reads-XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A pipe stands in for a procfs file: its writer decides when the end comes, so a second read
// shows as a read that waits for it.
struct PipeWriter {
    std::atomic<bool> closed{false};
    std::atomic<bool> readerDone{false};
    std::thread thread;

    // Writes the parts with a pause between them, then holds the pipe open until the reader is
    // done (at most 3 s), then closes it.
    PipeWriter(const fs::path& fifo, std::vector<std::string> parts)
    {
        thread = std::thread([this, fifo, parts = std::move(parts)] {
            const UniqueFd fd(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(50ms);
                ASSERT_EQ(::write(fd.get(), parts[i].data(), parts[i].size()),
                          static_cast<ssize_t>(parts[i].size()));
            }
            const auto until = std::chrono::steady_clock::now() + 3s;
            while (!readerDone && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(5ms);
            closed = true;
        });
    }
    ~PipeWriter() { thread.join(); }
};

TEST(ProcfsRead, FileMadeWholeIsReadOnce)
{
    TempDir dir;
    for (const char* name : {"stat", "cmdline", "status"}) {
        const fs::path fifo = dir.path() / name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string text = std::string("1 (init) S 0 1 1 0 -1 ") + name + "\n";
        PipeWriter writer(fifo, {text});
        const UniqueFd dirFd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::string buf;
        ASSERT_TRUE(ReadFileAt(dirFd.get(), name, buf)) << name;
        // Returned while the writer still held the pipe open: no read waited for the end.
        EXPECT_FALSE(writer.closed) << name;
        writer.readerDone = true;
        EXPECT_EQ(buf, text) << name;
    }
}

TEST(ProcfsRead, FileMadeRecordByRecordIsReadToItsEnd)
{
    TempDir dir;
    // A table comes a page at a time: a short read is not its end.
    const fs::path fifo = dir.path() / "maps";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PipeWriter writer(fifo, {"first line\n", "second line\n"});
    std::thread done([&writer] {
        // The reader waits for the end; let the writer close once both parts are out.
        std::this_thread::sleep_for(200ms);
        writer.readerDone = true;
    });
    std::string buf;
    ASSERT_TRUE(ReadWholeFile(fifo.string(), buf));
    EXPECT_TRUE(writer.closed);
    EXPECT_EQ(buf, "first line\nsecond line\n");
    done.join();
}

TEST(ProcfsRead, LongFilesAreReadWhole)
{
    TempDir dir;
    const std::string longText(10000, 'x');
    const std::string shortText = "12 (a) S 1\n";
    struct Case {
        const char* name;
        const std::string& text;
    } cases[] = {{"stat", longText}, {"maps", longText}, {"stat", shortText}, {"maps", shortText}};
    std::string buf;  // reused, as the snapshot does: a longer earlier content must not stay
    for (const Case& c : cases) {
        WriteText(dir.path() / c.name, c.text);
        ASSERT_TRUE(ReadWholeFile((dir.path() / c.name).string(), buf)) << c.name;
        EXPECT_EQ(buf, c.text) << c.name << " " << c.text.size();
    }
    EXPECT_FALSE(ReadWholeFile((dir.path() / "missing").string(), buf));
}

TEST(ProcfsRead, WhichFilesAreMadeWhole)
{
    const std::map<std::string, bool> cases = {
        {"stat", true},
        {"/proc/12/stat", true},
        {"/proc/stat", true},
        {"12/task/13/stat", true},
        {"status", true},
        {"statm", true},
        {"comm", true},
        {"cmdline", true},
        {"/proc/meminfo", true},
        {"maps", false},
        {"/proc/12/maps", false},
        {"net/tcp", false},
        {"net/unix", false},
        {"fdinfo/3", false},
        {"3", false},
        {"stat.old", false},
        {"mystat", false},
        {"", false},
    };
    for (const auto& [name, whole] : cases)
        EXPECT_EQ(IsWholeOnFirstRead(name), whole) << name;
}

// A fixture procfs whose processes have no readable exe link, so their paths come from the
// system folders.
class SystemFolderLookup : public ::testing::Test {
protected:
    void AddProcess(int pid, const std::string& comm)
    {
        const fs::path d = m_tmp.path() / "proc" / std::to_string(pid);
        WriteText(d / "stat", std::to_string(pid) + " (" + comm +
                                  ") S 1 1 1 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 " +
                                  std::to_string(1000 + pid) + " 0 0\n");
        WriteText(d / "cmdline", comm + std::string(1, '\0'));
    }
    void AddSystemFile(const std::string& dir, const std::string& name)
    {
        WriteText(m_tmp.path() / dir / name, "#!/bin/sh\n");
    }
    std::vector<std::string> Dirs() const
    {
        return {(m_tmp.path() / "usr/sbin").string(), (m_tmp.path() / "usr/bin").string(),
                (m_tmp.path() / "bin").string()};
    }
    std::map<ProcessId, std::string> Paths(CLinuxProcessEnum& e)
    {
        std::map<ProcessId, std::string> out;
        for (ProcessId id = e.First(); id != kNoProcess; id = e.Next())
            out[id] = e.GetPath();
        return out;
    }
    std::string Sys(const std::string& rel) const { return (m_tmp.path() / rel).string(); }

    TempDir m_tmp;
};

TEST_F(SystemFolderLookup, SameAnswersForEveryProcessOfAName)
{
    for (const char* d : {"usr/sbin", "usr/bin", "bin"})
        fs::create_directories(m_tmp.path() / d);
    AddSystemFile("usr/sbin", "both");
    AddSystemFile("bin", "both");
    AddSystemFile("bin", "late");
    AddSystemFile("usr/bin", "tool");
    fs::create_directories(m_tmp.path() / "bin/folder");
    struct Case {
        int pid;
        const char* comm;
        std::string path;
    } cases[] = {
        {10, "tool", Sys("usr/bin/tool")},
        {11, "tool", Sys("usr/bin/tool")},
        {12, "tool", Sys("usr/bin/tool")},
        {20, "both", Sys("usr/sbin/both")},
        {21, "both", Sys("usr/sbin/both")},
        {30, "late", Sys("bin/late")},
        {40, "nowhere", ""},
        {41, "nowhere", ""},
        {50, "folder", ""},  // a folder of that name is no executable
    };
    for (const Case& c : cases)
        AddProcess(c.pid, c.comm);
    CLinuxProcessEnum e((m_tmp.path() / "proc").string(), Dirs());
    for (int round = 0; round < 2; ++round) {
        const auto paths = Paths(e);
        ASSERT_EQ(paths.size(), std::size(cases));
        for (const Case& c : cases)
            EXPECT_EQ(paths.at(c.pid), c.path) << c.pid << " round " << round;
    }
}

TEST_F(SystemFolderLookup, EachSnapshotLooksAgain)
{
    for (const char* d : {"usr/sbin", "usr/bin", "bin"})
        fs::create_directories(m_tmp.path() / d);
    AddProcess(10, "tool");
    AddProcess(11, "tool");
    AddSystemFile("bin", "tool");
    CLinuxProcessEnum e((m_tmp.path() / "proc").string(), Dirs());
    EXPECT_EQ(Paths(e).at(11), Sys("bin/tool"));
    // Installed in an earlier folder between two snapshots: the next one finds it there.
    AddSystemFile("usr/bin", "tool");
    const auto after = Paths(e);
    EXPECT_EQ(after.at(10), Sys("usr/bin/tool"));
    EXPECT_EQ(after.at(11), Sys("usr/bin/tool"));
    // Removed: gone from the next snapshot's answers, and from a process read on its own.
    fs::remove(m_tmp.path() / "usr/bin/tool");
    fs::remove(m_tmp.path() / "bin/tool");
    LinuxProcessRecord rec;
    ASSERT_TRUE(e.ReadProcess(10, rec));
    EXPECT_EQ(rec.path, "");
    EXPECT_EQ(Paths(e).at(10), "");
}

// The stat files this process holds open, by the pid in their path ("/proc/PID/stat").
std::map<ProcessId, int> OpenStatFiles()
{
    std::map<ProcessId, int> out;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(entry.path(), ec).string();
        unsigned pid = 0;
        char tail[8] = {};
        if (!ec && std::sscanf(target.c_str(), "/proc/%u/%7s", &pid, tail) == 2 &&
            std::string(tail) == "stat")
            ++out[pid];
    }
    return out;
}

// The state letters of one walk, by pid.
std::map<ProcessId, char> States(CLinuxProcessEnum& e)
{
    std::map<ProcessId, char> out;
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next())
        out[id] = e.GetEntry().stateLetter;
    return out;
}

// A kept stat file gives the process's text as it is now, goes when its process has ended, and
// no more are kept than the budget, by the first snapshot or by one that keeps nothing for the
// next.
TEST(KeptStatFiles, ReadAfreshAndClosedWithTheirProcess)
{
    TestChild a;
    TestChild b;
    const auto pa = static_cast<ProcessId>(a.pid());
    const auto pb = static_cast<ProcessId>(b.pid());
    CLinuxProcessEnum e;
    // The first snapshot (start-up) keeps none; the next ones do.
    ASSERT_EQ(States(e).at(pa), 'S');
    EXPECT_EQ(OpenStatFiles().count(pa), 0u);
    ASSERT_EQ(States(e).at(pa), 'S');
    EXPECT_EQ(OpenStatFiles()[pa], 1);
    ASSERT_EQ(::kill(a.pid(), SIGSTOP), 0);
    char state = '?';
    for (int i = 0; i < 100 && state != 'T'; ++i) {
        std::this_thread::sleep_for(20ms);
        state = States(e).at(pa);
    }
    EXPECT_EQ(state, 'T');
    ASSERT_EQ(::kill(a.pid(), SIGKILL), 0);
    ASSERT_TRUE(a.Reap(5000));
    const auto after = States(e);
    EXPECT_EQ(after.count(pa), 0u);
    EXPECT_EQ(after.at(pb), 'S');
    EXPECT_EQ(OpenStatFiles().count(pa), 0u);
    EXPECT_EQ(OpenStatFiles()[pb], 1);

    e.SetKeptFileBudget(1);
    States(e);
    std::size_t kept = 0;
    for (const auto& [pid, count] : OpenStatFiles())
        kept += static_cast<std::size_t>(count);
    EXPECT_EQ(kept, 1u);
    e.SetKeepForNextSnapshot(false);
    States(e);
    EXPECT_TRUE(OpenStatFiles().empty());
}

// In a private PID namespace a process ends and a new one is given its pid: the snapshot after
// shows the newcomer (its own start time and name), read through a file of its own, not the
// kept one of the process that ended. Returns 0 when it does.
int PidReuseScenario()
{
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        return 20;
    const pid_t first = ::fork();
    if (first == 0) {
        ::prctl(PR_SET_NAME, "kes-first");
        for (;;)
            ::pause();
    }
    std::this_thread::sleep_for(50ms);
    CLinuxProcessEnum e;
    std::uint64_t firstStart = 0;
    // The second snapshot keeps the files (the first keeps none).
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next()) {
    }
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next())
        if (id == static_cast<ProcessId>(first))
            firstStart = e.GetStartTime();
    if (firstStart == 0 || OpenStatFiles()[static_cast<ProcessId>(first)] != 1)
        return 21;
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    // Start times are in clock ticks: let some pass so the two differ.
    std::this_thread::sleep_for(50ms);
    if (FILE* f = std::fopen("/proc/sys/kernel/ns_last_pid", "w")) {
        std::fprintf(f, "%d", first - 1);
        std::fclose(f);
    }
    int ready[2];
    if (::pipe(ready) != 0)
        return 22;
    const pid_t newcomer = ::fork();
    if (newcomer == 0) {
        ::prctl(PR_SET_NAME, "kes-newcomer");
        (void)!::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    char c;
    (void)!::read(ready[0], &c, 1);
    int result = newcomer == first ? 0 : 23;  // the pid was not handed out again
    bool seen = false;
    for (ProcessId id = e.First(); id != kNoProcess; id = e.Next()) {
        if (id != static_cast<ProcessId>(newcomer))
            continue;
        seen = true;
        std::string text;
        ReadWholeFile("/proc/" + std::to_string(newcomer) + "/stat", text);
        if (result == 0 &&
            (e.GetStartTime() == firstStart || text.find("(kes-newcomer)") == std::string::npos))
            result = 24;
        if (result == 0 && e.GetEntry().startTime != KeyOf(newcomer).startTime)
            result = 25;
    }
    if (result == 0 && !seen)
        result = 26;  // the newcomer was left out
    ::kill(newcomer, SIGKILL);
    ::waitpid(newcomer, nullptr, 0);
    return result;
}

TEST(KeptStatFiles, ANewProcessWithAnEndedOnesPidIsReadAsItself)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a private PID namespace needs root";
    const int result = RunInPrivatePidNamespace(PidReuseScenario);
    if (result == 77)
        GTEST_SKIP() << "no private PID namespace here";
    EXPECT_EQ(result, 0);
}

}  // namespace
