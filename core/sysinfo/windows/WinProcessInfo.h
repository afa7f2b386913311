// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// What the process list's further columns show, read from a process handle on Win32.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "sysinfo/ProcessEnum.h"

// A FILETIME value (100 ns since 1601-01-01) as seconds since the Unix epoch; 0 for 0 or a
// time before the epoch.
std::int64_t EpochSecondsFromFileTime(std::uint64_t fileTime);

// The CPU time the process has used, kernel plus user, in 100 ns units; false when the times
// cannot be read. (Wine 8 gives the caller's own times for every other process here.)
bool ReadProcessCpuTime(HANDLE process, std::uint64_t& cpu100ns);

// One process of the system's process table.
struct SystemProcessRecord {
    std::uint64_t createTime = 0;  // FILETIME value, as the process key's start time
    std::uint64_t cpu100ns = 0;    // kernel plus user time
    bool allThreadsSuspended = false;
};
// The system's process table by process id, all at once (NtQuerySystemInformation's
// SystemProcessInformation, looked up in ntdll.dll): the times of every process without opening
// any, and whether each of its threads waits suspended. False when the system lacks the query.
bool ReadSystemProcessTable(std::unordered_map<ProcessId, SystemProcessRecord>& out);

// The working set (what is resident) and the commit charge (the private memory the process
// has committed: heap, stacks, private mappings; PagefileUsage, which Wine fills and
// PrivateUsage not) in bytes; false when unreadable.
bool ReadProcessMemoryCounters(HANDLE process, std::uint64_t& workingSet,
                               std::uint64_t& commitBytes);

// The command line of the process the handle (limited query right) holds, as the system keeps
// it (one string; Windows has no argument vector of its own): NtQueryInformationProcess's
// ProcessCommandLineInformation, looked up in ntdll.dll; where the system lacks that query, the
// process's own parameter block read through a second handle by pid (the first one keeps the id
// from naming another process meanwhile). Empty when neither can be read.
std::string ReadProcessCommandLineText(ProcessId pid, HANDLE process);

// The user names of token owners, looked up once per security identifier (LookupAccountSidW
// may ask a domain controller).
class CAccountNames {
public:
    // The name of the account the process runs as: the user name alone, without its domain
    // (the "User" column of the Linux list shows the login name too); empty when the token
    // cannot be opened or the account has no name.
    std::string ProcessUser(HANDLE process);

private:
    std::map<std::string, std::string> m_names;  // by the identifier's bytes
};
