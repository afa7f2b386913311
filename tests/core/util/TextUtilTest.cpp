// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the text functions: upper-casing, wildcards, comparisons, trimming, escaping controls.
#include "util/TextUtil.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <string>

namespace {

bool IsScalarValue(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Without the Unicode case tables of the system only ASCII is mapped.
bool HasUnicodeCaseTables()
{
    const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return false;
    freelocale(locale);
    return true;
}

struct MapCase {
    const char* text;
    const char* expected;
};

TEST(TextUtilTest, UpperCasesAsciiAndKeepsInvalidBytes)
{
    const MapCase cases[] = {
        {"", ""},
        {"kernel32.dll", "KERNEL32.DLL"},
        {"Mixed Case 123 _-*?", "MIXED CASE 123 _-*?"},
        {"a\xFF"
         "b",
         "A\xFF"
         "B"},
        {"\xC3", "\xC3"},  // truncated sequence at the end
        {"\xE2\x82"
         "a",
         "\xE2\x82"
         "A"},  // truncated sequence before a character
        {"\xC0\xAF"
         "x",
         "\xC0\xAF"
         "X"},  // overlong "/"
        {"\xED\xA0\x80"
         "y",
         "\xED\xA0\x80"
         "Y"},  // encoded surrogate
        {"\xF4\x90\x80\x80"
         "z",
         "\xF4\x90\x80\x80"
         "Z"},  // above U+10FFFF
        {"\x80\xBF"
         "q",
         "\x80\xBF"
         "Q"},  // stray continuation bytes
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToUpperInvariant(c.text), c.expected);
    }
    EXPECT_EQ(ToUpperInvariant(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(TextUtilTest, UpperCasesUnicode)
{
    if (!HasUnicodeCaseTables())
        GTEST_SKIP() << "no C.UTF-8 locale";
    const MapCase cases[] = {
        {"\xC3\xA4rger.txt", "\xC3\x84RGER.TXT"},  // ärger -> ÄRGER
        {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
         "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2"},  // привет
        {"\xCF\x83\xCF\x82", "\xCE\xA3\xCE\xA3"},              // σς -> ΣΣ
        {"\xC3\xBF", "\xC5\xB8"},                              // ÿ -> Ÿ
        {"\xC4\xB1"
         "x",
         "IX"},                                            // ı -> I: shorter encoding
        {"\xE2\xB1\xA5", "\xC8\xBA"},                      // ⱥ -> Ⱥ: shorter encoding
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},          // Deseret, outside the BMP
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},          // emoji: no case
        {"\xC3\xA4\xFF\xC3\xB6", "\xC3\x84\xFF\xC3\x96"},  // invalid byte between letters
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToUpperInvariant(c.text), c.expected);
    }
}

TEST(TextUtilTest, EveryCodePointMapsToOneValidCodePoint)
{
    std::string all;
    std::string expected;
    all.reserve(5000000);
    expected.reserve(5000000);
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!IsScalarValue(c))
            continue;
        const char32_t upper = UpperCaseCodePoint(c);
        const char32_t lower = LowerCaseCodePoint(c);
        ASSERT_TRUE(IsScalarValue(upper)) << std::hex << static_cast<unsigned>(c);
        ASSERT_TRUE(IsScalarValue(lower)) << std::hex << static_cast<unsigned>(c);
        AppendUtf8(all, c);
        AppendUtf8(expected, upper);
    }
    // Also a check of the decoder: every valid sequence is read as the code point it encodes.
    EXPECT_TRUE(ToUpperInvariant(all) == expected);
}

struct WildcardCase {
    const char* text;
    const char* pattern;
    bool ignoreCase;
    bool expected;
};

TEST(TextUtilTest, WildcardMatch)
{
    const WildcardCase cases[] = {
        {"kernel32.dll", "ker*.dll", false, true},
        {"kernel32.dll", "kernel??.dll", false, true},
        {"kernel3.dll", "kernel??.dll", false, false},
        {"NTDLL.dll", "ntdll.dll", false, false},
        {"NTDLL.dll", "ntdll.dll", true, true},
        {"NTDLL.dll", "NT*.DLL", true, true},
        // Empty text: only an empty or all-"*" pattern.
        {"", "", false, true},
        {"", "*", false, true},
        {"", "***", false, true},
        {"", "?", false, false},
        {"", "a", false, false},
        {"", "*a", false, false},
        {"abc", "", false, false},
        // The whole text must match.
        {"abc", "*", false, true},
        {"abc", "a*", false, true},
        {"abc", "*c", false, true},
        {"abc", "*b", false, false},
        {"abc", "ab", false, false},
        {"ab", "abc", false, false},
        {"abc", "a**c", false, true},
        {"abc", "a*c*", false, true},
        {"abc", "???", false, true},
        {"abc", "????", false, false},
        // Mismatches after a "*" restart with the "*" taking one more character.
        {"abcabd", "*abd", false, true},
        {"abxb", "a*b", false, true},
        {"abx", "a*b", false, false},
        {"aXbXc", "a*b?c", false, true},
        {"mississippi", "m*iss*ppi", false, true},
        {"mississippi", "m*iss*ppx", false, false},
        {"a*c", "a?c", false, true},
        // "?" is one character, whatever the length of its encoding.
        {"\xC3\xA4", "?", false, true},
        {"\xC3\xA4", "??", false, false},
        {"\xF0\x9F\x98\x80.txt", "?.txt", false, true},
        // Invalid bytes: each one is one unit, matched only by the same byte.
        {"a\xFF", "a?", false, true},
        {"a\xFF", "a\xFF", true, true},
        {"\xC3\xA4", "\xC3?", false, false},
        {"\xC3", "\xC3\xA4", false, false},
    };
    for (const WildcardCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern +
                     (c.ignoreCase ? " (ignore case)" : ""));
        EXPECT_EQ(WildcardMatch(c.text, c.pattern, c.ignoreCase), c.expected);
    }
}

