// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The tray icon on QSystemTrayIcon, and the off-screen windows standing in Alt+Tab for hidden ones.
#include "TrayIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>

#include "CommandRouter.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"
#include "shell/MenuText.h"

namespace {

// The entry's window. It finds what it stands for through the table of entries by target.
class CAltTabProxyWindow : public QWidget {
public:
    // The entry is made without a parent, so it is a top-level window of its own and stays visible
    // while its target is hidden.
    explicit CAltTabProxyWindow(QWidget* target) : m_target(target)
    {
        setWindowFlags(Qt::Window);
        // Appearing must never take the focus from what the user is doing.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("AltTabProxy"));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_target;
};

// The parameters are a copy, so an entry doesn't depend on the caller's ProxyParams. The window
// pointer is guarded and reads null once the window is deleted.
struct ProxyRecord {
    ProxyParams params;
    QPointer<QWidget> proxy;
};

// One table shared by all AltTabIconWnd objects, which is how a target gets at most one entry
// whichever object asks. The keys are compared by address and never dereferenced, so a lookup
// works even while the target is being destroyed.
QHash<const QWidget*, ProxyRecord>& Proxies()
{
    static QHash<const QWidget*, ProxyRecord> proxies;
    return proxies;
}

void DropRecord(const QWidget* target)
{
    auto it = Proxies().find(target);
    if (it == Proxies().end())
        return;
    // Copied before the erase, which invalidates the iterator. The window is deleted later, not at
    // once, because this can run inside that window's own key handler.
    QPointer<QWidget> proxy = it->proxy;
    Proxies().erase(it);
    if (proxy)
        proxy->deleteLater();
}

// Enter runs in a fixed order: the hook may refuse, then the message runs, then the target is
// shown, and last the entry goes. A refusal leaves the entry in place for another try.
void CAltTabProxyWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto it = Proxies().constFind(m_target.data());
    // A destroyed target makes the guarded pointer null, and no record is stored under null, so
    // Enter is then handled like any other key.
    if (!m_target || it == Proxies().constEnd()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Taken out first: the hook may remove the record.
    const ProxyParams params = it->params;
    // With a CTrayIcon as hook, this call takes the icon out of the tray and drops this very
    // record. The window itself lives until the event loop runs again, so the steps below may
    // still use its members.
    if (params.hook && !params.hook->OnProxyEnter(m_target))
        return;
    if (params.message)
        params.message();
    // The target is tested again because the hook or the message may have destroyed it.
    if (params.showTarget && m_target) {
        m_target->show();
        m_target->raise();
        m_target->activateWindow();
    }
    // Does nothing when the hook has already dropped the record; a second deleteLater on the same
    // window is harmless too.
    DropRecord(m_target.data());
    deleteLater();
}

}  // namespace

AltTabIconWnd::~AltTabIconWnd() = default;

bool AltTabIconWnd::OnProxyEnter(QWidget*)
{
    return true;
}

QWidget* AltTabIconWnd::ProxyOf(const QWidget* target)
{
    const auto it = Proxies().constFind(target);
    return it == Proxies().constEnd() ? nullptr : it->proxy.data();
}

bool AltTabIconWnd::CreateProxy(const ProxyParams& params)
{
    QWidget* target = params.target;
    if (!target || Proxies().contains(target))
        return false;
    auto* proxy = new CAltTabProxyWindow(target);
    ProxyRecord record{params, proxy};
    // Whatever hook the caller put into the parameters is replaced in the stored copy, so Enter
    // asks the object that made the entry.
    record.params.hook = this;
    Proxies().insert(target, record);
    // The entry goes with its target.
    QObject::connect(target, &QObject::destroyed, proxy, [target] { DropRecord(target); });
    proxy->setWindowTitle(QString::fromStdString(AltTabTitle(target->windowTitle().toStdString(),
                                                             params.titleOverride.toStdString(),
                                                             params.titleSuffix.toStdString())));
    proxy->setWindowIcon(target->windowIcon());
    // The window must be shown to be listed by a window switcher, so it is placed out of sight
    // instead of being hidden.
    proxy->setGeometry(-2000, -2000, 10, 10);
    proxy->show();
    return true;
}

void AltTabIconWnd::RemoveProxy(QWidget* target)
{
    DropRecord(target);
}

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent) {}

CTrayIcon::~CTrayIcon()
{
    // Gone with its owner: the icon leaves the tray, the window is not shown.
    delete m_tray;
    m_tray = nullptr;
}

