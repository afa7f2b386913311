// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The invariant case mapping of one code point through the system's LCMapStringW.
#include "util/TextUtil.h"

#include <windows.h>

namespace {

bool IsScalarValue(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Maps one code point with the invariant locale (LOCALE_INVARIANT): no language's special rules
// (no Turkish dotless i). A mapping that does not give exactly one code point keeps the original,
// so the text keeps its length in characters.
char32_t MapCodePoint(char32_t c, DWORD flag)
{
    if (!IsScalarValue(c))
        return c;
    wchar_t in[2];
    int inLength = 1;
    if (c < 0x10000) {
        in[0] = static_cast<wchar_t>(c);
    } else {
        const char32_t v = c - 0x10000;
        in[0] = static_cast<wchar_t>(0xD800 + (v >> 10));
        in[1] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
        inLength = 2;
    }
    wchar_t out[4];
    const int outLength = ::LCMapStringW(LOCALE_INVARIANT, flag, in, inLength, out, 4);
    if (outLength == 1 && (out[0] < 0xD800 || out[0] > 0xDFFF))
        return out[0];
    if (outLength == 2 && out[0] >= 0xD800 && out[0] <= 0xDBFF && out[1] >= 0xDC00 &&
        out[1] <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) +
               (static_cast<char32_t>(out[1]) - 0xDC00);
    return c;
}

}

char32_t UpperCaseCodePoint(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c;
    return MapCodePoint(c, LCMAP_UPPERCASE);
}

char32_t LowerCaseCodePoint(char32_t c)
{
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
    return MapCodePoint(c, LCMAP_LOWERCASE);
}
