// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// printf-style formatting into a std::string, sized by a first vsnprintf pass.
#include "util/Format.h"

#include <cstdio>
#include <vector>

// Formats into a 256-byte stack buffer first; a result of up to 255 bytes is returned from there,
// and a longer one is formatted again into a string of the measured size.
std::string StrFormatV(const char* format, std::va_list args)
{
    char small[256];
    std::va_list copy;
    // vsnprintf uses up the list it is given, so the first pass takes a copy and args stays fresh
    // for the second.
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return {};
    if (static_cast<std::size_t>(needed) < sizeof small)
        return std::string(small, static_cast<std::size_t>(needed));
    std::string out(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

std::string StrFormat(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::string out = StrFormatV(format, args);
    va_end(args);
    return out;
}
