// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A file's context menu on Windows: the shell's own menu for the file, from its parent folder.
#include "FileMenu.h"

#include <windows.h>

#include <shellapi.h>
// windows.h maps LoadString to the system's LoadStringW; the string table's is meant here.
#undef LoadString
#include <shlobj.h>
#include <shobjidl.h>

#include <commctrl.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include "FileProperties.h"
#include "GuiUtil.h"
#include "res/StringTable.h"

namespace {

// The shell numbers its items from this id on; 0 is "nothing chosen".
constexpr UINT kFirstShellCommand = 1;
constexpr UINT kLastShellCommand = 0x7FFF;

QString Text(std::uint32_t id)
{
    return QString::fromStdString(LoadString(id));
}

std::wstring Native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

HWND OwnerWindow(QWidget* owner)
{
    QWidget* top = owner ? owner->window() : QApplication::activeWindow();
    return top ? reinterpret_cast<HWND>(top->winId()) : nullptr;
}

// A COM interface released when the holder goes.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr()
    {
        if (m_p)
            m_p->Release();
    }
    T** Out() { return &m_p; }
    void** OutVoid() { return reinterpret_cast<void**>(&m_p); }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// The shell's item id list of a path, freed with the holder.
class ItemIdList {
public:
    explicit ItemIdList(const std::wstring& path)
    {
        if (FAILED(::SHParseDisplayName(path.c_str(), nullptr, &m_pidl, 0, nullptr)))
            m_pidl = nullptr;
    }
    ItemIdList(const ItemIdList&) = delete;
    ItemIdList& operator=(const ItemIdList&) = delete;
    ~ItemIdList() { ::CoTaskMemFree(m_pidl); }
    PIDLIST_ABSOLUTE Get() const { return m_pidl; }

private:
    PIDLIST_ABSOLUTE m_pidl = nullptr;
};

class PopupMenu {
public:
    PopupMenu() : m_menu(::CreatePopupMenu()) {}
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    ~PopupMenu()
    {
        if (m_menu)
            ::DestroyMenu(m_menu);
    }
    HMENU Get() const { return m_menu; }

private:
    HMENU m_menu;
};

// Runs a shell verb on the file ("open", "openas", "properties"); false when the shell refused.
bool RunVerb(const QString& path, const wchar_t* verb, HWND owner)
{
    const std::wstring file = Native(path);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpVerb = verb;
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

// While the menu is open, the shell draws and fills its own submenus (Send To, Open With) through
// the owner window's menu messages, which go on to its IContextMenu2/3.
constexpr UINT_PTR kMenuSubclassId = 0x4B46;  // "KF"

LRESULT CALLBACK ShellMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data)
{
    auto* menu = reinterpret_cast<IContextMenu*>(data);
    switch (message) {
    case WM_INITMENUPOPUP:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_MENUCHAR: {
        IContextMenu3* menu3 = nullptr;
        if (SUCCEEDED(menu->QueryInterface(IID_IContextMenu3, reinterpret_cast<void**>(&menu3)))) {
            LRESULT result = 0;
            const HRESULT hr = menu3->HandleMenuMsg2(message, wParam, lParam, &result);
            menu3->Release();
            if (SUCCEEDED(hr))
                return message == WM_MENUCHAR ? result : (message == WM_INITMENUPOPUP ? 0 : TRUE);
        } else if (message != WM_MENUCHAR) {
            IContextMenu2* menu2 = nullptr;
            if (SUCCEEDED(
                    menu->QueryInterface(IID_IContextMenu2, reinterpret_cast<void**>(&menu2)))) {
                const HRESULT hr = menu2->HandleMenuMsg(message, wParam, lParam);
                menu2->Release();
                if (SUCCEEDED(hr))
                    return message == WM_INITMENUPOPUP ? 0 : TRUE;
            }
        }
        break;
    }
    default: break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// The shell's own menu: the item's IContextMenu from its parent folder, tracked at the point and
// its chosen command invoked. False when the shell offered no menu (the caller shows ours).
bool TrackShellMenu(QWidget* owner, const QString& path, QPoint globalPos)
{
    const HWND window = OwnerWindow(owner);
    const ItemIdList item(Native(path));
    if (!item.Get())
        return false;
    ComPtr<IShellFolder> parent;
    PCUITEMID_CHILD child = nullptr;
    if (FAILED(::SHBindToParent(item.Get(), IID_IShellFolder, parent.OutVoid(), &child)))
        return false;
    ComPtr<IContextMenu> menu;
    if (FAILED(parent->GetUIObjectOf(window, 1, &child, IID_IContextMenu, nullptr, menu.OutVoid())))
        return false;
    PopupMenu popup;
    if (!popup.Get() || FAILED(menu->QueryContextMenu(popup.Get(), 0, kFirstShellCommand,
                                                      kLastShellCommand, CMF_NORMAL)))
        return false;
    // The shell works in device pixels.
    const qreal ratio = owner ? owner->devicePixelRatioF() : 1.0;
    const POINT at{static_cast<LONG>(globalPos.x() * ratio),
                   static_cast<LONG>(globalPos.y() * ratio)};
    IContextMenu* raw = menu.operator->();
    const bool forwarding = window && ::SetWindowSubclass(window, ShellMenuProc, kMenuSubclassId,
                                                          reinterpret_cast<DWORD_PTR>(raw));
    const UINT chosen = static_cast<UINT>(::TrackPopupMenuEx(
        popup.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, window, nullptr));
    if (forwarding)
        ::RemoveWindowSubclass(window, ShellMenuProc, kMenuSubclassId);
    if (chosen < kFirstShellCommand)
        return true;  // dismissed: runs nothing
    CMINVOKECOMMANDINFOEX invoke{};
    invoke.cbSize = sizeof invoke;
    invoke.fMask = CMIC_MASK_UNICODE | CMIC_MASK_PTINVOKE;
    invoke.hwnd = window;
    invoke.lpVerb = MAKEINTRESOURCEA(chosen - kFirstShellCommand);
    invoke.lpVerbW = MAKEINTRESOURCEW(chosen - kFirstShellCommand);
    invoke.nShow = SW_SHOWNORMAL;
    invoke.ptInvoke = at;
    menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&invoke));
    return true;
}

}  // namespace

