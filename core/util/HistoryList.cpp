// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Adding to and clearing the bounded list of typed texts, unique regardless of case.
#include "util/HistoryList.h"

#include "util/TextUtil.h"

// Equal regardless of case means character by character with the simple Unicode lower-case
// mapping, as _wcsicmp compares; blanks at both ends count ("calc.exe" and "calc.exe " are two
// entries). Two texts are so equal exactly when their lower-cased copies are.

bool HistoryList::AddUnique(const std::string& text)
{
    if (text.size() > kMaxEntryLength)
        return false;
    std::string key = ToLowerInvariant(text);
    if (m_keys.count(key) != 0)
        return false;
    if (m_entries.size() >= kMaxEntries) {
        m_keys.erase(ToLowerInvariant(m_entries.front()));
        m_entries.erase(m_entries.begin());
    }
    m_keys.insert(std::move(key));
    m_entries.push_back(text);
    return true;
}

void HistoryList::Clear()
{
    m_entries.clear();
    m_keys.clear();
}
