// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// JSON string literals from UTF-8 bytes (invalid bytes as lone surrogates) and flat object arrays.
#include "util/JsonWriter.h"

#include "util/Format.h"
#include "util/TextUtil.h"

// Turns byte texts into JSON string literals and builds an array of flat objects in one growing
// string. JsonString goes through UTF-16 so that bytes of invalid sequences arrive as lone low
// surrogates, which it can escape. The writer's two flags place the commas, one between objects
// and one between the members of the current object. Members belong between BeginObject and
// EndObject, and Finish comes last because it moves the text out.
std::string JsonString(std::string_view text)
{
    const std::u16string units = Utf16FromBytes(std::string(text));
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        switch (u) {
        case u'"': out += "\\\""; continue;
        case u'\\': out += "\\\\"; continue;
        case u'\b': out += "\\b"; continue;
        case u'\f': out += "\\f"; continue;
        case u'\n': out += "\\n"; continue;
        case u'\r': out += "\\r"; continue;
        case u'\t': out += "\\t"; continue;
        default: break;
        }
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0xDC80 && u <= 0xDCFF)) {
            out += StrFormat("\\u%04x", static_cast<unsigned>(u));
            continue;
        }
        char32_t c = u;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // U+1F600 arrives as D83D DE00: 0x10000 + (0x3D << 10) + 0x200 gives 0x1F600 back.
            c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);
    }
    out += '"';
    return out;
}

void CJsonArrayWriter::BeginObject()
{
    m_out += m_firstObject ? "\n  {" : ",\n  {";
    m_firstObject = false;
    m_firstMember = true;
}

void CJsonArrayWriter::Key(std::string_view key)
{
    if (!m_firstMember)
        m_out += ", ";
    m_firstMember = false;
    m_out += JsonString(key);
    m_out += ": ";
}

void CJsonArrayWriter::String(std::string_view key, std::string_view value)
{
    Key(key);
    m_out += JsonString(value);
}

void CJsonArrayWriter::Number(std::string_view key, std::string_view number)
{
    Key(key);
    m_out += number;
}

void CJsonArrayWriter::Integer(std::string_view key, std::int64_t value)
{
    Number(key, StrFormat("%lld", static_cast<long long>(value)));
}

void CJsonArrayWriter::Unsigned(std::string_view key, std::uint64_t value)
{
    Number(key, StrFormat("%llu", static_cast<unsigned long long>(value)));
}

void CJsonArrayWriter::Null(std::string_view key)
{
    Key(key);
    m_out += "null";
}

void CJsonArrayWriter::EndObject()
{
    m_out += '}';
}

std::string CJsonArrayWriter::Finish()
{
    // Without objects the bracket closes on the same line, as "[]".
    m_out += m_firstObject ? "]\n" : "\n]\n";
    return std::move(m_out);
}
