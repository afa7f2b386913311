// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The system's load from /proc/stat and /proc/meminfo.
#include "sysinfo/SystemLoad.h"

#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"

CSystemLoadSampler::CSystemLoadSampler(std::string procRoot) : m_procRoot(std::move(procRoot)) {}

SystemLoad CSystemLoadSampler::Sample()
{
    SystemLoad load;
    std::string text;
    CpuTimes cpu;
    if (ReadWholeFile(m_procRoot + "/stat", text) && ParseCpuTimes(text, cpu)) {
        // Counters that went backwards (a CPU taken offline drops its share of the sums) start
        // a new base instead of giving a share.
        if (m_haveLast && cpu.total > m_lastTotal && cpu.busy >= m_lastBusy) {
            const double share = static_cast<double>(cpu.busy - m_lastBusy) * 100.0 /
                                 static_cast<double>(cpu.total - m_lastTotal);
            load.cpuPercent = share > 100.0 ? 100.0 : share;
        }
        m_haveLast = true;
        m_lastBusy = cpu.busy;
        m_lastTotal = cpu.total;
    }
    MemInfo mem;
    if (ReadWholeFile(m_procRoot + "/meminfo", text) && ParseMemInfo(text, mem)) {
        load.haveMemory = true;
        load.memoryTotalBytes = mem.totalBytes;
        load.memoryUsedBytes = mem.totalBytes - mem.availableBytes;
    }
    return load;
}
