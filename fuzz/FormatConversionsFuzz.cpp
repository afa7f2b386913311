// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the check of a translated format: any two texts, the accepted ones format safely.
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/Format.h"

// The input is a source format and its stand-in, split at the first NUL byte. The conversions
// found cover the text they came from; an accepted stand-in has the source's conversions and
// no %n.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    const std::string format = bytes.substr(0, nul);
    const std::string replacement = nul == std::string::npos ? format : bytes.substr(nul + 1);
    std::size_t length = 0;
    for (const std::string& c : FormatConversions(replacement)) {
        if (c.empty() || c.front() != '%')
            __builtin_trap();
        length += c.size();
    }
    if (length > replacement.size())
        __builtin_trap();
    if (IsSafeFormatReplacement(format, replacement)) {
        if (FormatConversions(format) != FormatConversions(replacement))
            __builtin_trap();
        for (const std::string& c : FormatConversions(replacement))
            if (c.back() == 'n')
                __builtin_trap();
    }
    return 0;
}
