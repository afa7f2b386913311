// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The persistent settings in QSettings' native format: members, single values, history lists.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

#include "util/HistoryList.h"

class QComboBox;

// The program's persistent settings, in QSettings' native format under organisation
// "Tarvelsoft", application "Kestrum" (the registry key on Windows, an INI file under the
// user's configuration folder on Linux).
//
// CSettings holds the members read once at first use and written once at exit; the single
// values (sort states, toolbar layout, bar layout) are read and written by their owners
// through ReadSettingDword/WriteSettingDword and ReadSettingBytes/WriteSettingBytes. Writing a
// QSettings file rewrites the whole file, so single values are kept in memory until the next
// SaveSettings (at exit) or FlushSettings (a dialog that saves at once): the file is written
// once, with everything.
//
// Numbers are stored as unsigned 32-bit values (REG_DWORD in the registry, decimal text in the
// INI file); a stored value that is not such a number is ignored and the default stands. A
// history list named N is N + "Count" and the texts N + "0", N + "1", ...; values beyond the
// count, left from a longer list, are neither read nor deleted.
class CSettings {
public:
    HistoryList processHistory;                        // "Processes"
    std::uint32_t killWait = 5;                        // "ProcessKillWait"
    std::uint32_t waitForTermination = 1;              // "WaitProcessTermination"
    std::uint32_t processCreatingOptions = 0;          // "ProcessCreatingOptions"
    std::atomic<std::uint32_t> reportOnFailedTerm{1};  // "ReportOnFailedProcessTerm"; a kill
                                                       // worker may clear it
    std::uint32_t gridLines = 0;                       // "GridLines"
    std::uint32_t showAppsOnly = 0;                    // "ShowAppsOnly"
    HistoryList moduleHistory;                         // "FindedModules"

    // False when the store cannot be read or holds nothing yet (the first run); the defaults
    // then stand.
    bool LoadSettings();
    // Writes the members and the pending single values in one write; false when the store
    // cannot be written. A history that its load pruned (entries dropped, duplicates collapsed,
    // a count beyond the bound) is written back as kept: its numbered values beyond the kept
    // entries are removed.
    bool SaveSettings();

private:
    bool m_processHistoryPruned = false;
    bool m_moduleHistoryPruned = false;
};

// A history list's count is read as stored, but at most this many entries are read (what the
// list holds), so a damaged count (2^31, all bits set) costs a bounded read instead of a hang.
inline constexpr std::uint32_t kMaxHistoryEntriesRead = HistoryList::kMaxEntries;

// The one settings object, loaded on the first call.
CSettings& GetSettings();

// Single values of the same store. Read leaves the variable unchanged when the value is absent
// or unreadable; it returns false only when the store cannot be opened. Write keeps the value
// in memory until the next SaveSettings or FlushSettings; false when the store is not writable.
bool ReadSettingDword(const QString& name, std::uint32_t& value);
bool WriteSettingDword(const QString& name, std::uint32_t value);
bool ReadSettingBytes(const QString& name, QByteArray& value);
bool WriteSettingBytes(const QString& name, const QByteArray& value);
// Writes the pending single values now (the customize dialog's layout when it closes).
bool FlushSettings();
// The store is opened once and kept open; this closes it, so that the next use opens it at
// QSettings' user-scope path as it is then (after QSettings::setPath). Pending values stay.
void ReopenSettingsStore();

// Adds every entry of the list to the drop-down's list, in list order (the dialogs pass a fresh,
// empty drop-down).
void FillComboFromList(QComboBox& combo, const HistoryList& list);
// AddUnique for every item of the drop-down's list in display order, then for its edit text
// when that is not empty.
void AddComboToList(const QComboBox& combo, HistoryList& list);
