// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The shared file icon list: _NET_WM_ICON, GIO's desktop entries and MIME icons, slots per process.
#include "SystemIcons.h"

// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStyle>

#include <unordered_set>

#include "sysinfo/WindowServices.h"

namespace {

constexpr std::uint32_t kSmallIconSize = 16;

// A GIO icon as a Qt icon: a themed icon by its names, a file icon by its file.
QIcon FromGIcon(GIcon* icon)
{
    if (!icon)
        return {};
    if (G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        for (; names && *names; ++names) {
            const QIcon q = QIcon::fromTheme(QString::fromUtf8(*names));
            if (!q.isNull())
                return q;
        }
        return {};
    }
    if (G_IS_FILE_ICON(icon)) {
        GFile* file = g_file_icon_get_file(G_FILE_ICON(icon));
        gchar* path = file ? g_file_get_path(file) : nullptr;
        QIcon q;
        if (path && QFileInfo::exists(QString::fromUtf8(path)))
            q = QIcon(QString::fromUtf8(path));
        g_free(path);
        return q;
    }
    return {};
}

QString Resolved(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

}  // namespace

QIcon IconFromWindowIcon(const WindowIcon& icon)
{
    if (icon.Empty() || icon.pixels.size() < static_cast<std::size_t>(icon.width) * icon.height)
        return {};
    QImage image(static_cast<int>(icon.width), static_cast<int>(icon.height),
                 QImage::Format_ARGB32);
    for (std::uint32_t y = 0; y < icon.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < icon.width; ++x)
            line[x] = icon.pixels[static_cast<std::size_t>(y) * icon.width + x];
    }
    return QIcon(QPixmap::fromImage(image));
}

CSystemImageList& GetSystemImageList()
{
    // Let go at exit rather than destroyed: icons outlive the application object otherwise.
    static CSystemImageList* list = new CSystemImageList;
    return *list;
}

int GetSystemIconIndex(const QString& path, CWindowServices* windows, ProcessId pid, bool hasWindow)
{
    return GetSystemImageList().IconIndex(path, windows, pid, hasWindow);
}

CSystemImageList::CSystemImageList()
{
    QStyle* style = QApplication::style();
    m_icons.push_back(style ? style->standardIcon(QStyle::SP_FileIcon) : QIcon());
    m_icons.push_back(style ? style->standardIcon(QStyle::SP_ComputerIcon) : QIcon());
}

int CSystemImageList::Add(const QIcon& icon)
{
    if (!m_freeSlots.empty()) {
        const int slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        m_icons[static_cast<std::size_t>(slot)] = icon;
        return slot;
    }
    m_icons.push_back(icon);
    return static_cast<int>(m_icons.size()) - 1;
}

void CSystemImageList::KeepProcesses(const std::vector<ProcessId>& live)
{
    const std::unordered_set<ProcessId> alive(live.begin(), live.end());
    for (auto it = m_byProcess.begin(); it != m_byProcess.end();) {
        if (alive.count(it->first)) {
            ++it;
            continue;
        }
        for (const ProcessIcon& icon : it->second) {
            if (!icon.owned)
                continue;
            m_icons[static_cast<std::size_t>(icon.index)] = QIcon();
            m_freeSlots.push_back(icon.index);
        }
        it = m_byProcess.erase(it);
    }
}

QIcon CSystemImageList::Icon(int index) const
{
    return index >= 0 && index < Count() ? m_icons[static_cast<std::size_t>(index)] : QIcon();
}

void CSystemImageList::LoadDesktopEntries()
{
    m_entriesLoaded = true;
    GList* apps = g_app_info_get_all();
    for (GList* l = apps; l; l = l->next) {
        GAppInfo* app = G_APP_INFO(l->data);
        const char* exe = g_app_info_get_executable(app);
        GIcon* icon = g_app_info_get_icon(app);
        if (!exe || !*exe || !icon)
            continue;
        gchar* full = g_find_program_in_path(exe);
        if (full) {
            const QString key = Resolved(QString::fromUtf8(full));
            if (!m_entryIcons.count(key)) {
                const QIcon q = FromGIcon(icon);
                if (!q.isNull())
                    m_entryIcons.emplace(key, q);
            }
        }
        g_free(full);
    }
    g_list_free_full(apps, g_object_unref);
}

QIcon CSystemImageList::DesktopEntryIcon(const QString& path)
{
    if (!m_entriesLoaded)
        LoadDesktopEntries();
    auto it = m_entryIcons.find(Resolved(path));
    return it == m_entryIcons.end() ? QIcon() : it->second;
}

int CSystemImageList::IconIndex(const QString& path, CWindowServices* windows, ProcessId pid,
                                bool hasWindow)
{
    if (path.isEmpty())
        return 1;  // kernel threads and processes whose file is unknown
    const bool byWindow = windows && hasWindow && pid != kNoProcess;
    if (!byWindow) {
        if (auto it = m_byPath.find(path); it != m_byPath.end())
            return it->second;
        bool added = false;
        const int index = LookUp(path, windows, pid, false, added);
        m_byPath.emplace(path, index);
        return index;
    }
    std::vector<ProcessIcon>& known = m_byProcess[pid];
    for (const ProcessIcon& icon : known)
        if (icon.path == path)
            return icon.index;
    bool added = false;
    const int index = LookUp(path, windows, pid, true, added);
    known.push_back({path, index, added});
    return index;
}

int CSystemImageList::LookUp(const QString& path, CWindowServices* windows, ProcessId pid,
                             bool byWindow, bool& added)
{
    added = false;
    QIcon icon;
    if (byWindow) {
        const WindowId main = FindMainWindow(*windows, pid);
        if (main != kNoWindow)
            icon = IconFromWindowIcon(windows->GetWindowIcon(main, kSmallIconSize));
    }
    if (icon.isNull())
        icon = DesktopEntryIcon(path);
    if (icon.isNull()) {
        static const QMimeDatabase mimes;
        const QMimeType type = mimes.mimeTypeForFile(path);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    if (!icon.isNull()) {
        added = true;
        return Add(icon);
    }
    return QFileInfo(path).isExecutable() ? 1 : 0;
}
