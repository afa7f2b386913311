// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The module walk of one process or of all: its entry, its interface, the platform's walker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sysinfo/ProcessEnum.h"

// Given to First: the modules of every process.
inline constexpr ProcessId ALL_PROCESSES = kNoProcess;
// The end of a module walk, and "no module to show".
inline constexpr std::uint32_t kNoModule = 0xFFFFFFFFu;

// The module a walk is positioned on.
struct ModuleEntry {
    std::uint32_t moduleId = 0;
    ProcessId ownerProcessId = kNoProcess;
    std::string name;
    std::string path;
    std::uint64_t baseAddress = 0;
    std::uint64_t size = 0;  // bytes
    std::uint32_t globalUsage = 0;
    std::uint32_t localUsage = 0;
    std::uint64_t entryPoint = 0;
};

// The executable modules (program image and libraries) of one process or of all of them.
//
// Protocol: First(pid or ALL_PROCESSES); while the result is not kNoModule read the getters, then
// Next(). The getters describe the module of the last First/Next. A single-process walk may be
// left unfinished; the next First starts afresh. The enumerator is used by one thread (the GUI
// thread); a worker never touches it.
class CModuleEnum {
public:
    virtual ~CModuleEnum();

    // Whether the process has a module whose name matches the wildcard template (ignoring
    // case); the full paths are compared instead when the template holds a folder separator
    // after its first character. An empty template matches nothing.
    virtual bool MatchesModule(const std::string& pattern, ProcessId pid);
    // MatchesModule for each of the processes, in their order. A strategy may search several
    // processes at a time; this one asks them one after the other.
    virtual std::vector<bool> MatchesModuleInEach(const std::string& pattern,
                                                  const std::vector<ProcessId>& pids);
    virtual std::string GetPath() = 0;
    virtual std::string GetName() = 0;
    virtual std::uint64_t GetBaseAddress() = 0;
    virtual std::uint64_t GetSize() = 0;  // bytes
    virtual std::uint32_t GetLocalRefCount() = 0;
    virtual std::uint32_t GetGlobalRefCount() = 0;
    virtual ProcessId GetOwnerProcessId() = 0;
    virtual std::uint32_t Next() = 0;
    virtual std::uint32_t First(ProcessId pid) = 0;
    virtual bool HasEntryPoint() = 0;
    virtual std::uint64_t GetEntryPoint() = 0;
    // Whether the module's file no longer has its path: it was replaced or removed on disk since
    // it was loaded. Name and path stay the file's own.
    virtual bool IsFileReplaced() { return false; }
    // A path that reaches the module's very file, for measuring it: GetPath(), or for a
    // replaced file one the system offers to the file still loaded. Safe to use from any thread
    // once read; empty when there is none.
    virtual std::string GetMappedFilePath() { return GetPath(); }
    // The size in bytes of the file at GetMappedFilePath() when the enumerator has already
    // measured that very file (reading its headers); empty when the caller is to measure it.
    virtual std::optional<std::uint64_t> GetMappedFileSize() { return std::nullopt; }
};

// Whether MatchesModule compares a template with paths: it holds "\" or "/" after its first
// character.
bool TemplateNamesPath(const std::string& pattern);

// The one module enumerator of the program, created on first use.
CModuleEnum& GetModuleEnum();
