// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Reading and editing a private-profile file in UTF-8 or UTF-16, keeping its other lines.
#include "util/IniFile.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>

#include "util/FileIo.h"
#include "util/TextUtil.h"

namespace {

// Holds a profile file as a list of lines, each with its original text and, for a section header
// or key, the parsed name and value. Loading decodes the bytes to UTF-8 and parses them; look-ups
// find the header first and then search the lines down to the next header. Setting a value
// replaces or inserts one line, so the other lines keep their text and order. Saving joins the
// lines again, so a file read as UTF-16 is written back as UTF-8.
bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// Names match regardless of case; the plain comparison first spares the upper-casing when the
// spelling is the same.
bool SameName(const std::string& a, const std::string& b)
{
    return a == b || ToUpperInvariant(a) == ToUpperInvariant(b);
}

std::string DecodeUtf16(const std::string& bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t i) {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char32_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };
    for (std::size_t i = 1; i < units; ++i) {  // unit 0 is the byte order mark
        const char32_t u = unitAt(i);
        // A high and a low surrogate make one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A surrogate without its partner becomes U+FFFD below, since UTF-8
        // cannot hold it.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    // An odd last byte cannot be a character.
    if (bytes.size() % 2 != 0)
        AppendUtf8(out, 0xFFFD);
    return out;
}

// The value as Windows profile reading returns it: spaces around it dropped, then one pair of
// matching quotes that encloses it whole.
std::string ReadValue(const std::string& raw)
{
    std::string value(Trim(raw));
    // The size test keeps a lone quote character, which is its own first and last, from counting
    // as a pair. Blanks inside the quotes survive, as the trimming is already done.
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// The text that ReadValue turns back into value.
std::string WriteValue(std::string value)
{
    // A line break would end the key's line and turn the rest of the value into a line of its own
    // on the next read.
    for (char& c : value) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    // Quotes are added only where ReadValue would otherwise strip something. A value already in
    // quotes gets a second pair: "x" is written as ""x"", and reading takes off just the outer
    // one.
    const bool changedByReading =
        !value.empty() &&
        (IsBlank(value.front()) || IsBlank(value.back()) ||
         (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
    return changedByReading ? "\"" + value + "\"" : value;
}

// For section and key names, which must stay on one line just as values do.
std::string SingleLine(std::string text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

}  // namespace

// The byte order mark alone picks the encoding and is not part of the result; without one the
// bytes are returned unchanged, not checked for being UTF-8.
std::string DecodeTextFileBytes(const std::string& bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return bytes.substr(3);
    if (bytes.starts_with("\xFF\xFE"))
        return DecodeUtf16(bytes, false);
    if (bytes.starts_with("\xFE\xFF"))
        return DecodeUtf16(bytes, true);
    return bytes;
}

// The old lines are dropped before the file is opened, so after a failure the object is empty and
// SetString can still fill it.
bool CIniFile::Load(const std::string& path)
{
    m_lines.clear();
    // assign, not = "\n": g++ 12 at -O3 warns falsely of an overlapping copy (-Wrestrict).
    m_eol.assign(1, '\n');
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    Parse(bytes);
    return true;
}

// errno is set only on failure, so it means something only when the result is false.
bool CIniFile::Save(const std::string& path) const
{
    const int error = WriteFileAtomically(path, Text());
    if (error != 0)
        errno = error;
    return error == 0;
}

void CIniFile::Parse(const std::string& bytes)
{
    m_lines.clear();
    m_eol.assign(1, '\n');
    std::string text = DecodeTextFileBytes(bytes);
    // Further byte order marks at the start are not part of the first line either; dropping
    // them all keeps Text() from starting with one, so what is written reads back the same.
    while (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    bool eolSeen = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        Line line;
        line.text = text.substr(pos, end - pos);
        std::size_t next = end;
        if (end < text.size()) {
            // "\r\n" counts as one break, and a lone "\r" or "\n" as one too. The first break
            // found becomes the ending that Text gives every line, so mixed endings are evened out
            // on saving.
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            if (!eolSeen) {
                m_eol = crlf ? "\r\n" : std::string(1, text[end]);
                eolSeen = true;
            }
            next = end + (crlf ? 2 : 1);
        }
        const std::string trimmed(Trim(line.text));
        // The name ends at the first "]", and text after it is ignored; without a "]" the rest of
        // the line is the name.
        if (!trimmed.empty() && trimmed[0] == '[') {
            const std::size_t close = trimmed.find(']');
            line.kind = Line::Kind::Section;
            line.name =
                Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else if (!trimmed.empty() && trimmed[0] != ';') {
            // Only the first "=" separates, so "a=b=c" is key "a" with value "b=c". A line without
            // one is kept as text but is not found by look-ups.
            const std::size_t equals = trimmed.find('=');
            if (equals != std::string::npos) {
                line.kind = Line::Kind::Key;
                line.name = Trim(trimmed.substr(0, equals));
                line.value = ReadValue(trimmed.substr(equals + 1));
            }
        }
        m_lines.push_back(std::move(line));
        pos = next;
    }
}

// Each line gets an ending, so a last line that had none in the file gains one.
std::string CIniFile::Text() const
{
    std::string out;
    for (const Line& line : m_lines) {
        out += line.text;
        out += m_eol;
    }
    // Bytes that are no UTF-8 are kept as they were read; at the very start, those of a UTF-16
    // byte order mark would make the text read back as UTF-16. A UTF-8 mark in front of them
    // keeps it UTF-8.
    if (out.starts_with("\xFF\xFE") || out.starts_with("\xFE\xFF"))
        out.insert(0, "\xEF\xBB\xBF");
    return out;
}

// The first of several sections with the same name wins; keys under a later one are not seen.
std::size_t CIniFile::FindSection(const std::string& section) const
{
    const std::string name(Trim(section));
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Kind::Section && SameName(m_lines[i].name, name))
            return i;
    }
    return std::string::npos;
}

// header must be an index that FindSection found: npos + 1 wraps to 0, and the search would then
// cover the lines ahead of the first section.
std::size_t CIniFile::FindKey(std::size_t header, const std::string& key) const
{
    const std::string name(Trim(key));
    for (std::size_t i = header + 1; i < m_lines.size() && m_lines[i].kind != Line::Kind::Section;
         ++i) {
        if (m_lines[i].kind == Line::Kind::Key && SameName(m_lines[i].name, name))
            return i;
    }
    return std::string::npos;
}

bool CIniFile::HasSection(const std::string& section) const
{
    return FindSection(section) != std::string::npos;
}

// The default stands in for a missing section or key only; a key with nothing after "=" gives an
// empty string.
std::string CIniFile::GetString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const
{
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return defaultValue;
    const std::size_t line = FindKey(header, key);
    return line == std::string::npos ? defaultValue : m_lines[line].value;
}

// Reads an optional sign and the digits after it, and stops at the first other character: "12abc"
// gives 12. A key that is present but has no leading number gives 0, not the default.
std::int64_t CIniFile::GetInt(const std::string& section, const std::string& key,
                              std::int64_t defaultValue) const
{
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return defaultValue;
    const std::size_t line = FindKey(header, key);
    if (line == std::string::npos)
        return defaultValue;
    const std::string& text = m_lines[line].value;
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
    std::uint64_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        if (magnitude > kLimit) {
            magnitude = kLimit;
            break;
        }
    }
    return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

void CIniFile::SetString(const std::string& section, const std::string& key,
                         const std::string& value)
{
    const std::string sectionName = SingleLine(std::string(Trim(section)));
    const std::string keyName = SingleLine(std::string(Trim(key)));
    Line keyLine;
    keyLine.kind = Line::Kind::Key;
    keyLine.name = keyName;
    keyLine.text = keyName + "=" + WriteValue(value);
    // The stored value is read back from the line just built, so GetString returns now what it
    // would return after saving and loading.
    keyLine.value = ReadValue(keyLine.text.substr(keyName.size() + 1));

    std::size_t header = FindSection(sectionName);
    // A new section goes to the end of the file, with the key right below its header.
    if (header == std::string::npos) {
        Line headerLine;
        headerLine.kind = Line::Kind::Section;
        headerLine.name = sectionName;
        headerLine.text = "[" + sectionName + "]";
        m_lines.push_back(std::move(headerLine));
        m_lines.push_back(std::move(keyLine));
        return;
    }
    const std::size_t existing = FindKey(header, keyName);
    // The whole line is replaced, so the key takes the caller's spelling and any blanks around the
    // old "=" go.
    if (existing != std::string::npos) {
        m_lines[existing] = std::move(keyLine);
        return;
    }
    // After the section's last key, so blank lines and comments that close the section stay
    // where they are.
    std::size_t insertAt = header + 1;
    // With the header at 4, keys at 5 and 6 and a blank line at 7, the new key goes in at 7 and
    // the blank moves to 8. A section without keys takes it right below the header.
    for (std::size_t i = header + 1; i < m_lines.size() && m_lines[i].kind != Line::Kind::Section;
         ++i) {
        if (m_lines[i].kind == Line::Kind::Key)
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(keyLine));
}
