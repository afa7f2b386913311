// Kestrum - process viewer and task manager.
#include "util/HistoryList.h"

#include <algorithm>

#include "util/TextUtil.h"

namespace {

// Equal regardless of case, character by character with the simple Unicode lower-case mapping,
// as _wcsicmp compares. CompareText trims blanks at both ends before comparing; the guards keep
// leading and trailing blanks significant ("calc.exe" and "calc.exe " are two entries).
bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return CompareText("|" + a + "|", "|" + b + "|", true) == 0;
}

}

bool HistoryList::AddUnique(const std::string& text)
{
    const bool present = std::any_of(m_entries.begin(), m_entries.end(),
        [&text](const std::string& entry) { return EqualIgnoringCase(entry, text); });
    if (present)
        return false;
    m_entries.push_back(text);
    return true;
}
