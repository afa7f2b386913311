// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Comparing two list cells for a sort: digit-only cells as saturated numbers, others as text.
#include "processlist/CellCompare.h"

#include <cstdint>

#include "util/TextUtil.h"

namespace {

std::string WithoutBlanks(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ')
            out += c;
    return out;
}

bool AllDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The value of a digit text as a 32-bit signed integer. Values beyond its range saturate, so a
// very long number still sorts after every shorter one.
std::int32_t ToInt32(const std::string& digits)
{
    std::int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        if (v > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<std::int32_t>(v);
}

}  // namespace

int CompareCellTexts(const std::string& a, const std::string& b, int direction,
                     bool caseInsensitive)
{
    const std::string na = WithoutBlanks(a);
    const std::string nb = WithoutBlanks(b);
    if (AllDigits(na) && AllDigits(nb)) {
        const std::int32_t x = ToInt32(na);
        const std::int32_t y = ToInt32(nb);
        return x < y ? -direction : (x > y ? direction : 0);
    }
    return CompareText(a, b, caseInsensitive) * direction;
}

CellSortKey MakeCellSortKey(const std::string& cell, bool caseInsensitive)
{
    CellSortKey key;
    const std::string digits = WithoutBlanks(cell);
    key.number = AllDigits(digits);
    if (key.number)
        key.value = ToInt32(digits);
    key.empty = cell.empty();
    key.text = caseInsensitive ? std::string(Trim(ToLowerInvariant(cell), " ")) : cell;
    return key;
}

int CompareCellSortKeys(const CellSortKey& a, const CellSortKey& b, int direction,
                        bool caseInsensitive)
{
    if (a.number && b.number)
        return a.value < b.value ? -direction : (a.value > b.value ? direction : 0);
    // As CompareText: ignoring case, emptiness is decided before trimming.
    if (caseInsensitive && (a.empty || b.empty))
        return (a.empty ? (b.empty ? 0 : -1) : 1) * direction;
    return CompareOrdinal(a.text, b.text) * direction;
}
