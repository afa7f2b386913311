// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the parsers of /proc/stat (boot time, cpu line) and /proc/meminfo.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sysinfo/linux/ProcfsParse.h"

// Gives the same bytes to three parsers in turn and aborts if a parse that succeeds breaks its
// values' bounds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int64_t boot = 0;
    if (ParseBootTime(text, boot) && boot < 0)
        std::abort();
    CpuTimes cpu;
    // Equal values pass: a CPU that was never idle has busy equal to total.
    if (ParseCpuTimes(text, cpu) && cpu.busy > cpu.total)
        std::abort();
    MemInfo mem;
    if (ParseMemInfo(text, mem) && mem.availableBytes > mem.totalBytes)
        std::abort();
    return 0;
}
