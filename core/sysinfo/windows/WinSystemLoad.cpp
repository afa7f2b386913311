// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The system's load on Win32: GetSystemTimes for the CPU, GlobalMemoryStatusEx for the memory.
#include "sysinfo/SystemLoad.h"

#include <windows.h>

#include "sysinfo/windows/WinHandles.h"

// windows.h's service load types have an enumerator SystemLoad, which hides the type's plain
// name: this file says "struct SystemLoad".

CSystemLoadSampler::CSystemLoadSampler(std::string procRoot) : m_procRoot(std::move(procRoot)) {}

struct SystemLoad CSystemLoadSampler::Sample()
{
    struct SystemLoad load;
    FILETIME idle{}, kernel{}, user{};
    if (::GetSystemTimes(&idle, &kernel, &user)) {
        // The kernel time of all processors includes their idle time.
        const std::uint64_t total = FileTimeValue(kernel) + FileTimeValue(user);
        const std::uint64_t idleTime = FileTimeValue(idle);
        const std::uint64_t busy = total >= idleTime ? total - idleTime : 0;
        if (m_haveLast && total > m_lastTotal && busy >= m_lastBusy)
            load.cpuPercent = static_cast<double>(busy - m_lastBusy) * 100.0 /
                              static_cast<double>(total - m_lastTotal);
        m_haveLast = true;
        m_lastBusy = busy;
        m_lastTotal = total;
    }
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (::GlobalMemoryStatusEx(&memory) && memory.ullTotalPhys >= memory.ullAvailPhys) {
        load.haveMemory = true;
        load.memoryTotalBytes = memory.ullTotalPhys;
        load.memoryUsedBytes = memory.ullTotalPhys - memory.ullAvailPhys;
    }
    return load;
}
