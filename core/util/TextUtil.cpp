// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// UTF-8 decoding, invariant case mapping, wildcard matching and comparisons of texts.
#include "util/TextUtil.h"

#include <cstdint>
#include <vector>

namespace {

// A decoded unit is a code point, or a byte of an invalid sequence tagged with this bit so that
// it never equals a code point.
constexpr std::uint32_t kInvalidByte = 0x80000000u;

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF). On a bad sequence only
// its first byte is taken as invalid and decoding goes on with the next byte.
std::uint32_t DecodeNext(const std::string& text, std::size_t& pos)
{
    // Needs pos < text.size(). Each path below moves pos on by at least one byte, which is what
    // ends the callers' loops.
    const unsigned char b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t length = 0;
    std::uint32_t value = 0;
    // Bounds for the second byte, by default the whole continuation range. Four lead bytes narrow
    // it: E0 and F0 raise the lower bound to shut out overlong forms, ED lowers the upper one to
    // shut out surrogates, and F4 lowers it to stay within U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0Fu;
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07u;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    }
    // A length of 0 means b0 cannot start a sequence: a stray continuation byte, C0, C1 or F5 to
    // FF. The other test catches a sequence cut off by the end of the text, before any later byte
    // is read.
    if (length == 0 || text.size() - pos < length) {
        ++pos;
        return kInvalidByte | b0;
    }
    const unsigned char b1 = static_cast<unsigned char>(text[pos + 1]);
    if (b1 < low || b1 > high) {
        ++pos;
        return kInvalidByte | b0;
    }
    // Each further byte adds six bits: E2 82 AC starts with 2, becomes 0x82 here and 0x20AC in the
    // loop.
    value = (value << 6) | (b1 & 0x3Fu);
    for (std::size_t i = 2; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(b)) {
            // The bytes already looked at are decoded again on their own: E2 82 41 gives invalid
            // E2, invalid 82, then "A".
            ++pos;
            return kInvalidByte | b0;
        }
        value = (value << 6) | (b & 0x3Fu);
    }
    pos += length;
    return value;
}

// The reverse of DecodeNext: a tagged byte goes back as that single raw byte, so decoding and
// appending a text reproduces it exactly.
void AppendUnit(std::string& out, std::uint32_t unit)
{
    if (unit & kInvalidByte)
        out += static_cast<char>(unit & 0xFFu);
    else
        AppendUtf8(out, static_cast<char32_t>(unit));
}

// Maps one code point to one code point. Invalid bytes bypass the map and are kept, so file names
// that are not valid UTF-8 survive a case change.
std::string MapCase(const std::string& text, char32_t (*map)(char32_t))
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t unit = DecodeNext(text, pos);
        AppendUnit(out, (unit & kInvalidByte) ? unit : static_cast<std::uint32_t>(map(unit)));
    }
    return out;
}

// One unit per code point or invalid byte, so that "?" in WildcardMatch takes a whole character
// and not one byte of it.
std::vector<std::uint32_t> Decode(const std::string& text)
{
    std::vector<std::uint32_t> units;
    units.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        units.push_back(DecodeNext(text, pos));
    return units;
}

// Yields the UTF-16 code units of UTF-8 text one by one. An invalid byte yields 0x10000 + byte,
// above every code unit, so texts that differ only in invalid bytes still have a fixed order.
class Utf16Reader {
public:
    // Only a reference is kept, so the text must outlive the reader.
    explicit Utf16Reader(const std::string& text) : m_text(text) {}

