// Kestrum - process viewer and task manager.
#pragma once

#include <string>
#include <vector>

// The text of an exported list: the header line (each header followed by a tab), a rule of "-"
// as long as the header line in characters (at least one), then one line per row (each cell
// followed by a tab). Every line ends with eol.
std::string FormatListText(const std::vector<std::string>& headers,
                           const std::vector<std::vector<std::string>>& rows,
                           const std::string& eol);