// Enter on the entry does the work of leaving the tray. Returning true lets the key handler go on
// with its own copy of the parameters.
bool CTrayIcon::OnProxyEnter(QWidget*)
{
    RemoveFromTray();
    return true;
}

bool CTrayIcon::SetTipText(const QString& text)
{
    m_tip = QString::fromStdString(CutTrayTip(text.toStdString()));
    Refresh();
    return true;
}

QIcon CTrayIcon::SetIcon(const QIcon& icon)
{
    QIcon previous = m_icon;
    m_icon = icon;
    Refresh();
    return previous;
}

void CTrayIcon::SetMenu(std::uint32_t menuId, cmd::Id defaultItem)
{
    m_menuId = menuId;
    if (defaultItem != 0)
        m_defaultItem = defaultItem;
}

// Without an icon in the tray the new values just stay in the fields; AddToTray calls this again
// once it has made the icon.
void CTrayIcon::Refresh()
{
    if (!m_tray)
        return;
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(m_tip);
}

bool CTrayIcon::AddToTray(QWidget* owner, bool createProxy, const QString* proxySuffix)
{
    if (IsInTray())
        return false;
    bool allow = true;
    // Asked before anything is changed, so a refusal leaves owner, saved state and tray as they
    // were.
    OnBeforeAdd(allow);
    if (!allow)
        return false;
    // A null owner keeps the one given earlier by SetOwner.
    if (owner)
        m_owner = owner;
    // The minimized bit is dropped, or the window would come back minimized. A maximized window
    // that was minimized has the state 2 | 1 = 3 and is remembered as 2, maximized.
    if (m_owner)
        m_ownerState = m_owner->windowState() & ~Qt::WindowMinimized;
    const bool accepted = QSystemTrayIcon::isSystemTrayAvailable();
    if (accepted) {
        m_tray = new QSystemTrayIcon(this);
        Refresh();
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger)
                        LeftClick();
                    else if (reason == QSystemTrayIcon::Context)
                        ShowPopupMenu();
                });
        m_tray->show();
    }
    // Runs even when there is no tray; an override tells the two cases apart by IsInTray().
    OnAdded();
    if (!accepted)
        return false;
    if (createProxy && m_owner) {
        ProxyParams params;
        params.target = m_owner;
        params.showTarget = true;
        params.titleSuffix = proxySuffix
                                 ? *proxySuffix
                                 : QString::fromStdString(LoadString(ids::IDS_ALT_TAB_SUFFIX));
        CreateProxy(params);
    }
    return true;
}

bool CTrayIcon::RemoveFromTray()
{
    bool allow = true;
    OnBeforeRemove(allow);
    if (!allow || !IsInTray())
        return false;
    // Hidden at once but deleted later, because a click reaches this code from inside the icon's
    // own activated signal.
    m_tray->hide();
    m_tray->deleteLater();
    m_tray = nullptr;
    if (m_owner && ProxyOf(m_owner))
        RemoveProxy(m_owner);
    // Called last, when IsInTray() is already false and the Alt+Tab entry is gone, so an override
    // can show the owner or add the icon again.
    OnRemoved();
    return true;
}

void CTrayIcon::LeftClick()
{
    bool allow = true;
    OnLeftClick(allow);
    if (allow)
        RemoveFromTray();
}

void CTrayIcon::OnBeforeMenu(QMenu* menu, bool&)
{
    if (m_defaultItem == 0)
        return;
    for (QAction* a : menu->actions())
        if (CommandOf(a) == m_defaultItem)
            menu->setDefaultAction(a);
}

// Null when no menu is set, the table has no such menu or no popup in it, there is no router, or
// the hook refuses.
QMenu* CTrayIcon::CreatePopupMenu()
{
    const Menu* resource = m_menuId ? FindMenu(m_menuId) : nullptr;
    if (!resource || resource->popups.empty() || !m_router)
        return nullptr;
    QMenu* menu = m_router->BuildMenu(resource->popups.front().items, nullptr);
    bool allow = true;
    OnBeforeMenu(menu, allow);
    if (!allow) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void CTrayIcon::ShowPopupMenu()
{
    // Read before the menu is built, so the menu opens where the click was.
    const QPoint at = QCursor::pos();
    QMenu* menu = CreatePopupMenu();
    if (!menu)
        return;
    // popup() returns at once and nothing else holds the menu, so it has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

void CFrameTrayIcon::OnRemoved()
{
    if (!m_owner)
        return;
    // The state is set before show(), so a window that was maximized appears maximized straight
    // away.
    m_owner->setWindowState(m_ownerState);
    m_owner->show();
    m_owner->raise();
    m_owner->activateWindow();
}
