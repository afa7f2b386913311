// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Process and thread handles checked against their keys before anything acts through them.
#include "sysinfo/windows/WinHandles.h"

#include <cerrno>

#include "util/windows/WinText.h"

// Makes and checks the identity of processes and threads. An id alone can be reused after its
// owner ends, so a key also carries the creation time, which the two Read functions obtain by id.
// The two Checked functions open the id again, then compare the creation time read through that
// same handle, so no reuse can slip in between test and use. Failures come back as 0 or an empty
// handle, with errno set by the Checked functions.
std::uint64_t FileTimeValue(const FILETIME& time)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // high 1 and low 5 give 4294967301.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::uint64_t ProcessCreationTime(HANDLE process)
{
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &creation, &exit, &kernel, &user))
        return 0;
    return FileTimeValue(creation);
}

std::uint64_t ThreadCreationTime(HANDLE thread)
{
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!::GetThreadTimes(thread, &creation, &exit, &kernel, &user))
        return 0;
    return FileTimeValue(creation);
}

std::uint64_t ReadProcessStartTime(ProcessId pid)
{
    const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    return process ? ProcessCreationTime(process.Get()) : 0;
}

std::uint64_t ReadThreadStartTime(ThreadId tid)
{
    const UniqueHandle thread(::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, tid));
    return thread ? ThreadCreationTime(thread.Get()) : 0;
}

UniqueHandle OpenProcessChecked(const ProcessKey& key, DWORD access)
{
    if (key.pid == kNoProcess) {
        errno = ESRCH;
        return {};
    }
    // The limited query right serves the creation time and SYNCHRONIZE the wait below, so even an
    // access of 0 yields a handle that can be checked.
    UniqueHandle process(
        ::OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, key.pid));
    if (!process) {
        FailWithLastError();
        return {};
    }
    // An ended process's object lives on while anyone holds a handle to it; it is gone all the
    // same.
    if (ProcessCreationTime(process.Get()) != key.startTime ||
        ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) {
        errno = ESRCH;
        return {};
    }
    return process;
}

UniqueHandle OpenThreadChecked(const ThreadKey& key, DWORD access)
{
    if (key.tid == kNoThread) {
        errno = ESRCH;
        return {};
    }
    UniqueHandle thread(
        ::OpenThread(access | THREAD_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, key.tid));
    if (!thread) {
        FailWithLastError();
        return {};
    }
    // The owning process is compared too, as the key names both. The wait has a zero time-out, so
    // it only polls: a signalled thread object means the thread has ended.
    if (ThreadCreationTime(thread.Get()) != key.startTime ||
        ::GetProcessIdOfThread(thread.Get()) != key.pid ||
        ::WaitForSingleObject(thread.Get(), 0) == WAIT_OBJECT_0) {
        errno = ESRCH;
        return {};
    }
    return thread;
}