bool OpenContainingFolder(const QString& path)
{
    const QFileInfo info(path);
    const ItemIdList item(Native(info.absoluteFilePath()));
    if (item.Get() && SUCCEEDED(::SHOpenFolderAndSelectItems(item.Get(), 0, nullptr, 0)))
        return true;
    // Explorer's own switch; a Windows path cannot hold a quote, so the quoted path is one
    // argument whatever it holds.
    const std::wstring file = Native(info.absoluteFilePath());
    if (file.find(L'"') == std::wstring::npos) {
        const std::wstring args = L"/select,\"" + file + L"\"";
        if (reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", L"explorer.exe",
                                                      args.c_str(), nullptr, SW_SHOWNORMAL)) > 32)
            return true;
    }
    const std::wstring folder = Native(info.absolutePath());
    return reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr,
                                                     nullptr, SW_SHOWNORMAL)) > 32;
}

QMenu* BuildShellFileMenu(QWidget* owner, const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    const QFileInfo info(path);
    if (!info.exists())
        return nullptr;
    const QString full = info.absoluteFilePath();

    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("ShellFileMenu"));
    QAction* open = menu->addAction(Text(ids::IDS_FILE_MENU_OPEN));
    open->setObjectName(QStringLiteral("open"));
    QObject::connect(open, &QAction::triggered, menu, [full, owner] {
        if (!RunVerb(full, nullptr, OwnerWindow(owner)))
            MessageBeep();
    });
    QAction* with = menu->addAction(Text(ids::IDS_FILE_MENU_OPEN_WITH));
    with->setObjectName(QStringLiteral("openWith"));
    QObject::connect(with, &QAction::triggered, menu, [full, owner] {
        if (!RunVerb(full, L"openas", OwnerWindow(owner)))
            MessageBeep();
    });
    QAction* folder = menu->addAction(Text(ids::IDS_FILE_MENU_OPEN_FOLDER));
    folder->setObjectName(QStringLiteral("openFolder"));
    QObject::connect(folder, &QAction::triggered, menu, [full] { OpenContainingFolder(full); });
    menu->addSeparator();
    QAction* copy = menu->addAction(Text(ids::IDS_FILE_MENU_COPY_PATH));
    copy->setObjectName(QStringLiteral("copyPath"));
    QObject::connect(copy, &QAction::triggered, menu, [full] {
        if (!SetClipboardText(QDir::toNativeSeparators(full)))
            MessageBeep();
    });
    QAction* props = menu->addAction(Text(ids::IDS_FILE_MENU_PROPERTIES));
    props->setObjectName(QStringLiteral("properties"));
    QObject::connect(props, &QAction::triggered, menu,
                     [full, owner] { ShowFileProperties(full, owner); });
    return menu;
}

void ShowShellFileMenu(QWidget* owner, const QString& path, QPoint globalPos)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (TrackShellMenu(owner, QFileInfo(path).absoluteFilePath(), globalPos))
        return;
    QMenu* menu = BuildShellFileMenu(owner, path);
    if (!menu)
        return;
    menu->exec(globalPos);
    delete menu;
}
