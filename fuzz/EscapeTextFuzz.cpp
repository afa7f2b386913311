// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the escaping of control text (valid visible UTF-8 that gives the bytes back) and UTF-16.
#include "util/TextUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF) whose characters are
// neither C0 nor C1 controls nor DEL, tab and line feed included.
bool IsValidVisibleUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        std::uint32_t c = 0;
        std::size_t n = 0;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1Fu;
            n = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0Fu;
            n = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07u;
            n = 4;
        } else {
            return false;
        }
        if (s.size() - i < n)
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (cb & 0x3Fu);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
        i += n;
    }
    return true;
}

// The bytes an escaped text stands for; false on an escape the escaper never writes.
bool Unescape(const std::string& s, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size())
            return false;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            auto hex = [](char h) -> int {
                if (h >= '0' && h <= '9')
                    return h - '0';
                if (h >= 'a' && h <= 'f')
                    return h - 'a' + 10;
                return -1;
            };
            if (s.size() - i < 3)
                return false;
            const int hi = hex(s[i + 1]);
            const int lo = hex(s[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

}  // namespace

// Any bytes: the escaped text is valid UTF-8 without controls, and with doubled backslashes it
// gives the bytes back. With backslashes kept (Windows) it is as visible, and it differs from
// the doubled form only in the backslashes of the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string escaped = EscapeControlText(input, BackslashEscape::Doubled);
    Check(IsValidVisibleUtf8(escaped));
    std::string back;
    Check(Unescape(escaped, back));
    Check(back == input);
    const std::string kept = EscapeControlText(input, BackslashEscape::Kept);
    Check(IsValidVisibleUtf8(kept));
    std::size_t inputBackslashes = 0;
    for (const char c : input)
        inputBackslashes += c == '\\' ? 1 : 0;
    Check(escaped.size() == kept.size() + inputBackslashes);
    // The list cells keep the bytes through UTF-16.
    Check(BytesFromUtf16(Utf16FromBytes(input)) == input);
    return 0;
}
