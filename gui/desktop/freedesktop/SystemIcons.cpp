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
#include <QIconEngine>
#include <QImage>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QThreadPool>

#include <memory>
#include <unordered_set>

#include "sysinfo/WindowServices.h"

namespace {

constexpr std::uint32_t kSmallIconSize = 16;
// A file's icon not drawn for this many refreshes of the process list (a minute at the highest
// rate) is let go; it is looked up again when it is drawn next.
constexpr std::uint64_t kIdleRounds = 60;

QString Resolved(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// An icon whose look-up waits until something draws it.
class CDeferredIconEngine final : public QIconEngine {
public:
    explicit CDeferredIconEngine(std::shared_ptr<std::function<QIcon()>> resolve)
        : m_resolve(std::move(resolve))
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Resolved().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Resolved().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return Resolved().pixmap(size, scale, mode, state);
    }
    // Layout asks this for every row it measures: the size asked for, without a look-up.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new CDeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("KesDeferredIcon"); }

private:
    const QIcon& Resolved()
    {
        if (m_resolve) {
            m_icon = (*m_resolve)();
            m_resolve.reset();
        }
        return m_icon;
    }

    std::shared_ptr<std::function<QIcon()>> m_resolve;
    QIcon m_icon;
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> resolve)
{
    return QIcon(
        new CDeferredIconEngine(std::make_shared<std::function<QIcon()>>(std::move(resolve))));
}

QIcon DeferredSystemIcon(const QString& path, CWindowServices* windows, ProcessId pid,
                         bool hasWindow)
{
    return DeferredIcon([path, windows, pid, hasWindow] {
        CSystemImageList& icons = GetSystemImageList();
        return icons.Icon(icons.IconIndex(path, windows, pid, hasWindow));
    });
}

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
    // GIO reads every desktop entry of the system: tens of milliseconds the window does not
    // wait for.
    QThreadPool::globalInstance()->start([this] {
        auto entries = std::make_shared<EntryIndex>(ReadDesktopEntries());
        QMetaObject::invokeMethod(
            this, [this, entries] { SetDesktopEntries(std::move(*entries)); },
            Qt::QueuedConnection);
    });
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

void CSystemImageList::Free(int index)
{
    m_icons[static_cast<std::size_t>(index)] = QIcon();
    m_freeSlots.push_back(index);
}

void CSystemImageList::KeepProcesses(const std::vector<ProcessId>& live)
{
    const std::unordered_set<ProcessId> alive(live.begin(), live.end());
    for (auto it = m_byProcess.begin(); it != m_byProcess.end();) {
        if (alive.count(it->first)) {
            ++it;
            continue;
        }
        for (const ProcessIcon& icon : it->second)
            if (icon.owned)
                Free(icon.index);
        it = m_byProcess.erase(it);
    }
    ++m_round;
    std::erase_if(m_byPath, [this](const auto& entry) {
        const FileIcon& icon = entry.second;
        if (m_round - icon.usedAt <= kIdleRounds)
            return false;
        if (icon.owned)
            Free(icon.index);
        return true;
    });
}

QIcon CSystemImageList::Icon(int index) const
{
    return index >= 0 && index < Count() ? m_icons[static_cast<std::size_t>(index)] : QIcon();
}

CSystemImageList::EntryIndex CSystemImageList::ReadDesktopEntries()
{
    // A pool thread: GIO and file names only, no icons (those are the GUI thread's).
    EntryIndex entries;
    GList* apps = g_app_info_get_all();
    for (GList* l = apps; l; l = l->next) {
        GAppInfo* app = G_APP_INFO(l->data);
        const char* exe = g_app_info_get_executable(app);
        GIcon* icon = g_app_info_get_icon(app);
        if (!exe || !*exe || !icon)
            continue;
        EntryIcon named;
        if (G_IS_THEMED_ICON(icon)) {
            const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
            for (; names && *names; ++names)
                named.names << QString::fromUtf8(*names);
        } else if (G_IS_FILE_ICON(icon)) {
            GFile* file = g_file_icon_get_file(G_FILE_ICON(icon));
            gchar* path = file ? g_file_get_path(file) : nullptr;
            if (path && QFileInfo::exists(QString::fromUtf8(path)))
                named.file = QString::fromUtf8(path);
            g_free(path);
        }
        if (named.names.isEmpty() && named.file.isEmpty())
            continue;
        gchar* full = g_find_program_in_path(exe);
        if (full)
            entries[Resolved(QString::fromUtf8(full))].push_back(std::move(named));
        g_free(full);
    }
    g_list_free_full(apps, g_object_unref);
    return entries;
}

void CSystemImageList::SetDesktopEntries(EntryIndex entries)
{
    m_entries = std::move(entries);
    m_entriesReady = true;
    // What was found for a file with a desktop entry, before the entries were there, is looked
    // up again as it is drawn; the others stay as they are.
    auto hasEntry = [this](const QString& path) { return m_entries.count(Resolved(path)) != 0; };
    bool changed = false;
    std::erase_if(m_byPath, [&](const auto& entry) {
        if (!hasEntry(entry.first))
            return false;
        if (entry.second.owned)
            Free(entry.second.index);
        changed = true;
        return true;
    });
    for (auto& [pid, icons] : m_byProcess) {
        std::erase_if(icons, [&](const ProcessIcon& icon) {
            if (!hasEntry(icon.path))
                return false;
            if (icon.owned)
                Free(icon.index);
            changed = true;
            return true;
        });
    }
    if (changed)
        emit IconsChanged();
}

QIcon CSystemImageList::ThemeIcon(const QString& name)
{
    if (name.isEmpty())
        return {};
    // A name the theme lacks costs a walk of every folder of the theme and its parents: once.
    auto [it, added] = m_themeIcons.try_emplace(name);
    if (added) {
        ++m_themeLookUps;
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            it->second = icon;
    }
    return it->second;
}

QIcon CSystemImageList::DesktopEntryIcon(const QString& path)
{
    if (!m_entriesReady || m_entries.empty())
        return {};
    auto it = m_entries.find(Resolved(path));
    if (it == m_entries.end())
        return {};
    // The first entry that names an icon the system has, as GIO lists them.
    for (const EntryIcon& entry : it->second) {
        if (!entry.file.isEmpty())
            return QIcon(entry.file);
        for (const QString& name : entry.names)
            if (QIcon icon = ThemeIcon(name); !icon.isNull())
                return icon;
    }
    return {};
}

int CSystemImageList::IconIndex(const QString& path, CWindowServices* windows, ProcessId pid,
                                bool hasWindow)
{
    if (path.isEmpty())
        return 1;  // kernel threads and processes whose file is unknown
    const bool byWindow = windows && hasWindow && pid != kNoProcess;
    if (!byWindow) {
        if (auto it = m_byPath.find(path); it != m_byPath.end()) {
            it->second.usedAt = m_round;
            return it->second.index;
        }
        bool added = false;
        const int index = LookUp(path, windows, pid, false, added);
        m_byPath.emplace(path, FileIcon{index, added, m_round});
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
    ++m_lookUps;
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
        icon = ThemeIcon(type.iconName());
        if (icon.isNull())
            icon = ThemeIcon(type.genericIconName());
    }
    if (!icon.isNull()) {
        added = true;
        return Add(icon);
    }
    return QFileInfo(path).isExecutable() ? 1 : 0;
}
