// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The whole system's CPU use since the previous sample and its memory in use.
#pragma once

#include <cstdint>
#include <string>

struct SystemLoad {
    double cpuPercent = -1;  // busy share of all cores since the previous sample; < 0: none yet
    bool haveMemory = false;
    std::uint64_t memoryUsedBytes = 0;  // total less what is available to new programs
    std::uint64_t memoryTotalBytes = 0;
};

// A system's CPU time split into busy and total time (any one unit) since some start.
struct CpuTimeSplit {
    std::uint64_t busy = 0;
    std::uint64_t total = 0;
};

// The split of a reading of Windows' system times (GetSystemTimes, summed over all processors):
// the kernel time includes the idle time, so total = kernel + user and busy = total - idle.
CpuTimeSplit SplitKernelUserIdle(std::uint64_t idle, std::uint64_t kernel, std::uint64_t user);

// The busy share in percent (0-100) of the time from one reading to the next; -1 when it cannot
// be told (no time passed, or a counter went back).
double CpuPercentBetween(const CpuTimeSplit& before, const CpuTimeSplit& after);

// Samples the system's load: each Sample() gives the CPU share since the previous one (none on
// the first) and the memory in use now. On Linux from the procfs root's stat ("cpu" line) and
// meminfo (MemTotal - MemAvailable); where the platform has no backend, nothing.
class CSystemLoadSampler {
public:
    explicit CSystemLoadSampler(std::string procRoot = "/proc");
    // "struct": windows.h's service load types have an enumerator SystemLoad, which hides the
    // plain name wherever both are seen.
    struct SystemLoad Sample();

private:
    std::string m_procRoot;
    bool m_haveLast = false;
    std::uint64_t m_lastBusy = 0;
    std::uint64_t m_lastTotal = 0;
};
