// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process snapshot on procfs: each process's record, name and path rules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sysinfo/linux/LinuxProcessControl.h"
#include "util/posix/UniqueFd.h"
#include "sysinfo/ProcessEnum.h"

class CWindowServices;

// One process as the snapshot read it.
struct LinuxProcessRecord {
    ProcessEntry entry;
    std::string path;                 // empty for kernel threads and unknown executables
    bool fileReplaced = false;        // the exe link ends in " (deleted)"
    std::uint32_t priorityClass = 0;  // from the main thread, see LinuxPriority.h
    bool kernelThread = false;
    char state = '?';
    std::uint64_t cpuTicks = 0;  // utime + stime, clock ticks
};

// The process snapshot on procfs. First() walks the procfs root once and reads every process:
// stat, the exe link and (when needed) cmdline, each opened as "PID/NAME" relative to one
// descriptor of the procfs root and read into one reused buffer. A process that vanishes while
// it is read is left out.
//
// Name: the file name of the exe link when it can be read; otherwise the file name of the first
// command-line argument when it agrees with the kernel's short name (which is cut to 15 bytes);
// otherwise the short name. Path: the exe link; when it cannot be read (another user's process
// without privileges), the first of the system folders holding a file of that name (looked up
// once per name and snapshot); kernel threads have none. An executable replaced or removed on
// disk since the process started keeps its name and path (the link's " (deleted)" is cut off);
// IsFileReplaced() says so. Usage count and module id are 0.
//
// The further fields: the user is the owner of the process's directory (unless turned off, when
// it stays unknown), named from the passwd database once per user id and snapshot; memory from
// stat (fields 23 and 24); the command line from cmdline (unless turned off, when cmdline is
// read only for a name the exe link does not give); the start from field 22 and the boot time
// of the root's stat file (read once); the CPU share from utime + stime against the previous
// snapshot of this enumerator taken by First(), keyed by process identity, over the monotonic
// time between the two. A process new since then has none, and so has every process after a
// snapshot taken with SetKeepForNextSnapshot(false), which keeps neither times nor texts.
class CLinuxProcessEnum final : public CProcessEnum {
public:
    static std::vector<std::string> DefaultSystemDirs();

    explicit CLinuxProcessEnum(std::string procRoot = "/proc",
                               std::vector<std::string> systemDirs = DefaultSystemDirs());
    CLinuxProcessEnum(std::string procRoot, std::vector<std::string> systemDirs,
                      CWindowServices& windows);

    std::uint32_t QueryPriorityClass() override { return m_current.priorityClass; }
    bool HasNoTopLevelWindow() override { return !HasTopLevelWindow(m_current.entry.processId); }
    ProcessId GetProcessId() override { return m_current.entry.processId; }
    std::int32_t GetBasePriority() override { return m_current.entry.basePriority; }
    std::int32_t GetUsageCount() override { return m_current.entry.usageCount; }
    bool EndProcess(const ProcessKey& process, bool polite, std::int32_t waitSeconds) override;
    bool SendSignal(const ProcessKey& process, int signal) override
    {
        return m_control.SendProcessSignal(process, signal);
    }
    bool AskToExit(const ProcessKey& process, std::int32_t killAfterSeconds,
                   std::int32_t waitSeconds) override
    {
        return m_control.AskProcessToExit(process, killAfterSeconds, waitSeconds);
    }
    ProcessId Next() override;
    ProcessId First() override;
    ProcessId GetParentProcessId() override { return m_current.entry.parentProcessId; }
    std::uint32_t GetModuleId() override { return m_current.entry.moduleId; }
    std::string GetName() override { return m_current.entry.name; }
    std::string GetPath() override { return m_current.path; }
    bool IsFileReplaced() override { return m_current.fileReplaced; }
    std::int32_t GetThreadCount() override { return m_current.entry.threadCount; }
    bool HasTopLevelWindow(ProcessId pid) override;
    bool CanRequestClose(ProcessId pid) override;
    std::uint64_t GetStartTime() override { return m_current.entry.startTime; }
    const ProcessEntry& GetEntry() override { return m_current.entry; }
    std::int64_t GetSnapshotTime() override { return m_snapshotTime; }
    void SetReadCommandLines(bool on) override { m_readCommandLines = on; }
    void SetReadUsers(bool on) override { m_readUsers = on; }
    void SetKeepForNextSnapshot(bool on) override
    {
        m_keepForNext = on;
        if (!on)
            m_statFiles.clear();
    }
    // How many stat files a snapshot may keep open for the next one (tests; the default comes
    // from the descriptor limit).
    void SetKeptFileBudget(std::size_t files) { m_keptFileBudget = files; }
    // The clock the CPU shares are measured with, seconds (monotonic by default).
    void SetClock(std::function<double()> clock) { m_clock = std::move(clock); }
    CWindowServices& Windows() override { return m_windows; }
    // The numeric entries of the procfs root. Safe to call from any thread.
    std::vector<ProcessId> ListProcessIds() override;
    // From the entry's status alone: a process's Tgid is its own id, a thread's is not.
    bool IsProcessId(ProcessId pid) override;

