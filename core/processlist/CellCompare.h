// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The comparison of two list cells for a column sort, numbers by value and texts by CompareText.
#pragma once

#include <cstdint>
#include <string>

// The comparison of two cells of a list column, for a sort in `direction` (1 ascending, -1
// descending): cells made only of digits (blanks ignored) compare as numbers, everything else
// as text by CompareText. The result's sign already includes the direction.
int CompareCellTexts(const std::string& a, const std::string& b, int direction,
                     bool caseInsensitive);

// What CompareCellTexts works out of one cell, made once per cell for a sort of many rows:
// CompareCellSortKeys of two keys has the sign of CompareCellTexts of their cells.
struct CellSortKey {
    bool number = false;  // only digits, blanks ignored
    std::int32_t value = 0;
    bool empty = false;
    std::string text;  // what the texts compare by (lower-cased and trimmed when ignoring case)
};
CellSortKey MakeCellSortKey(const std::string& cell, bool caseInsensitive);
int CompareCellSortKeys(const CellSortKey& a, const CellSortKey& b, int direction,
                        bool caseInsensitive);
