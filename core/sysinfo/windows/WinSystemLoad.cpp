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
        const CpuTimeSplit now =
            SplitKernelUserIdle(FileTimeValue(idle), FileTimeValue(kernel), FileTimeValue(user));
        if (m_haveLast)
            load.cpuPercent = CpuPercentBetween({m_lastBusy, m_lastTotal}, now);
        m_haveLast = true;
        m_lastBusy = now.busy;
        m_lastTotal = now.total;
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
