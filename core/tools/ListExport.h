// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The text of an exported list: escaped cells, header line, rule and rows.
#pragma once

#include <string>
#include <vector>

// The cells of a row as an exported list holds them: each through EscapeControlText (controls,
// invalid bytes and backslashes as visible escapes), so the row stays one line with its columns.
std::vector<std::string> EscapeCells(const std::vector<std::string>& cells);

// The text of an exported list, from cells in their exported form (EscapeCells): the header line (each header followed by a tab), a rule of "-"
// as long as the header line in characters (at least one), then one line per row (each cell
// followed by a tab). Every line ends with eol.
std::string FormatListText(const std::vector<std::string>& headers,
                           const std::vector<std::vector<std::string>>& rows,
                           const std::string& eol);

// FormatListText of cells as they are: headers and cells go through EscapeCells first.
std::string EscapedListText(const std::vector<std::string>& headers,
                            const std::vector<std::vector<std::string>>& rows,
                            const std::string& eol);
