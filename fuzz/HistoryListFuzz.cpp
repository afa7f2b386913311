// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the history list as the settings load it: bounds, no duplicates, order of addition.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/HistoryList.h"
#include "util/TextUtil.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return CompareText("|" + a + "|", "|" + b + "|", true) == 0;
}

}

// The input is a stored history's values, separated by NUL bytes, loaded as the settings do:
// AddUnique one after the other. The list stays within its bounds, holds no two entries equal
// regardless of case, keeps the order of first addition, and refuses every entry a second time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> values;
    for (std::size_t start = 0;;) {
        const std::size_t nul = input.find('\0', start);
        values.push_back(input.substr(start, nul == std::string::npos ? nul : nul - start));
        if (nul == std::string::npos)
            break;
        start = nul + 1;
    }

    HistoryList list;
    std::vector<std::string> expected;
    for (const std::string& value : values) {
        bool present = false;
        for (const std::string& e : expected)
            present = present || EqualIgnoringCase(e, value);
        const bool appended = list.AddUnique(value);
        Check(appended == (!present && value.size() <= HistoryList::kMaxEntryLength));
        if (appended) {
            if (expected.size() == HistoryList::kMaxEntries)
                expected.erase(expected.begin());
            expected.push_back(value);
        }
    }
    Check(list.Entries() == expected);
    Check(list.Size() <= HistoryList::kMaxEntries);
    for (const std::string& e : list.Entries())
        Check(!list.AddUnique(e));
    return 0;
}
