// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Menu tooltips: a balloon beside the highlighted command after 500 ms, from the string table.
#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>

class QAction;
class QLabel;
class QMenu;

// The balloon beside a menu item: the information icon, a bold title and the body text.
class CMenuTipWindow : public QFrame {
    Q_OBJECT
public:
    CMenuTipWindow();
    void SetTexts(const QString& title, const QString& body);
    QString Title() const;
    QString Body() const;

private:
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_body;
};

// Tooltips for menu commands: after the highlight has rested on a command for 500 ms, a balloon
// beside the item tells what the command does; it goes when the highlight moves to a
// separator, a submenu item or off the menu, or the menu closes. A later highlight within the
// 500 ms cancels the earlier one. Where the texts come from is the subclass's.
class CMenuTip : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 500;

    CMenuTip(QObject* parent = nullptr);
    ~CMenuTip() override;

    // The default body (for commands without one) and the initial title.
    void Create(const QString& defaultBody, const QString& title);
    // Watches every menu of the application from now on; false when it did so already.
    bool InstallMenuHook();

    // A highlight change in a menu (null action: nothing highlighted).
    void OnMenuSelect(QMenu* menu, QAction* action);
    void ShowTip(QMenu* menu, QAction* action);
    void HideTip();
    // Places the balloon beside the item.
    void Reposition(QMenu* menu, QAction* action);

    bool IsShown() const;
    CMenuTipWindow* Window() const { return m_window; }

protected:
    virtual bool IsExcludedCommand(std::uint32_t id) const;
    virtual bool IsDisabled() const { return false; }
    // body and title of a command; empty when it has none.
    virtual void GetTexts(std::uint32_t id, QString& body, QString& title) const = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnHovered(QAction* action);
    void OnTimeout();

    CMenuTipWindow* m_window = nullptr;
    QString m_defaultBody;
    QTimer m_delay;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
    bool m_hookInstalled = false;
};

// Menu tooltips from the string table: the command string's prompt is the body, its tip the
// title.
class CStringMenuTip : public CMenuTip {
    Q_OBJECT
public:
    using CMenuTip::CMenuTip;

protected:
    void GetTexts(std::uint32_t id, QString& body, QString& title) const override;
};
