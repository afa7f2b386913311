// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The text of an exported list: escaped cells, tab-separated, under a rule as long as the header.
#include "tools/ListExport.h"

#include "util/TextUtil.h"

namespace {

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t CharacterCount(const std::string& s)
{
    std::size_t n = 0;
    // The top two bits of a continuation byte are 10, so the two bytes C3 A9 count once: C3 is
    // counted, A9 is not.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

void AppendCells(std::string& out, const std::vector<std::string>& cells)
{
    for (const std::string& c : cells) {
        out += c;
        out += '\t';
    }
}

}  // namespace

std::vector<std::string> EscapeCells(const std::vector<std::string>& cells)
{
    std::vector<std::string> out;
    out.reserve(cells.size());
    for (const std::string& c : cells)
        out.push_back(EscapeControlText(c));
    return out;
}

std::string FormatListText(const std::vector<std::string>& headers,
                           const std::vector<std::vector<std::string>>& rows,
                           const std::string& eol)
{
    std::string header;
    AppendCells(header, headers);
    std::string out = header;
    out += eol;
    // Measured on the finished line, tabs included: "PID" and "Name" give 3 + 1 + 4 + 1 = 9
    // dashes.
    const std::size_t width = CharacterCount(header);
    out.append(width > 0 ? width : 1, '-');
    out += eol;
    // Rows are not padded or cut to the number of headers; a short row simply has fewer tabs.
    for (const auto& row : rows) {
        AppendCells(out, row);
        out += eol;
    }
    return out;
}

std::string EscapedListText(const std::vector<std::string>& headers,
                            const std::vector<std::vector<std::string>>& rows,
                            const std::string& eol)
{
    std::vector<std::vector<std::string>> escaped;
    escaped.reserve(rows.size());
    for (const auto& row : rows)
        escaped.push_back(EscapeCells(row));
    // The headers are escaped before the rule is measured, so an escape that lengthens a header
    // lengthens the rule too.
    return FormatListText(EscapeCells(headers), escaped, eol);
}
