// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The module walks on Windows: the process-status library (NT family) and Toolhelp (95 family).
#pragma once

#include <windows.h>

#include <tlhelp32.h>

#include <set>
#include <string>

#include "sysinfo/ModuleEnum.h"
#include "util/windows/UniqueHandle.h"

// The process-status strategy: EnumProcessModules, GetModuleFileNameExW and GetModuleInformation
// of psapi.dll, loaded for the object's life and looked up at each use. One process at a time;
// First(ALL_PROCESSES) is an empty walk. The walk returns 1 for every module (no module ids),
// the executable first. Usage counts read 0; entry points are known.
class CPsapiModuleEnum final : public CModuleEnum {
public:
    static constexpr std::size_t kMaxModules = 1024;

    CPsapiModuleEnum();
    ~CPsapiModuleEnum() override;

    std::string GetPath() override;
    std::string GetName() override;
    std::uint64_t GetBaseAddress() override;
    std::uint64_t GetSize() override;
    std::uint32_t GetLocalRefCount() override { return 0; }
    std::uint32_t GetGlobalRefCount() override { return 0; }
    ProcessId GetOwnerProcessId() override { return m_pid; }
    std::uint32_t Next() override;
    std::uint32_t First(ProcessId pid) override;
    bool HasEntryPoint() override { return true; }
    std::uint64_t GetEntryPoint() override;

private:
    struct Info {
        std::uint64_t base = 0, size = 0, entry = 0;
    };
    Info ReadInfo();
    void Close();

    HMODULE m_psapi = nullptr;
    UniqueHandle m_process;
    HMODULE m_modules[kMaxModules] = {};
    std::size_t m_count = 0;
    std::size_t m_index = 0;
    std::string m_path;  // of the current module; empty: not read yet
    ProcessId m_pid = kNoProcess;
};

// The Toolhelp strategy: module snapshots (Module32FirstW/NextW), one process or every process
// (each module id once, attributed to the first process that has it). No entry points.
class CToolhelpModuleEnum final : public CModuleEnum {
public:
    std::string GetPath() override { return m_entry.path; }
    std::string GetName() override { return m_entry.name; }
    std::uint64_t GetBaseAddress() override { return m_entry.baseAddress; }
    std::uint64_t GetSize() override { return m_entry.size; }
    std::uint32_t GetLocalRefCount() override { return m_entry.localUsage; }
    std::uint32_t GetGlobalRefCount() override { return m_entry.globalUsage; }
    ProcessId GetOwnerProcessId() override { return m_entry.ownerProcessId; }
    std::uint32_t Next() override;
    std::uint32_t First(ProcessId pid) override;
    bool HasEntryPoint() override { return false; }
    std::uint64_t GetEntryPoint() override { return 0; }

private:
    std::uint32_t StartProcess(ProcessId pid);
    std::uint32_t NextProcess();
    std::uint32_t Accept(const MODULEENTRY32W& e);

    UniqueHandle m_processes;  // open during an all-process walk
    UniqueHandle m_modules;
    std::set<std::uint32_t> m_seen;
    ProcessId m_owner = kNoProcess;
    ModuleEntry m_entry;
};