    bool Next(std::uint32_t& unit)
    {
        // The second half of a pair split by the previous call comes first. 0 can mark "none
        // pending" because a low surrogate is at least 0xDC00.
        if (m_lowSurrogate != 0) {
            unit = m_lowSurrogate;
            m_lowSurrogate = 0;
            return true;
        }
        if (m_pos >= m_text.size())
            return false;
        const std::uint32_t decoded = DecodeNext(m_text, m_pos);
        if (decoded & kInvalidByte) {
            unit = 0x10000 + (decoded & 0xFFu);
        } else if (decoded >= 0x10000) {
            // U+1F600 has the offset 0xF600: its upper bits 0x3D give 0xD83D now, its lower ten
            // bits 0x200 give 0xDE00 on the next call.
            const std::uint32_t offset = decoded - 0x10000;
            unit = 0xD800 + (offset >> 10);
            m_lowSurrogate = 0xDC00 + (offset & 0x3FF);
        } else {
            unit = decoded;
        }
        return true;
    }

private:
    const std::string& m_text;
    std::size_t m_pos = 0;
    std::uint32_t m_lowSurrogate = 0;
};

}

bool IsBlank(char c, std::string_view blanks)
{
    return blanks.find(c) != std::string_view::npos;
}

// The result is a view into the caller's bytes, so it must not outlive them. A text made only of
// blanks gives an empty view.
std::string_view Trim(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string_view TrimLeft(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string ToUpperInvariant(const std::string& text)
{
    return MapCase(text, UpperCaseCodePoint);
}

std::string ToLowerInvariant(const std::string& text)
{
    return MapCase(text, LowerCaseCodePoint);
}

// The pattern must cover the whole text, not just a part of it. An empty pattern therefore matches
// only an empty text.
bool WildcardMatch(const std::string& text, const std::string& pattern, bool ignoreCase)
{
    const std::vector<std::uint32_t> t = Decode(ignoreCase ? ToUpperInvariant(text) : text);
    const std::vector<std::uint32_t> p = Decode(ignoreCase ? ToUpperInvariant(pattern) : pattern);

    // One restart point, after the last "*" seen: on a mismatch that "*" takes one more unit of
    // text. A later "*" replaces the point, so the work stays within text length times pattern
    // length.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t ti = 0;
    std::size_t pi = 0;
    std::size_t restartPattern = kNone;
    std::size_t restartText = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == '*') {
            ++pi;
            // A "*" at the end of the pattern takes whatever text is left.
            if (pi == p.size())
                return true;
            restartPattern = pi;
            restartText = ti;
        } else if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (restartPattern != kNone) {
            // "aab" against "*ab": "a" matches, then "b" meets the second "a". The pattern goes
            // back to just after "*" and the text restarts at index 1, where "ab" matches.
            pi = restartPattern;
            ti = ++restartText;
        } else {
            return false;
        }
    }
    // The text is used up, so the rest of the pattern matches only if it consists of "*", each
    // taking nothing.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// Orders by UTF-16 code units, which differs from code point order above U+FFFF: U+1F600 starts
// with 0xD83D and so sorts before U+FF5E.
int CompareOrdinal(const std::string& a, const std::string& b)
{
    if (&a == &b)
        return 0;
    Utf16Reader readerA(a);
    Utf16Reader readerB(b);
    for (;;) {
        std::uint32_t unitA = 0;
        std::uint32_t unitB = 0;
        const bool hasA = readerA.Next(unitA);
        const bool hasB = readerB.Next(unitB);
        // When one text is the start of the other, the shorter sorts first; both ending together
        // means equal.
        if (!hasA || !hasB)
            return hasA ? 1 : (hasB ? -1 : 0);
        if (unitA != unitB)
            return unitA < unitB ? -1 : 1;
    }
}

// Trimming belongs to the case-blind comparison only: " b" and "B " are then equal, while without
// ignoreCase the spaces count.
int CompareText(const std::string& a, const std::string& b, bool ignoreCase)
{
    if (!ignoreCase)
        return CompareOrdinal(a, b);
    if (&a == &b)
        return 0;
    // Emptiness is decided before trimming: "" sorts before " ".
    if (a.empty() || b.empty())
        return a.empty() ? (b.empty() ? 0 : -1) : 1;
    // Only spaces: a tab at an end of a cell sorts as a character.
    return CompareOrdinal(std::string(Trim(MapCase(a, LowerCaseCodePoint), " ")),
                          std::string(Trim(MapCase(b, LowerCaseCodePoint), " ")));
}

// "1 234,5" becomes "1234.5". Every comma turns into a point, and only the ASCII space is dropped;
// a no-break space stays.
std::string NormalizeNumberText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == ',')
            out += '.';
        else if (c != ' ')
            out += c;
    }
    return out;
}

