// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// printf-style formatting into a std::string, sized by a first vsnprintf pass, and the check of a
// format's stand-in.
#include "util/Format.h"

#include <cstdio>
#include <vector>

namespace {

bool IsIn(char c, std::string_view set)
{
    return c != '\0' && set.find(c) != std::string_view::npos;
}

}  // namespace

std::string StrFormatV(const char* format, std::va_list args)
{
    // Most results fit this stack buffer, which saves a second pass; longer ones are formatted
    // again at the exact size.
    char small[256];
    std::va_list copy;
    // The first pass uses up its argument list, so it runs on a copy and args stays unread for the
    // second pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return {};
    // The count leaves out the terminating NUL, so 255 characters fit here and 256 do not.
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

std::vector<std::string> FormatConversions(std::string_view format)
{
    std::vector<std::string> conversions;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            ++i;
            continue;
        }
        // Both signs are skipped together; otherwise the second "%" of "%%d" would start a
        // conversion.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            i += 2;
            continue;
        }
        // For "%-8.3lu" the steps below take "-", "8", ".3", "l" and last "u".
        const std::size_t start = i++;
        auto take = [&](std::string_view set) {
            while (i < format.size() && IsIn(format[i], set))
                ++i;
        };
        take("-+ #0'");       // flags
        take("0123456789*");  // width
        if (i < format.size() && format[i] == '.') {
            ++i;
            take("0123456789*");  // precision
        }
        take("hlLqjzZt");  // length
        // At the end of the text nothing is added, so "CPU %" gives just "%".
        if (i < format.size())
            ++i;  // the conversion, or the character that ends a broken one
        conversions.emplace_back(format.substr(start, i - start));
    }
    return conversions;
}

bool IsSafeFormatReplacement(std::string_view format, std::string_view replacement)
{
    const std::vector<std::string> conversions = FormatConversions(replacement);
    // Equal lists alone would accept "%n" when the format has it too. Each entry starts with "%",
    // so back() is valid.
    for (const std::string& c : conversions)
        if (c.back() == 'n')
            return false;
    return conversions == FormatConversions(format);
}
