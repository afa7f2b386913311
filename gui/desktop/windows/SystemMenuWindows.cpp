// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The system menu's extra items on Windows: InsertMenuW, and their WM_SYSCOMMAND in a subclass.
#include "SystemMenu.h"

#include <windows.h>

#include <commctrl.h>

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// Ours among the window's subclasses: "KS" and "KM".
constexpr UINT_PTR kSubclassId = 0x4B53;
constexpr UINT_PTR kMinimizeSubclassId = 0x4B4D;

// What the subclass needs: the ids it added and whom to tell.
struct SystemMenuHandler {
    QPointer<QWidget> window;
    std::vector<std::uint32_t> ids;
    std::function<void(std::uint32_t)> onCommand;
};

// Sees the window's messages before Qt's own procedure does (the system menu's commands reach
// the window procedure directly, where Qt's native event filters do not see them); takes only
// the ids it added and passes everything else on.
LRESULT CALLBACK SystemMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                DWORD_PTR data)
{
    auto* handler = reinterpret_cast<SystemMenuHandler*>(data);
    if (message == WM_SYSCOMMAND && handler->window) {
        // The exact value: the system's own commands use the low four bits for themselves.
        const auto it = std::find(handler->ids.begin(), handler->ids.end(), wParam);
        if (it != handler->ids.end()) {
            const std::uint32_t command = *it;
            handler->onCommand(command);
            return 0;
        }
    }
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, SystemMenuProc, id);
        delete handler;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MinimizeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                              DWORD_PTR data)
{
    auto* onMinimize = reinterpret_cast<std::function<bool()>*>(data);
    if (message == WM_SYSCOMMAND && wParam == SC_MINIMIZE) {
        if (!(*onMinimize)())
            ::MessageBeep(0xFFFFFFFF);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, MinimizeProc, id);
        delete onMinimize;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// The position of the first separator of the menu; the end when it has none.
UINT FirstSeparator(HMENU menu)
{
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        if (::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) &&
            (info.fType & MFT_SEPARATOR))
            return static_cast<UINT>(i);
    }
    return static_cast<UINT>(std::max(count, 0));
}

}  // namespace

bool AddSystemMenuItems(QWidget* window, const std::vector<SystemMenuItem>& items,
                        std::function<void(std::uint32_t)> onCommand)
{
    if (!window)
        return false;
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    const HMENU menu = hwnd ? ::GetSystemMenu(hwnd, FALSE) : nullptr;
    if (!menu)
        return false;
    auto* handler = new SystemMenuHandler{window, {}, std::move(onCommand)};
    for (const SystemMenuItem& item : items) {
        const std::wstring text = item.text.toStdWString();
        if (!::InsertMenuW(menu, FirstSeparator(menu), MF_BYPOSITION | MF_STRING, item.id,
                           text.c_str()))
            break;
        handler->ids.push_back(item.id);
    }
    if (handler->ids.empty() || !::SetWindowSubclass(hwnd, SystemMenuProc, kSubclassId,
                                                     reinterpret_cast<DWORD_PTR>(handler))) {
        delete handler;
        return false;
    }
    return handler->ids.size() == items.size();
}

bool TakeMinimizeCommand(QWidget* window, std::function<bool()> onMinimize)
{
    if (!window || !onMinimize)
        return false;
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    auto* held = new std::function<bool()>(std::move(onMinimize));
    if (!hwnd || !::SetWindowSubclass(hwnd, MinimizeProc, kMinimizeSubclassId,
                                      reinterpret_cast<DWORD_PTR>(held))) {
        delete held;
        return false;
    }
    return true;
}