    const LinuxProcessRecord& Current() const { return m_current; }
    // Reads one process outside the walk; false when there is no such process.
    bool ReadProcess(ProcessId pid, LinuxProcessRecord& out);
    CLinuxProcessControl& Control() { return m_control; }

private:
    // "PID/NAME" of one process's files, relative to the procfs root, built in place.
    class ProcFilePath {
    public:
        // False for a name too long to be a pid.
        bool SetProcess(const char* pidName)
        {
            const std::size_t n = std::char_traits<char>::length(pidName);
            if (n == 0 || n > kMaxPidName)
                return false;
            std::char_traits<char>::copy(m_text, pidName, n);
            m_text[n] = '\0';
            m_prefix = n + 1;
            return true;
        }
        // The process's folder itself.
        const char* Folder()
        {
            m_text[m_prefix - 1] = '\0';
            return m_text;
        }
        // name: one of the short names of the process's files.
        const char* Of(const char* name)
        {
            m_text[m_prefix - 1] = '/';
            const std::size_t n = std::char_traits<char>::length(name);
            const std::size_t room = sizeof m_text - m_prefix - 1;
            const std::size_t used = n < room ? n : room;
            std::char_traits<char>::copy(m_text + m_prefix, name, used);
            m_text[m_prefix + used] = '\0';
            return m_text;
        }

    private:
        static constexpr std::size_t kMaxPidName = 20;
        char m_text[kMaxPidName + 1 + 16] = {};
        std::size_t m_prefix = 1;
    };

    // useCache: a command line read by an earlier snapshot may stand (the walk's rule).
    bool ReadRecord(int procFd, const char* pidName, LinuxProcessRecord& out, bool useCache);
    // The process's raw cmdline into m_buffer (false when it cannot be read), or the one an
    // earlier snapshot read.
    bool ReadCommandLine(int procFd, ProcFilePath& path, const ProcessKey& key,
                         const std::string& comm, char state, bool useCache);
    // The exe link's target into exe (false with errno when it cannot be read), or the one an
    // earlier snapshot read.
    bool ReadExeLink(int procFd, ProcFilePath& path, const ProcessKey& key, const std::string& comm,
                     char state, bool useCache, std::string& exe);
    std::string SystemDirectoryPath(const std::string& name);
    const std::string& UserName(std::uint32_t uid);
    void SetCpuShares();

    struct KeyHash {
        std::size_t operator()(const ProcessKey& k) const noexcept
        {
            return std::hash<std::uint64_t>()((std::uint64_t{k.pid} << 40) ^ k.startTime);
        }
    };

    // A process's exe link and command line change only on exec, which also renews the
    // kernel's short name, when its file is replaced or removed on disk (the link's
    // " (deleted)"), or when it rewrites its own arguments (a title): a process keeps the ones
    // an earlier snapshot read while its identity and short name stay and it is not a zombie,
    // and each snapshot reads again those of the processes whose turn it is (pid + snapshot
    // number divisible by kRereadRounds), so such a change shows within that many snapshots.
    // Only the processes of the last snapshot are kept.
    struct CachedText {
        std::string comm;
        std::string raw;
        bool read = false;
    };
    static constexpr unsigned kRereadRounds = 5;
    // The stat files of the last snapshot's processes, kept open: a read at offset 0 makes the
    // text afresh and costs a third of an open, a read and a close. A kept file stays bound to
    // the process it was opened for: once that process has ended its reads fail (ESRCH), even
    // when a new process has its pid, and the new one's file is opened by name. At most
    // m_keptFileBudget are kept, half of what the descriptor limit leaves (the limit is not
    // raised: programs started from here inherit it); only snapshots that keep their texts for
    // the next keep these, only on procfs, and not the first (start-up).
    std::unordered_map<ProcessId, UniqueFd> m_statFiles;
    std::unordered_map<ProcessId, UniqueFd> m_nextStatFiles;
    std::size_t m_keptFileBudget = 0;
    int m_procfsRoot = -1;         // whether the root is procfs: -1 not looked at yet
    int m_reservedTop = -1;        // the highest descriptor number the table was grown to hold
    bool m_keepStatFiles = false;  // of the walk under way
    // The process's stat into m_buffer, through the kept file when there is one; keep: the file
    // is kept for the next snapshot.
    bool ReadStat(int procFd, ProcFilePath& path, const char* pidName, bool keep);
    bool InTurn(ProcessId pid) const { return (pid + m_snapshotNumber) % kRereadRounds == 0; }
    std::unordered_map<ProcessKey, CachedText, KeyHash> m_commandLines;
    std::unordered_map<ProcessKey, CachedText, KeyHash> m_nextCommandLines;
    std::unordered_map<ProcessKey, CachedText, KeyHash> m_exeLinks;
    std::unordered_map<ProcessKey, CachedText, KeyHash> m_nextExeLinks;
    unsigned m_snapshotNumber = 0;

    std::string m_procRoot;
    std::vector<std::string> m_systemDirs;
    CWindowServices& m_windows;
    CLinuxProcessControl m_control;
    std::vector<LinuxProcessRecord> m_snapshot;
    std::size_t m_cursor = 0;
    LinuxProcessRecord m_current;
    std::string m_buffer;
    std::unordered_map<std::uint32_t, std::string> m_userNames;  // of the current snapshot
    // The path in the system folders of an executable's name, "" for none; of the current
    // snapshot.
    std::unordered_map<std::string, std::string> m_systemPaths;
    std::unordered_map<ProcessKey, std::uint64_t, KeyHash> m_lastTicks;
    double m_lastSampleAt = -1;
    std::function<double()> m_clock;
    std::int64_t m_bootTime = -1;  // seconds since the epoch; -1 not read yet, 0 unknown
    std::int64_t m_snapshotTime = 0;
    std::uint64_t m_ticksPerSecond = 100;
    std::uint64_t m_pageSize = 4096;
    bool m_readCommandLines = true;
    bool m_readUsers = true;
    bool m_keepForNext = true;
};
