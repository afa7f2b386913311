// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Opening processes and threads by their keys, and the Win32 times that make those keys.
#pragma once

#include <windows.h>

#include <cstdint>

#include "sysinfo/ProcessEnum.h"
#include "sysinfo/ThreadEnum.h"
#include "util/windows/UniqueHandle.h"

// A FILETIME as one number: 100 ns intervals since 1601-01-01.
std::uint64_t FileTimeValue(const FILETIME& time);

// The creation time of a process or thread handle opened with (limited) query rights; 0 when it
// cannot be read.
std::uint64_t ProcessCreationTime(HANDLE process);
std::uint64_t ThreadCreationTime(HANDLE thread);

// The creation time of a process or thread by id, for the keys of a snapshot's entries; 0 when
// it cannot be opened.
std::uint64_t ReadProcessStartTime(ProcessId pid);
std::uint64_t ReadThreadStartTime(ThreadId tid);

// Opens the process of a key with the given rights (and the limited query right the check
// needs) and checks on the handle that it is that very process: same creation time, not yet
// ended. A handle keeps the process's id from being handed out again, so whatever is done by
// the id while the handle is open reaches that process. On failure an empty handle and errno:
// ESRCH (gone, replaced, or ended), EACCES (not allowed).
UniqueHandle OpenProcessChecked(const ProcessKey& key, DWORD access);
// The same for a thread: same creation time, and a thread of the key's process.
UniqueHandle OpenThreadChecked(const ThreadKey& key, DWORD access);
