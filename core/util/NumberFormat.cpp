// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Numbers grouped by threes with blanks, negatives in parentheses.
#include "util/NumberFormat.h"

std::string FormatNumber(std::int64_t value)
{
    // Negated in unsigned arithmetic: the magnitude of INT64_MIN does not fit in 63 bits.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);

    std::string reversed;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            reversed += ' ';
        reversed += static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);

    std::string text;
    text.reserve(reversed.size() + 2);
    if (value < 0)
        text += '(';
    text.append(reversed.rbegin(), reversed.rend());
    if (value < 0)
        text += ')';
    return text;
}
