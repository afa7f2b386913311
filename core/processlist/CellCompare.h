// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The comparison of two list cells for a column sort, numbers by value and texts by CompareText.
#pragma once

#include <string>

// The comparison of two cells of a list column, for a sort in `direction` (1 ascending, -1
// descending): cells made only of digits (blanks ignored) compare as numbers, everything else
// as text by CompareText. The result's sign already includes the direction.
int CompareCellTexts(const std::string& a, const std::string& b, int direction,
                     bool caseInsensitive);
