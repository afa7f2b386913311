// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process snapshot on Windows: the Toolhelp walk and its name and path rules.
#pragma once

#include <windows.h>

#include <tlhelp32.h>

#include <string>
#include <unordered_map>

#include "sysinfo/ProcessEnum.h"
#include "sysinfo/windows/WinProcessInfo.h"
#include "util/windows/UniqueHandle.h"

// Name and path of a snapshot entry. The snapshot gives a bare file name on the NT family and
// a full path on the Windows 95 family; a name that begins with a backslash counts as bare.
bool StoredNameIsPath(const std::string& stored);
// The display name: the file name of a full path, else the stored name unchanged.
std::string ProcessDisplayName(const std::string& stored);
// The full path from the first module's path (the executable): its folder followed by the
// stored name; empty when the module path is empty.
std::string PathFromFirstModule(const std::string& stored, const std::string& firstModulePath);
// The path of a process whose modules cannot be read: the system folder (with or without its
// trailing backslash) followed by the stored name, when that file exists; else empty.
std::string SystemDirectoryCandidate(const std::string& systemDirectory, const std::string& stored);

// The Toolhelp process snapshot (CreateToolhelp32Snapshot, Process32FirstW/NextW). Each entry
// also carries the process's creation time (GetProcessTimes), its identity for every act, and
// what the further columns show, read through one handle with the limited query right: the
// user of its token, the working set as Memory, the commit charge as Virtual, the start, the
// command line. A process that cannot be opened keeps them blank. The CPU share and the state
// come from the system's process table, read once per snapshot: kernel + user time against the
// previous snapshot of this enumerator taken by First(), keyed by process identity, over the
// performance counter's time between the two (none for a process new since then); Stopped
// when every thread waits suspended, else Running. Without that table, the times of each
// process's handle serve and the state is Running.
class CToolhelpProcessEnum final : public CProcessEnum {
public:
    explicit CToolhelpProcessEnum(CWindowServices& windows);

    std::uint32_t QueryPriorityClass() override;
    bool HasNoTopLevelWindow() override { return !HasTopLevelWindow(m_entry.processId); }
    ProcessId GetProcessId() override { return m_entry.processId; }
    std::int32_t GetBasePriority() override { return m_entry.basePriority; }
    std::int32_t GetUsageCount() override { return m_entry.usageCount; }
    bool EndProcess(const ProcessKey& process, bool polite, std::int32_t waitSeconds) override;
    // KILL terminates, TERM sends the close request to the windows (as the polite kill without
    // a wait), STOP and CONT suspend and resume every thread; HUP, INT, QUIT, USR1 and USR2
    // have no Windows meaning and fail with ENOTSUP.
    bool SendSignal(const ProcessKey& process, int signal) override;
    // The close request to the windows, then TerminateProcess when the process has not ended
    // within killAfterSeconds.
    bool AskToExit(const ProcessKey& process, std::int32_t killAfterSeconds,
                   std::int32_t waitSeconds) override;
    ProcessId Next() override;
    ProcessId First() override;
    ProcessId GetParentProcessId() override { return m_entry.parentProcessId; }
    std::uint32_t GetModuleId() override { return m_entry.moduleId; }
    std::string GetName() override { return ProcessDisplayName(m_entry.name); }
    std::string GetPath() override;
    std::int32_t GetThreadCount() override { return m_entry.threadCount; }
    bool HasTopLevelWindow(ProcessId pid) override;
    std::uint64_t GetStartTime() override { return m_entry.startTime; }
    const ProcessEntry& GetEntry() override { return m_entry; }
    void SetReadCommandLines(bool on) override { m_readCommandLines = on; }
    void SetReadUsers(bool on) override { m_readUsers = on; }
    std::int64_t GetSnapshotTime() override { return m_snapshotTime; }
    CWindowServices& Windows() override { return m_windows; }

private:
    void CopyEntry(const PROCESSENTRY32W& e);
    void StartCpuSample();

    struct KeyHash {
        std::size_t operator()(const ProcessKey& k) const noexcept
        {
            return std::hash<std::uint64_t>()((std::uint64_t{k.pid} << 40) ^ k.startTime);
        }
    };
    using CpuTimes = std::unordered_map<ProcessKey, std::uint64_t, KeyHash>;

    CWindowServices& m_windows;
    UniqueHandle m_snapshot;
    ProcessEntry m_entry;
    CAccountNames m_accounts;
    bool m_readCommandLines = true;
    bool m_readUsers = true;
    std::int64_t m_snapshotTime = 0;
    // CPU time (100 ns) by process, of the previous walk and of this one.
    CpuTimes m_lastCpu;
    CpuTimes m_thisCpu;
    double m_lastSampleAt = -1;  // seconds on the performance counter
    double m_elapsed = 0;        // seconds between the previous walk and this one
    std::unordered_map<ProcessId, SystemProcessRecord> m_table;  // taken with the snapshot
    bool m_haveTable = false;
};
