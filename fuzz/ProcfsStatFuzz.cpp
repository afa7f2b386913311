// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the /proc/PID/stat parser, the priority mapping of what it reads, and the cmdline split
// and join.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sysinfo/linux/LinuxPriority.h"
#include "sysinfo/linux/ProcfsParse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ProcStat st;
    if (ParseProcStat(text, st)) {
        const std::uint32_t cls = PriorityClassFromSched({st.policy, st.rtPriority, st.nice});
        ThreadBasePriority(cls, {st.policy, st.rtPriority, st.nice});
    }
    FirstCmdlineArgument(text);
    JoinCmdlineArguments(text);
    return 0;
}