TEST(TextUtilTest, WildcardMatchIgnoresUnicodeCase)
{
    if (!HasUnicodeCaseTables())
        GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_TRUE(WildcardMatch("\xC3\x84RGER.TXT", "\xC3\xA4r*", true));
    EXPECT_FALSE(WildcardMatch("\xC3\x84RGER.TXT", "\xC3\xA4r*", false));
    EXPECT_TRUE(WildcardMatch("\xD0\x9F\xD1\x80\xD0\xB8.so", "\xD0\xBF?\xD0\x98.SO", true));
}

TEST(TextUtilTest, WildcardMatchStaysFastOnManyStars)
{
    // A matcher that backtracks into every "*" would need exponential time here.
    const std::string text(20000, 'a');
    EXPECT_FALSE(WildcardMatch(text, "*a*a*a*a*a*a*a*a*a*a*a*a*b", false));
    EXPECT_TRUE(WildcardMatch(text + "b", "*a*a*a*a*a*a*a*a*a*a*a*a*b", true));
}

struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

void ExpectOrder(int (*compare)(const std::string&, const std::string&, bool), bool ignoreCase,
                 const CompareCase& c)
{
    SCOPED_TRACE(std::string("\"") + c.a + "\" vs \"" + c.b + "\"");
    EXPECT_EQ(compare(c.a, c.b, ignoreCase), c.expected);
    EXPECT_EQ(compare(c.b, c.a, ignoreCase), -c.expected);
}

int Ordinal(const std::string& a, const std::string& b, bool)
{
    return CompareOrdinal(a, b);
}

TEST(TextUtilTest, CompareOrdinalByUtf16CodeUnits)
{
    const CompareCase cases[] = {
        {"", "", 0},
        {"a", "", 1},
        {"ab", "abc", -1},
        {"B", "a", -1},
        {"abc", "abd", -1},
        {"same", "same", 0},
        {"\xC3\xA4", "z", 1},  // U+00E4 after "z"
        // Outside the BMP the first unit is a surrogate, so these come before U+E000..U+FFFF,
        // unlike in UTF-8 byte order.
        {"\xF0\x9F\x98\x80", "\xEF\xBC\xA1", -1},  // U+1F600 before U+FF21
        {"\xF0\x90\x80\x80", "\xEE\x80\x80", -1},  // U+10000 before U+E000
        {"\xF0\x90\x80\x80", "\xED\x9F\xBF", 1},   // U+10000 after U+D7FF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", -1},
        // Invalid bytes sort after every character and among themselves by value.
        {"a\xFF", "a\xFE", 1},
        {"a\xFE", "a\xF4\x8F\xBF\xBF", 1},
        {"\xFF", "\xFF", 0},
        {"\xC3", "\xC3\xA4", 1},
    };
    for (const CompareCase& c : cases)
        ExpectOrder(Ordinal, false, c);
    const std::string same = "x";
    EXPECT_EQ(CompareOrdinal(same, same), 0);
}

TEST(TextUtilTest, CompareTextIgnoringCaseTrimsSpaces)
{
    const CompareCase exact[] = {
        {"B", "a", -1},
        {" abc ", "abc", -1},
        {"Abc", "abc", -1},
    };
    for (const CompareCase& c : exact)
        ExpectOrder(CompareText, false, c);

    const CompareCase ignoring[] = {
        {" Abc ", "abc", 0},  {"B", "a", 1},
        {"abc", "ABD", -1},   {"", "", 0},
        {"", " ", -1},        {"  ", " ", 0},
        {" ", "a", -1},       {"a b", "ab", -1},
        {"\tabc", "abc", -1}, {"abc\xFF", "ABC\xFF", 0},
    };
    for (const CompareCase& c : ignoring)
        ExpectOrder(CompareText, true, c);
}

TEST(TextUtilTest, CompareTextIgnoresUnicodeCase)
{
    if (!HasUnicodeCaseTables())
        GTEST_SKIP() << "no C.UTF-8 locale";
    const CompareCase cases[] = {
        {"\xC3\x84RGER", "\xC3\xA4rger", 0},
        {"\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8", 0},
        {"\xC3\x84", "\xC3\xA5", -1},  // Ä lowers to ä, which comes before å
    };
    for (const CompareCase& c : cases)
        ExpectOrder(CompareText, true, c);
}

