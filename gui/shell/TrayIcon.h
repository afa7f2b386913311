// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The tray icon with its tip and popup menu, and the Alt+Tab entry of a hidden window.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "res/CommandIds.h"

class CCommandRouter;
class QMenu;
class QSystemTrayIcon;

class AltTabIconWnd;

// One Alt+Tab entry: what it stands for and what Enter on it does.
struct ProxyParams {
    QPointer<QWidget> target;       // the hidden window the entry stands for
    std::function<void()> message;  // run on Enter before the target is shown; may be empty
    bool showTarget = false;        // Enter shows the target and gives it the focus
    QString titleSuffix;            // after one blank; empty: nothing appended
    QString titleOverride;          // instead of the target's caption when not empty
    AltTabIconWnd* hook = nullptr;  // asked by OnProxyEnter; CreateProxy sets itself
};

// A small captioned window far off the screen that gives a hidden window an entry in the window
// switcher; Enter on it brings the hidden window back. A target has at most one entry.
class AltTabIconWnd {
public:
    virtual ~AltTabIconWnd();

    // False when the target is gone, already has an entry, or the window cannot be made.
    bool CreateProxy(const ProxyParams& params);
    // Removes the target's entry, if it has one.
    void RemoveProxy(QWidget* target);
    // The entry of a target; null when it has none.
    static QWidget* ProxyOf(const QWidget* target);

    // Whether Enter on the entry proceeds.
    virtual bool OnProxyEnter(QWidget* target);
};

// An icon in the desktop's notification area (the tray) for a hidden window, with a tip and a
// popup menu from the menu tables, plus the hidden window's Alt+Tab entry. It is in the tray
// exactly while IsInTray(); tip and icon changes while it is not only take effect at the next add.
class CTrayIcon : public QObject, public AltTabIconWnd {
    Q_OBJECT
public:
    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    bool OnProxyEnter(QWidget* target) override;

    // The tip is cut to 127 characters; an empty tip sets none.
    virtual bool SetTipText(const QString& text);
    QString TipText() const { return m_tip; }
    QIcon SetIcon(const QIcon& icon);
    // The popup menu is the first popup of menu table menuId; defaultItem, unless 0, is shown
    // bold (0 keeps the previous one).
    void SetMenu(std::uint32_t menuId, cmd::Id defaultItem);
    // The menu's commands run along this router (the owner's).
    void SetRouter(CCommandRouter* router) { m_router = router; }
    void SetOwner(QWidget* owner) { m_owner = owner; }

    // True when the tray took the icon; false when it is in the tray already, a hook refused, or
    // there is no tray. With createProxy, the owner also gets its Alt+Tab entry, whose title
    // ends with proxySuffix (null: " - Press ENTER").
    bool AddToTray(QWidget* owner, bool createProxy, const QString* proxySuffix = nullptr);
    bool RemoveFromTray();
    bool IsInTray() const { return m_tray != nullptr; }
    void Refresh();

    QSystemTrayIcon* SystemTrayIcon() const { return m_tray; }
    // The popup menu as the right button shows it; null without a menu. The caller owns it.
    QMenu* CreatePopupMenu();
    // What a click on the icon does (also the tests' way to click).
    void LeftClick();
    void ShowPopupMenu();

protected:
    virtual void OnRemoved() {}
    virtual void OnAdded() {}
    virtual void OnBeforeRemove(bool& /*allow*/) {}
    virtual void OnBeforeAdd(bool& /*allow*/) {}
    virtual void OnLeftClick(bool& /*allow*/) {}
    virtual void OnBeforeMenu(QMenu* menu, bool& allow);

    QPointer<QWidget> m_owner;
    // The owner's state when it went into the tray (the window manager forgets it meanwhile).
    Qt::WindowStates m_ownerState;

private:
    QSystemTrayIcon* m_tray = nullptr;
    CCommandRouter* m_router = nullptr;
    QString m_tip;
    QIcon m_icon;
    std::uint32_t m_menuId = 0;
    cmd::Id m_defaultItem = 0;
};

// The main frame's tray icon: taking it out of the tray shows the main window again as it was.
class CFrameTrayIcon : public CTrayIcon {
    Q_OBJECT
public:
    using CTrayIcon::CTrayIcon;

protected:
    void OnRemoved() override;
};
