// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// printf-style formatting into a std::string.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

// printf-style formatting into a std::string ("%s (%d)", "%X", "%u" of the program's texts).
std::string StrFormat(const char* format, ...)
#if defined(__MINGW32__)
    // MinGW's C99 printf (__USE_MINGW_ANSI_STDIO) formats, not the Windows runtime's.
    __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string StrFormatV(const char* format, std::va_list args);

// The conversions of a printf-style format in order, each as written from its '%' to its
// conversion character ("%d", "%-8s", "%lu"); "%%" is no conversion. A '%' that starts no
// complete conversion counts as written up to the first character that does not fit (or the
// end), so that a text such as "CPU %" has one and the same "conversion" in any text that keeps
// it.
std::vector<std::string> FormatConversions(std::string_view format);

// True when a text (a translation) may stand in for a format given to StrFormat: it has the same
// conversions in the same order and none that writes through its argument (%n). Any other text
// would make StrFormat read arguments the program never passed.
bool IsSafeFormatReplacement(std::string_view format, std::string_view replacement);
