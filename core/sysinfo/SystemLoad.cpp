// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The system's CPU share between two readings of its cumulative busy and idle times.
#include "sysinfo/SystemLoad.h"

CpuTimeSplit SplitKernelUserIdle(std::uint64_t idle, std::uint64_t kernel, std::uint64_t user)
{
    CpuTimeSplit split;
    split.total = kernel + user;
    // A reading taken while the counters move may see more idle than kernel time.
    split.busy = split.total >= idle ? split.total - idle : 0;
    return split;
}

double CpuPercentBetween(const CpuTimeSplit& before, const CpuTimeSplit& after)
{
    if (after.total <= before.total || after.busy < before.busy)
        return -1;
    const std::uint64_t busy = after.busy - before.busy;
    const std::uint64_t total = after.total - before.total;
    // Busy time grows no faster than the total: a larger step means the idle counter went back.
    if (busy > total)
        return -1;
    return static_cast<double>(busy) * 100.0 / static_cast<double>(total);
}
