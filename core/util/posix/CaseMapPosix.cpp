// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The invariant case mapping of one code point through the C.UTF-8 locale.
#include "util/TextUtil.h"

#include <locale.h>
#include <wctype.h>

namespace {

// The C.UTF-8 locale carries the Unicode case tables without any language's special rules (no
// Turkish dotless i), which is what an invariant mapping needs. Created once; never freed, since
// callers may run during static destruction.
locale_t InvariantLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

bool IsScalarValue(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// A mapped value that is not a Unicode scalar value cannot be encoded; keep the original then.
char32_t Checked(char32_t original, wint_t mapped)
{
    const char32_t result = static_cast<char32_t>(mapped);
    return IsScalarValue(result) ? result : original;
}

}

char32_t UpperCaseCodePoint(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c;
    const locale_t locale = InvariantLocale();
    if (locale == static_cast<locale_t>(0) || !IsScalarValue(c))
        return c;
    return Checked(c, towupper_l(static_cast<wint_t>(c), locale));
}

char32_t LowerCaseCodePoint(char32_t c)
{
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
    const locale_t locale = InvariantLocale();
    if (locale == static_cast<locale_t>(0) || !IsScalarValue(c))
        return c;
    return Checked(c, towlower_l(static_cast<wint_t>(c), locale));
}
