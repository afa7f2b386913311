// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A bounded list of typed texts, unique regardless of case, in the order first added.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

// An ordered list of texts without two entries equal regardless of case; entries keep the order
// in which they were first added. The list is bounded, so that a settings file that grew or was
// damaged costs a bounded read: at most kMaxEntries entries (a new entry then pushes out the
// oldest one) of at most kMaxEntryLength bytes each.
class HistoryList {
public:
    // Far beyond what a person types into the Create Process and Find Module dialogs.
    static constexpr std::size_t kMaxEntries = 1000;
    // PATH_MAX: the longest path the system resolves; a program's or a module's name typed
    // into the dialogs cannot usefully be longer. Counted in bytes of UTF-8.
    static constexpr std::size_t kMaxEntryLength = 4096;

    // Appends the text unless an entry equal to it regardless of case exists, or the text is
    // longer than kMaxEntryLength; true when appended. An empty text is a valid entry. A full
    // list drops its oldest entry to take the new one.
    bool AddUnique(const std::string& text);
    void Clear();
    const std::vector<std::string>& Entries() const { return m_entries; }
    std::size_t Size() const { return m_entries.size(); }

private:
    std::vector<std::string> m_entries;
    // The lower-cased copies of the entries: finding an equal entry is one look-up, so loading
    // a full list takes linear time.
    std::unordered_set<std::string> m_keys;
};
