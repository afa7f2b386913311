// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the wildcard match, the invariant upper-casing and the ordinal comparison.
#include "util/TextUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}

// The input is "text\0pattern"; without a NUL it is split in the middle.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\0');
    const std::size_t patternStart = split == std::string::npos ? size / 2 : split + 1;
    if (split == std::string::npos)
        split = size / 2;
    const std::string text = input.substr(0, split);
    const std::string pattern = input.substr(patternStart);

    for (const bool ignoreCase : {false, true}) {
        WildcardMatch(text, pattern, ignoreCase);
        // Every pattern character matches itself, "?" and "*" included.
        Check(WildcardMatch(text, text, ignoreCase));
        Check(WildcardMatch(text, "*", ignoreCase));
        Check(CompareText(text, pattern, ignoreCase) == -CompareText(pattern, text, ignoreCase));
    }

    const std::string upper = ToUpperInvariant(text);
    Check(WildcardMatch(upper, text, true));

    // Distinct texts never compare equal, and the order is antisymmetric.
    const int order = CompareOrdinal(text, pattern);
    Check(order == -CompareOrdinal(pattern, text));
    Check((order == 0) == (text == pattern));
    return 0;
}
