// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Writing a list as saved-list text or as a JSON array of objects.
#include "tools/ListOutput.h"

#include "tools/ListExport.h"
#include "util/Format.h"
#include "util/JsonWriter.h"
#include "util/TextUtil.h"

// Turns a table of cells into one string, either tab-separated text or a JSON array of objects.
// Column keys and typed cells are prepared first; a writer then takes the columns and format,
// appends each row straight to its output, and hands the result over once at the end.
// FormatListOutput runs that sequence for a whole table, while other callers must keep the same
// order: construct, add rows, finish.
bool ParseListFormat(const std::string& name, ListFormat& out)
{
    // The match is exact, so "JSON" is refused; on false, out keeps its earlier value.
    if (name == "text")
        out = ListFormat::Text;
    else if (name == "json")
        out = ListFormat::Json;
    else
        return false;
    return true;
}

ListValue ListValue::Integer(std::string text, std::int64_t value)
{
    return {std::move(text), ListValueKind::Number, std::to_string(value)};
}

ListValue ListValue::Unsigned(std::string text, std::uint64_t value)
{
    // Kept apart from Integer so that values above the signed 64-bit maximum do not turn negative.
    return {std::move(text), ListValueKind::Number, std::to_string(value)};
}

ListValue ListValue::Decimal(std::string text, double value)
{
    // JSON has no NaN or infinity: those are null.
    if (!(value == value) || value > 1e300 || value < -1e300)
        return Null(std::move(text));
    return {std::move(text), ListValueKind::Number, StrFormat("%.1f", value)};
}

std::string ColumnKeyOf(const std::string& header)
{
    std::string key;
    bool dash = false;
    for (char c : header) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (letter || (c >= 'a' && c <= 'z')) {
            // A dash is written only once a further letter or digit follows, which merges runs and
            // leaves none at either end: " I/O  Reads" gives "i-o-reads". A header without ASCII
            // letters or digits gives an empty key.
            if (dash && !key.empty())
                key += '-';
            key += c;
            dash = false;
        } else {
            dash = true;
        }
    }
    return key;
}

std::vector<ListColumn> ColumnsOfHeaders(const std::vector<std::string>& headers)
{
    std::vector<ListColumn> columns;
    columns.reserve(headers.size());
    for (const std::string& h : headers)
        columns.push_back({ColumnKeyOf(h), h});
    return columns;
}

std::vector<std::vector<ListValue>> TextRows(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::vector<ListValue>> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<ListValue> values;
        values.reserve(row.size());
        for (const std::string& cell : row)
            values.push_back(ListValue::Text(cell));
        out.push_back(std::move(values));
    }
    return out;
}

CListOutputWriter::CListOutputWriter(std::vector<ListColumn> columns, ListFormat format)
    : m_columns(std::move(columns)), m_format(format)
{
    if (m_format != ListFormat::Text)
        return;
    std::vector<std::string> headers;
    headers.reserve(m_columns.size());
    for (const ListColumn& c : m_columns)
        headers.push_back(c.header);
    // With no rows this yields just the header line and rule, to which AddRow appends. The headers
    // are escaped first because FormatListText expects cells in exported form.
    m_text = FormatListText(EscapeCells(headers), {}, "\n");
}

void CListOutputWriter::AddRow(const std::vector<ListValue>& row)
{
    if (m_format == ListFormat::Text) {
        for (const ListValue& v : row) {
            AppendEscapedControlText(m_text, v.text);
            m_text += '\t';
        }
        m_text += '\n';
        return;
    }
    m_json.BeginObject();
    // The columns drive the object, not the row: with three columns and two cells the third key
    // gets an empty string, and surplus cells are dropped. The text branch instead writes whatever
    // cells the row has.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const std::string& key = m_columns[i].key;
        const ListValue empty;
        const ListValue& v = i < row.size() ? row[i] : empty;
        switch (v.kind) {
        case ListValueKind::Number: m_json.Number(key, v.number); break;
        case ListValueKind::Null: m_json.Null(key); break;
        default: m_json.String(key, v.text); break;
        }
    }
    m_json.EndObject();
}

std::string CListOutputWriter::Finish()
{
    // The text is moved out, so the writer must not be used again.
    return m_format == ListFormat::Text ? std::move(m_text) : m_json.Finish();
}

std::string FormatListOutput(const ListTable& table, ListFormat format)
{
    CListOutputWriter writer(table.columns, format);
    for (const auto& row : table.rows)
        writer.AddRow(row);
    return writer.Finish();
}
