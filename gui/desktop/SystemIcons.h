// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The shared list of small file icons every list shows: window, desktop entry, MIME and Qt icons.
#pragma once

#include <QIcon>
#include <QString>

#include <unordered_map>
#include <vector>

#include "sysinfo/ProcessEnum.h"
#include "sysinfo/WindowServices.h"

// The program's one shared list of small file icons, which every list shows. An icon is looked
// up once per file and kept for the run; a program with a window gets one per process, kept
// while the process lives (KeepProcesses), so the list follows the running processes instead of
// growing with every one that ever ran:
//   1. the icon the program's own main window gives itself (_NET_WM_ICON on X11);
//   2. the icon of the desktop entry that starts the file (GIO's list of applications);
//   3. the icon theme's icon for the file's MIME type;
//   4. Qt's bundled icons (an executable's or a plain file's).
// GUI thread only.
class CSystemImageList {
public:
    // The index of an icon; 0 (the plain file icon) when nothing better is found.
    int IconIndex(const QString& path, CWindowServices* windows, ProcessId pid, bool hasWindow);
    QIcon Icon(int index) const;
    // The number of slots the list holds (freed slots are used again before new ones).
    int Count() const { return static_cast<int>(m_icons.size()); }
    // Drops the per-process icons of every process not in live, freeing their slots. An index
    // of a dropped process is not to be used afterwards; the lists ask for icons as they draw.
    void KeepProcesses(const std::vector<ProcessId>& live);

private:
    struct ProcessIcon {
        QString path;
        int index = 0;
        bool owned = false;  // the slot was added for this process alone
    };

    CSystemImageList();
    friend CSystemImageList& GetSystemImageList();
    int Add(const QIcon& icon);
    int LookUp(const QString& path, CWindowServices* windows, ProcessId pid, bool byWindow,
               bool& added);
    QIcon DesktopEntryIcon(const QString& path);
    void LoadDesktopEntries();

    std::vector<QIcon> m_icons;
    std::vector<int> m_freeSlots;
    std::unordered_map<QString, int> m_byPath;
    std::unordered_map<ProcessId, std::vector<ProcessIcon>> m_byProcess;
    // Executable (resolved path) -> icon of the desktop entry that runs it.
    std::unordered_map<QString, QIcon> m_entryIcons;
    bool m_entriesLoaded = false;
};

// The shared list, created on first use, let go at exit.
CSystemImageList& GetSystemImageList();
// The index of a file's icon in the shared list (windows and pid: the process running it, for
// its window's icon; none for a plain file).
int GetSystemIconIndex(const QString& path, CWindowServices* windows = nullptr,
                       ProcessId pid = kNoProcess, bool hasWindow = false);

// A window icon's pixels as a Qt icon; null for an empty one.
QIcon IconFromWindowIcon(const WindowIcon& icon);
