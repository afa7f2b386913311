// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The system menu's extra items on Windows: InsertMenuW, and WM_SYSCOMMAND through a native filter.
#include "SystemMenu.h"

#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// Sees the window's system commands before Qt does; takes only the ids it added.
class CSystemMenuFilter final : public QAbstractNativeEventFilter {
public:
    CSystemMenuFilter(QWidget* window, HWND hwnd, std::vector<std::uint32_t> ids,
                      std::function<void(std::uint32_t)> onCommand)
        : m_window(window), m_hwnd(hwnd), m_ids(std::move(ids)), m_onCommand(std::move(onCommand))
    {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (eventType != "windows_generic_MSG" || !m_window)
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->hwnd != m_hwnd || msg->message != WM_SYSCOMMAND)
            return false;
        // The exact value: the system's own commands use the low four bits for themselves.
        const auto it = std::find(m_ids.begin(), m_ids.end(), msg->wParam);
        if (it == m_ids.end())
            return false;
        const std::uint32_t id = *it;
        if (result)
            *result = 0;
        m_onCommand(id);
        return true;
    }

private:
    QPointer<QWidget> m_window;
    HWND m_hwnd;
    std::vector<std::uint32_t> m_ids;
    std::function<void(std::uint32_t)> m_onCommand;
};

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
    if (!window || !QCoreApplication::instance())
        return false;
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    const HMENU menu = hwnd ? ::GetSystemMenu(hwnd, FALSE) : nullptr;
    if (!menu)
        return false;
    std::vector<std::uint32_t> ids;
    for (const SystemMenuItem& item : items) {
        const std::wstring text = item.text.toStdWString();
        if (!::InsertMenuW(menu, FirstSeparator(menu), MF_BYPOSITION | MF_STRING, item.id,
                           text.c_str()))
            return false;
        ids.push_back(item.id);
    }
    auto* filter = new CSystemMenuFilter(window, hwnd, std::move(ids), std::move(onCommand));
    QCoreApplication::instance()->installNativeEventFilter(filter);
    QObject::connect(window, &QObject::destroyed, QCoreApplication::instance(), [filter] {
        QCoreApplication::instance()->removeNativeEventFilter(filter);
        delete filter;
    });
    return true;
}