TEST(TextUtilTest, NormalizeNumberText)
{
    const MapCase cases[] = {
        {"", ""},
        {"1 234,5", "1234.5"},
        {"1,2,3", "1.2.3"},
        {"   ", ""},
        {"(1 234)", "(1234)"},
        {"12\xC2\xA0"
         "3",
         "12\xC2\xA0"
         "3"},  // only the plain space is removed
        {"\xC3\xA4, b", "\xC3\xA4.b"},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NormalizeNumberText(c.text), c.expected);
    }
}

}

TEST(EscapeControlText, WritesControlsInvalidBytesAndBackslashVisibly)
{
    // out: with backslashes doubled (this platform's way); kept: with them left alone, as on
    // Windows, where only controls and invalid bytes are escaped.
    struct Case {
        std::string in;
        std::string out;
        std::string kept;
    } cases[] = {
        {"plain name", "plain name", "plain name"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd", "a\\tb\\nc\\rd"},
        {"\x1b[2J", "\\x1b[2J", "\\x1b[2J"},
        {std::string("nul\0end", 7), "nul\\x00end", "nul\\x00end"},
        {"del\x7f", "del\\x7f", "del\\x7f"},
        // Doubled, a backslash can never start an escape; kept, a Windows path reads as itself.
        {"C:\\dir\\x41", "C:\\\\dir\\\\x41", "C:\\dir\\x41"},
        {"Z:\\work\\a\tb", "Z:\\\\work\\\\a\\tb", "Z:\\work\\a\\tb"},
        {"bad\xff\xfe", "bad\\xff\\xfe", "bad\\xff\\xfe"},       // invalid bytes
        {"cut\xc3", "cut\\xc3", "cut\\xc3"},                     // a sequence cut short
        {"\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},                // overlong "/"
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},  // an encoded surrogate
        {"csi\xc2\x9b"
         "2J",
         "csi\\xc2\\x9b2J", "csi\\xc2\\x9b2J"},  // C1 control U+009B, byte by byte
        {"\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
    };
    EXPECT_EQ(PlatformBackslashEscape(), BackslashEscape::Doubled);
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeControlText(c.in), c.out) << c.in;
        EXPECT_EQ(EscapeControlText(c.in, BackslashEscape::Doubled), c.out) << c.in;
        EXPECT_EQ(EscapeControlText(c.in, BackslashEscape::Kept), c.kept) << c.in;
        std::string appended = "x";
        AppendEscapedControlText(appended, c.in, BackslashEscape::Kept);
        EXPECT_EQ(appended, "x" + c.kept) << c.in;
    }
}

TEST(EscapeControlText, Utf16KeepsInvalidBytesBothWays)
{
    const std::string bytes = "a\xff/\xc3\xa9\xc3/\xf0\x9f\x82\x80\xed\xb2\x80\t";
    const std::u16string wide = Utf16FromBytes(bytes);
    EXPECT_EQ(wide, (std::u16string{u'a', 0xDCFF, u'/', 0xE9, 0xDCC3, u'/', 0xD83C, 0xDC80, 0xDCED,
                                    0xDCB2, 0xDC80, u'\t'}));
    EXPECT_EQ(BytesFromUtf16(wide), bytes);
    // Lone surrogates that no byte gave become U+FFFD.
    EXPECT_EQ(BytesFromUtf16(std::u16string{0xD800, u'x', 0xDC41}), "\xef\xbf\xbdx\xef\xbf\xbd");
}

TEST(TextUtilTest, TrimDropsOnlyTheChosenBlanksAtTheEnds)
{
    struct Case {
        std::string_view text;
        std::string_view blanks;
        std::string_view trimmed;
        std::string_view trimmedLeft;
    };
    const Case cases[] = {
        {"", kBlanks, "", ""},
        {" \t ", kBlanks, "", ""},
        {" \ta b\t ", kBlanks, "a b", "a b\t "},
        {"a\r", kBlanks, "a\r", "a\r"},       // a CR is text in an ini line
        {"\r a\r", kLineBlanks, "a", "a\r"},  // and blank in an os-release line
        {"\ta ", " ", "\ta", "\ta "},         // cells trim spaces only
        {"a\nb", kLineBlanks, "a\nb", "a\nb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trim(c.text, c.blanks), c.trimmed) << c.text;
        EXPECT_EQ(TrimLeft(c.text, c.blanks), c.trimmedLeft) << c.text;
    }
    EXPECT_TRUE(IsBlank(' '));
    EXPECT_TRUE(IsBlank('\t'));
    EXPECT_FALSE(IsBlank('\r'));
    EXPECT_TRUE(IsBlank('\r', kLineBlanks));
    EXPECT_FALSE(IsBlank('\0'));
    EXPECT_FALSE(IsBlank('\n', kLineBlanks));
}
