// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main window's customizable toolbar: a user-arranged layout of commands, drop-down buttons.
#pragma once

#include <QString>
#include <QToolBar>

#include <cstdint>
#include <vector>

#include "res/CommandIds.h"

class CCommandRouter;
class QMenu;
class QToolButton;

// The main window's toolbar: its buttons are the router's actions in a layout the user
// arranges (the customize dialog, the context menu's remove item), kept under a settings value
// as the ordered command ids; buttons may carry a drop-down menu of related commands.
class CCustomToolBar : public QToolBar {
    Q_OBJECT
public:
    struct ToolButtonDef {
        cmd::Id id;    // 0: separator
        QString icon;  // resource path of the picture
    };

    CCustomToolBar(const QString& title, CCommandRouter& router, QWidget* parent = nullptr);
    ~CCustomToolBar() override;

    // Before or after loading: false, and nothing added, when the command has one already.
    bool AddDropDown(cmd::Id command, std::uint32_t menuId, cmd::Id defaultItem);
    void SetContextMenuId(std::uint32_t id) { m_contextMenuId = id; }
    // The settings value the layout is kept under; empty: it is neither saved nor restored.
    void SetStateValueName(const QString& name) { m_stateValueName = name; }

    // Puts the resource's buttons on the toolbar, gives the actions their pictures, then
    // restores the saved layout.
    void LoadToolBar(const std::vector<ToolButtonDef>& buttons);
    // Every button of the resource in order, separators as 0: what the customize dialog offers.
    std::vector<cmd::Id> ResourceLayout() const;
    const std::vector<cmd::Id>& Layout() const { return m_layout; }
    void SetLayout(const std::vector<cmd::Id>& layout);

    bool SaveLayout();
    bool RestoreLayout();
    // The layout as saved last; false when none is saved or it cannot be read.
    bool SavedLayout(std::vector<cmd::Id>& layout) const;
    // Runs the customize dialog modally; the layout is saved when it closes.
    void Customize();
    bool IsFloatingNow() const { return isFloating(); }

    // The context menu for a click at a point of the toolbar: the menu resource's commands, and
    // on a button a separator and the remove item (returned in removeItem, else null). The caller
    // owns the menu. Null without a context menu.
    QMenu* CreateContextMenu(const QPoint& localPos, QAction** removeItem, int* hitIndex);
    // Removes the button at a layout position; false when there is none.
    bool RemoveButton(int index);
    // The drop-down menu of a command's button; null when it has none.
    QMenu* DropDownMenu(cmd::Id command) const;
    QToolButton* ButtonOf(cmd::Id command) const;

protected:
    virtual void OnButtonRemoved() {}
    virtual void OnCustomizeDone() {}
    virtual void OnPrepareContextMenu(QMenu*) {}
    virtual QString GetRemoveText() const;

    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DropDownEntry {
        cmd::Id command;
        std::uint32_t menuId;
        cmd::Id defaultItem;
        QMenu* menu = nullptr;
    };

    void ApplyDropDownStyles();
    DropDownEntry* FindDropDown(cmd::Id command);

    CCommandRouter& m_router;
    std::vector<ToolButtonDef> m_resource;
    std::vector<cmd::Id> m_layout;
    std::vector<DropDownEntry> m_dropDowns;
    std::vector<QAction*> m_separators;
    std::uint32_t m_contextMenuId = 0;
    QString m_stateValueName;
};
