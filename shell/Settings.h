// Kestrum - process viewer and task manager.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

#include "util/HistoryList.h"

// The program's persistent settings, in QSettings' native format under organisation
// "Tarvelsoft", application "Kestrum" (the registry key on Windows, an INI file under the
// user's configuration folder on Linux).
//
// CSettings holds the members read once at first use and written once at exit; the single
// values (sort states, toolbar layout, bar layout) are read and written by their owners
// through ReadSettingDword/WriteSettingDword and ReadSettingBytes/WriteSettingBytes.
class CSettings {
public:
    HistoryList processHistory;                          // "Processes"
    std::uint32_t killWait = 5;                          // "ProcessKillWait"
    std::uint32_t waitForTermination = 1;                // "WaitProcessTermination"
    std::uint32_t processCreatingOptions = 0;            // "ProcessCreatingOptions"
    std::atomic<std::uint32_t> reportOnFailedTerm{1};   // "ReportOnFailedProcessTerm"; a kill
                                                         // worker may clear it
    std::uint32_t gridLines = 0;                         // "GridLines"
    std::uint32_t showAppsOnly = 0;                      // "ShowAppsOnly"
    HistoryList moduleHistory;                           // "FindedModules"

    // False when the store cannot be read; the defaults then stand.
    bool LoadSettings();
    // False when the store cannot be written.
    bool SaveSettings();
};

// The one settings object, loaded on the first call.
CSettings& GetSettings();

// Single values of the same store. Read leaves the variable unchanged when the value is absent
// or unreadable; it returns false only when the store cannot be opened.
bool ReadSettingDword(const QString& name, std::uint32_t& value);
bool WriteSettingDword(const QString& name, std::uint32_t value);
bool ReadSettingBytes(const QString& name, QByteArray& value);
bool WriteSettingBytes(const QString& name, const QByteArray& value);
