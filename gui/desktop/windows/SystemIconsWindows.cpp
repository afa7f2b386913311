// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The shared file icon list on Windows: a window's own icon, the shell's icon of the file.
#include "SystemIcons.h"

#include <windows.h>

#include <shellapi.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <memory>
#include <unordered_set>

#include "sysinfo/WindowServices.h"

namespace {

constexpr std::uint32_t kSmallIconSize = 16;
// A file's icon not drawn for this many refreshes of the process list (a minute at the highest
// rate) is let go; it is looked up again when it is drawn next.
constexpr std::uint64_t kIdleRounds = 60;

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

// The small icon a window shows in its title bar: the one it was given (WM_GETICON, asked
// with a time limit so a hung program cannot stop the list), else its class's.
QIcon WindowClassIcon(WindowId id)
{
    const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
    DWORD_PTR answer = 0;
    HICON icon = nullptr;
    for (const WPARAM kind : {WPARAM(ICON_SMALL2), WPARAM(ICON_SMALL), WPARAM(ICON_BIG)}) {
        if (::SendMessageTimeoutW(window, WM_GETICON, kind, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 100,
                                  &answer) &&
            answer) {
            icon = reinterpret_cast<HICON>(answer);
            break;
        }
    }
    if (!icon)
        icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICONSM));
    if (!icon)
        icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICON));
    if (!icon)
        return {};
    // The handle belongs to the window's program: copied into an image, never destroyed here.
    const QImage image = QImage::fromHICON(icon);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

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
    // The shell answers per file (below); there are no desktop entries to read first.
    m_entriesReady = true;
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

QIcon CSystemImageList::ThemeIcon(const QString& name)
{
    if (name.isEmpty())
        return {};
    auto [it, added] = m_themeIcons.try_emplace(name);
    if (added) {
        ++m_themeLookUps;
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            it->second = icon;
    }
    return it->second;
}

// The shell's small icon of the file (the one Explorer shows: an executable's own, a document's
// its type's).
QIcon CSystemImageList::DesktopEntryIcon(const QString& path)
{
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    SHFILEINFOW info{};
    if (!::SHGetFileInfoW(file.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) ||
        !info.hIcon)
        return {};
    const QImage image = QImage::fromHICON(info.hIcon);
    ::DestroyIcon(info.hIcon);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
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
        if (icon.isNull() && main != kNoWindow)
            icon = WindowClassIcon(main);
    }
    if (icon.isNull())
        icon = DesktopEntryIcon(path);
    if (!icon.isNull()) {
        added = true;
        return Add(icon);
    }
    return QFileInfo(path).isExecutable() ? 1 : 0;
}
