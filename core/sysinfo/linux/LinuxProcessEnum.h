// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process snapshot on procfs: each process's record, name and path rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sysinfo/linux/LinuxProcessControl.h"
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
};

// The process snapshot on procfs. First() walks the procfs root once and reads every process:
// its directory is opened once and stat, the exe link and (when needed) cmdline are read
// relative to it into one reused buffer. A process that vanishes while it is read is left out.
//
// Name: the file name of the exe link when it can be read; otherwise the file name of the first
// command-line argument when it agrees with the kernel's short name (which is cut to 15 bytes);
// otherwise the short name. Path: the exe link; when it cannot be read (another user's process
// without privileges), the first of the system folders holding a file of that name; kernel
// threads have none. An executable replaced or removed on disk since the process started keeps
// its name and path (the link's " (deleted)" is cut off); IsFileReplaced() says so. Usage count
// and module id are 0.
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
    bool ReadRecord(int procFd, const char* pidName, LinuxProcessRecord& out);
    std::string SystemDirectoryPath(const std::string& name);

    std::string m_procRoot;
    std::vector<std::string> m_systemDirs;
    CWindowServices& m_windows;
    CLinuxProcessControl m_control;
    std::vector<LinuxProcessRecord> m_snapshot;
    std::size_t m_cursor = 0;
    LinuxProcessRecord m_current;
    std::string m_buffer;
};
