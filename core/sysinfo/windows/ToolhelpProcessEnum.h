// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process snapshot on Windows: the Toolhelp walk and its name and path rules.
#pragma once

#include <windows.h>

#include <tlhelp32.h>

#include <string>

#include "sysinfo/ProcessEnum.h"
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
// also carries the process's creation time (GetProcessTimes), its identity for every act.
class CToolhelpProcessEnum final : public CProcessEnum {
public:
    explicit CToolhelpProcessEnum(CWindowServices& windows);

    std::uint32_t QueryPriorityClass() override;
    bool HasNoTopLevelWindow() override { return !HasTopLevelWindow(m_entry.processId); }
    ProcessId GetProcessId() override { return m_entry.processId; }
    std::int32_t GetBasePriority() override { return m_entry.basePriority; }
    std::int32_t GetUsageCount() override { return m_entry.usageCount; }
    bool EndProcess(const ProcessKey& process, bool polite, std::int32_t waitSeconds) override;
    ProcessId Next() override;
    ProcessId First() override;
    ProcessId GetParentProcessId() override { return m_entry.parentProcessId; }
    std::uint32_t GetModuleId() override { return m_entry.moduleId; }
    std::string GetName() override { return ProcessDisplayName(m_entry.name); }
    std::string GetPath() override;
    std::int32_t GetThreadCount() override { return m_entry.threadCount; }
    bool HasTopLevelWindow(ProcessId pid) override;
    std::uint64_t GetStartTime() override { return m_entry.startTime; }
    CWindowServices& Windows() override { return m_windows; }

private:
    void CopyEntry(const PROCESSENTRY32W& e);

    CWindowServices& m_windows;
    UniqueHandle m_snapshot;
    ProcessEntry m_entry;
};
