// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the /proc/PID/status parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sysinfo/linux/ProcfsParse.h"

// Parses the input once and ignores the outcome, so only a crash, hang or sanitizer report fails a
// run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ProcStatus st;
    ParseProcStatus(std::string_view(reinterpret_cast<const char*>(data), size), st);
    return 0;
}
