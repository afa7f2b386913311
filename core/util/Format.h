// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// printf-style formatting into a std::string.
#pragma once

#include <cstdarg>
#include <string>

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
