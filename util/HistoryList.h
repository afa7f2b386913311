// Kestrum - process viewer and task manager.
#pragma once

#include <string>
#include <vector>

// An ordered list of texts without two entries equal regardless of case; entries keep the order
// in which they were first added and are never removed.
class HistoryList {
public:
    // Appends the text unless an entry equal to it regardless of case exists; true when
    // appended. An empty text is a valid entry.
    bool AddUnique(const std::string& text);
    void Clear() { m_entries.clear(); }
    const std::vector<std::string>& Entries() const { return m_entries; }
    std::size_t Size() const { return m_entries.size(); }

private:
    std::vector<std::string> m_entries;
};
