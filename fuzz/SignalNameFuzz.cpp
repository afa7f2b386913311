// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the parser of a signal's name or number and the join of a raw command line.
#include "sysinfo/ProcessCommandLine.h"
#include "sysinfo/ProcessSignals.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Whatever the text, the result is an offered signal or nothing, and its name and number
    // read back as the same signal.
    if (const auto signal = ParseSignal(input)) {
        Check(IsOfferedSignal(*signal));
        Check(ParseSignal(SignalName(*signal)) == signal);
        Check(ParseSignal(std::to_string(*signal)) == signal);
    }
    const std::string joined = JoinCommandLineArguments(input);
    Check(joined.size() <= size);
    Check(joined.find('\0') == std::string::npos);
    return 0;
}
