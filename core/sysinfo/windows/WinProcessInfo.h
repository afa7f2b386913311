// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// What the process list's further columns show, read from a process handle on Win32.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

// A FILETIME value (100 ns since 1601-01-01) as seconds since the Unix epoch; 0 for 0 or a
// time before the epoch.
std::int64_t EpochSecondsFromFileTime(std::uint64_t fileTime);

// The CPU time the process has used, kernel plus user, in 100 ns units; false when the times
// cannot be read.
bool ReadProcessCpuTime(HANDLE process, std::uint64_t& cpu100ns);

// The working set (what is resident) and the private commit charge (what the process has
// committed for itself: heap, stacks, private mappings) in bytes; false when unreadable.
bool ReadProcessMemory(HANDLE process, std::uint64_t& workingSet, std::uint64_t& privateBytes);

// The process's command line as the system keeps it (one string; Windows has no argument
// vector of its own) through NtQueryInformationProcess(ProcessCommandLineInformation), looked up
// in ntdll.dll; empty when the system lacks the query or refuses it.
std::string ReadProcessCommandLineText(HANDLE process);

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
