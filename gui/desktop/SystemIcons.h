// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The shared list of small file icons every list shows: window, desktop entry, MIME and Qt icons.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "sysinfo/ProcessEnum.h"
#include "sysinfo/WindowServices.h"

// The program's one shared list of small file icons, which every list shows. An icon is looked
// up once per file and kept while lists draw it; a program with a window gets one per process,
// kept while the process lives (KeepProcesses), so the list follows the running processes
// instead of growing with every one that ever ran:
//   1. the icon the program's own main window gives itself (_NET_WM_ICON on X11);
//   2. the icon of the desktop entry that starts the file (GIO's list of applications);
//   3. the icon theme's icon for the file's MIME type;
//   4. Qt's bundled icons (an executable's or a plain file's).
// Looking up costs file-system work (the icon theme's folders, the file's MIME type), so the
// lists ask through DeferredIcon, which looks up only the icons that are drawn. The desktop
// entries are read once, on a pool thread, when the list is created; until they arrive the
// files get their MIME or bundled icon, and IconsChanged() tells the lists to draw again.
// Theme icons are looked up once per name, the ones the theme lacks included.
// GUI thread only.
class CSystemImageList : public QObject {
    Q_OBJECT

public:
    // The index of an icon; 0 (the plain file icon) when nothing better is found.
    int IconIndex(const QString& path, CWindowServices* windows, ProcessId pid, bool hasWindow);
    QIcon Icon(int index) const;
    // The number of slots the list holds (freed slots are used again before new ones).
    int Count() const { return static_cast<int>(m_icons.size()); }
    // Drops the per-process icons of every process not in live, freeing their slots, and the
    // icons of files no list has drawn for a while. An index of a dropped icon is not to be used
    // afterwards; the lists ask for icons as they draw.
    void KeepProcesses(const std::vector<ProcessId>& live);
    // Whether the desktop entries have been read.
    bool DesktopEntriesReady() const { return m_entriesReady; }
    // The number of icons looked up so far (each a walk of the sources above).
    int LookUpCount() const { return m_lookUps; }
    // The number of icon names asked of the icon theme so far.
    int ThemeLookUpCount() const { return m_themeLookUps; }

signals:
    // Icons looked up before the desktop entries arrived have changed: draw them again.
    void IconsChanged();

private:
    struct ProcessIcon {
        QString path;
        int index = 0;
        bool owned = false;  // the slot was added for this process alone
    };
    struct FileIcon {
        int index = 0;
        bool owned = false;
        std::uint64_t usedAt = 0;  // the KeepProcesses round it was last asked for in
    };
    // What a desktop entry names as its icon: theme icon names, or an image file.
    struct EntryIcon {
        QStringList names;
        QString file;
    };
    // Executable (resolved path) -> the icons its desktop entries name, in GIO's order.
    using EntryIndex = std::unordered_map<QString, std::vector<EntryIcon>>;

    CSystemImageList();
    friend CSystemImageList& GetSystemImageList();
    int Add(const QIcon& icon);
    void Free(int index);
    int LookUp(const QString& path, CWindowServices* windows, ProcessId pid, bool byWindow,
               bool& added);
    QIcon DesktopEntryIcon(const QString& path);
    QIcon ThemeIcon(const QString& name);
    static EntryIndex ReadDesktopEntries();
    void SetDesktopEntries(EntryIndex entries);

    std::vector<QIcon> m_icons;
    std::vector<int> m_freeSlots;
    std::unordered_map<QString, FileIcon> m_byPath;
    std::unordered_map<ProcessId, std::vector<ProcessIcon>> m_byProcess;
    EntryIndex m_entries;
    bool m_entriesReady = false;
    // Theme icon name -> the theme's icon, null for a name the theme lacks.
    std::unordered_map<QString, QIcon> m_themeIcons;
    std::uint64_t m_round = 0;
    int m_lookUps = 0;
    int m_themeLookUps = 0;
};

// The shared list, created on first use, let go at exit.
CSystemImageList& GetSystemImageList();
// The index of a file's icon in the shared list (windows and pid: the process running it, for
// its window's icon; none for a plain file).
int GetSystemIconIndex(const QString& path, CWindowServices* windows = nullptr,
                       ProcessId pid = kNoProcess, bool hasWindow = false);

// An icon that calls resolve when it is first drawn (painted or turned into a pixmap) and draws
// what that returns; asking its size looks nothing up. Lists give these as their rows' icons, so
// only the rows on screen cost a look-up.
QIcon DeferredIcon(std::function<QIcon()> resolve);
// A deferred icon of a file from the shared list (see GetSystemIconIndex).
QIcon DeferredSystemIcon(const QString& path, CWindowServices* windows = nullptr,
                         ProcessId pid = kNoProcess, bool hasWindow = false);

// A window icon's pixels as a Qt icon; null for an empty one.
QIcon IconFromWindowIcon(const WindowIcon& icon);
