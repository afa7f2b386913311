// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A list for output in any form: columns with keys and headers, cells with text and JSON values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/JsonWriter.h"

// How a list is written: the saved-list text (header, rule, tab-separated rows, visible
// escapes) or a JSON array of objects keyed by the columns' keys.
enum class ListFormat { Text, Json };

// "text" or "json"; false for anything else.
bool ParseListFormat(const std::string& name, ListFormat& out);

enum class ListValueKind { Text, Number, Null };

// One cell: the text every form shows, and for JSON a number (already formatted as a JSON
// number) or null instead of the text.
struct ListValue {
    std::string text;
    ListValueKind kind = ListValueKind::Text;
    std::string number;

    static ListValue Text(std::string text) { return {std::move(text), ListValueKind::Text, {}}; }
    static ListValue Integer(std::string text, std::int64_t value);
    static ListValue Unsigned(std::string text, std::uint64_t value);
    static ListValue Decimal(std::string text, double value);  // one decimal
    static ListValue Null(std::string text) { return {std::move(text), ListValueKind::Null, {}}; }
};

struct ListColumn {
    std::string key;     // the JSON key: lower-case with dashes ("thread-base-priority")
    std::string header;  // the header text of the saved list
};

struct ListTable {
    std::vector<ListColumn> columns;
    std::vector<std::vector<ListValue>> rows;  // each with one value per column
};

// A column key from a header text: lower-case ASCII, every run of other than letters and
// digits one dash, none at the ends ("Thread Base Priority" -> "thread-base-priority",
// "CPU %" -> "cpu").
std::string ColumnKeyOf(const std::string& header);

// Columns from header texts, keyed by ColumnKeyOf.
std::vector<ListColumn> ColumnsOfHeaders(const std::vector<std::string>& headers);
// Rows of text cells.
std::vector<std::vector<ListValue>> TextRows(const std::vector<std::vector<std::string>>& rows);

// The list in a form: Text is EscapedListText with "\n" line ends; Json is an array of one
// object per row, members in column order, strings through JsonString.
std::string FormatListOutput(const ListTable& table, ListFormat format);

// FormatListOutput one row at a time, so a long list is never held twice: rows are written
// into the output as they are added.
class CListOutputWriter {
public:
    CListOutputWriter(std::vector<ListColumn> columns, ListFormat format);
    void AddRow(const std::vector<ListValue>& row);
    // The whole output; the writer is spent.
    std::string Finish();

private:
    std::vector<ListColumn> m_columns;
    ListFormat m_format;
    std::string m_text;
    CJsonArrayWriter m_json;
};