// Picks the shortest form for the value: U+20AC takes three bytes, E2 82 AC. The value is not
// checked here, so callers must keep surrogates and values above U+10FFFF out.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendEscapedControlText(std::string& out, const std::string& text)
{
    AppendEscapedControlText(out, text, PlatformBackslashEscape());
}

void AppendEscapedControlText(std::string& out, const std::string& text, BackslashEscape backslash)
{
    const bool doubleBackslash = backslash == BackslashEscape::Doubled;
    static const char kHex[] = "0123456789abcdef";
    auto escapeByte = [&out](unsigned char b) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    };
    for (std::size_t pos = 0; pos < text.size();) {
        // Most text is printable ASCII: a run of it goes over in one piece.
        std::size_t plain = pos;
        while (plain < text.size()) {
            const unsigned char b = static_cast<unsigned char>(text[plain]);
            // Bytes from 0x7F up end the run too, since only decoding tells a printable character
            // from a C1 control or an invalid byte.
            if (b < 0x20 || b >= 0x7F || (b == '\\' && doubleBackslash))
                break;
            ++plain;
        }
        if (plain > pos) {
            out.append(text, pos, plain - pos);
            pos = plain;
            // Back to the loop condition, because the run may have reached the end and DecodeNext
            // needs a byte to read.
            continue;
        }
        const std::size_t start = pos;
        const std::uint32_t unit = DecodeNext(text, pos);
        if (unit & kInvalidByte) {
            escapeByte(static_cast<unsigned char>(unit & 0xFFu));
        } else if (unit == '\t') {
            out += "\\t";
        } else if (unit == '\n') {
            out += "\\n";
        } else if (unit == '\r') {
            out += "\\r";
        } else if (unit == '\\' && doubleBackslash) {
            // Doubling keeps a backslash followed by "n" in the text distinct from an escaped line
            // feed.
            out += "\\\\";
        } else if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
            // A C1 control takes two bytes in UTF-8 and each is escaped: U+0085 becomes
            // "\xc2\x85".
            for (std::size_t i = start; i < pos; ++i)
                escapeByte(static_cast<unsigned char>(text[i]));
        } else {
            out.append(text, start, pos - start);
        }
    }
}

std::string EscapeControlText(const std::string& text)
{
    return EscapeControlText(text, PlatformBackslashEscape());
}

std::string EscapeControlText(const std::string& text, BackslashEscape backslash)
{
    std::string out;
    out.reserve(text.size());
    AppendEscapedControlText(out, text, backslash);
    return out;
}

std::u16string Utf16FromBytes(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t unit = DecodeNext(text, pos);
        if (unit & kInvalidByte) {
            // Invalid bytes are 0x80 or higher, so they land in 0xDC80 to 0xDCFF. DecodeNext
            // yields no surrogates, so such a lone unit can only stand for a byte, and
            // BytesFromUtf16 can restore it.
            out += static_cast<char16_t>(0xDC00u + (unit & 0xFFu));
        } else if (unit >= 0x10000) {
            const std::uint32_t offset = unit - 0x10000;
            out += static_cast<char16_t>(0xD800u + (offset >> 10));
            out += static_cast<char16_t>(0xDC00u + (offset & 0x3FFu));
        } else {
            out += static_cast<char16_t>(unit);
        }
    }
    return out;
}

std::string BytesFromUtf16(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t u = text[i];
        // Pairs are tested first: the low half of a real pair may also lie in 0xDC80 to 0xDCFF and
        // must not be taken for a kept byte.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step of i skips
            // the low half just used.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // Other lone surrogates have no valid UTF-8 form, so the replacement character stands
            // in and their value is lost.
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}
