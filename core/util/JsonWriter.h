// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A small JSON writer: string literals from UTF-8 bytes, and arrays of flat objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The JSON string literal, quotes included, of a text of bytes. Valid UTF-8 stays as it is
// except for the quote and the backslash (\" and \\) and the controls: C0 controls, DEL and the
// C1 controls (U+0080-U+009F) become \u00XX (\b \f \n \r \t for their five). Each byte of an
// invalid sequence becomes the lone low surrogate \udcXX (U+DC00 + byte, as Utf16FromBytes
// keeps it), so no byte is lost and the output is plain ASCII-safe JSON that every parser reads.
std::string JsonString(std::string_view text);

// Writes flat JSON objects one after the other into an array:
//   [
//     {"a": 1, "b": "x"},
//     ...
//   ]
// Values are appended as they come; Number takes an already formatted JSON number.
class CJsonArrayWriter {
public:
    void BeginObject();
    void String(std::string_view key, std::string_view value);
    void Number(std::string_view key, std::string_view number);
    void Integer(std::string_view key, std::int64_t value);
    void Unsigned(std::string_view key, std::uint64_t value);
    void Null(std::string_view key);
    void EndObject();
    // The array's text with its closing bracket and a final line end.
    std::string Finish();

private:
    void Key(std::string_view key);

    std::string m_out = "[";
    bool m_firstObject = true;
    bool m_firstMember = true;
};
