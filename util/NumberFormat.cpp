// Kestrum - process viewer and task manager.
#include "util/NumberFormat.h"

std::string FormatNumber(std::int32_t value)
{
    // Widened first: the magnitude of INT32_MIN does not fit in 32 bits.
    const std::int64_t wide = value;
    std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);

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
