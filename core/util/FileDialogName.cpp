// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A file dialog's initial name and the split of its filter text.
#include "util/FileDialogName.h"

#include <cstring>

// Cleans a suggested file name, and cuts a filter text into entries in two passes: first into
// parts at each "|", then the parts in pairs, with the second of a pair cut again at ";".
std::string FileDialogInitialName(const std::string& name)
{
    std::string out = name;
    // The NUL test comes first because strchr also finds the terminator of its set, so a NUL
    // inside the name would become "_".
    for (char& c : out)
        if (c != '\0' && std::strchr(":\\/?\"><|", c))
            c = '_';
    return out;
}

std::vector<FileDialogFilter> ParseFileDialogFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos) {
            if (start < filter.size())
                parts.push_back(filter.substr(start));
            break;
        }
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileDialogFilter> out;
    // A last name without a pattern part is dropped: "A|*.a|B" gives one entry.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;
        FileDialogFilter f;
        f.name = parts[i];
        std::size_t p = 0;
        const std::string& list = parts[i + 1];
        while (p <= list.size()) {
            std::size_t semi = list.find(';', p);
            if (semi == std::string::npos)
                semi = list.size();
            std::string pattern = list.substr(p, semi - p);
            if (pattern == "*.*")
                pattern = "*";
            if (!pattern.empty())
                f.patterns.push_back(pattern);
            p = semi + 1;
        }
        out.push_back(std::move(f));
    }
    return out;
}
