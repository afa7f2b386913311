// Kestrum - process viewer and task manager.
#pragma once

#include <QIcon>
#include <QString>

#include <unordered_map>
#include <vector>

#include "sysinfo/ProcessEnum.h"
#include "sysinfo/WindowServices.h"



// The program's one shared list of small file icons, which every list shows. An icon is looked
// up once per file (per process for a program with a window) and kept for the run:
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
    int Count() const { return static_cast<int>(m_icons.size()); }

private:
    CSystemImageList();
    friend CSystemImageList& GetSystemImageList();
    int Add(const QIcon& icon);
    QIcon DesktopEntryIcon(const QString& path);
    void LoadDesktopEntries();

    std::vector<QIcon> m_icons;
    std::unordered_map<QString, int> m_byKey;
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
