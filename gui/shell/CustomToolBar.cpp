// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The customizable toolbar: buttons from the router, drop-downs, the layout saved in the settings.
#include "CustomToolBar.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "CommandRouter.h"
#include "CustomizeToolbarDialog.h"
#include "Settings.h"
#include "ThemedIcon.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"
#include "shell/MenuText.h"
#include "shell/ToolbarLayout.h"

CCustomToolBar::CCustomToolBar(const QString& title, CCommandRouter& router, QWidget* parent)
    : QToolBar(title, parent), m_router(router)
{}

// The arrangement is written as the bar goes away, while m_layout still holds it; with no state
// value name set, SaveLayout does nothing.
CCustomToolBar::~CCustomToolBar()
{
    SaveLayout();
}

// Registers a drop-down for a command and returns false if that command already has one, leaving
// the first entry unchanged. It may run before or after LoadToolBar: with no button on the bar yet
// the style pass skips the entry, and SetLayout repeats the pass later.
bool CCustomToolBar::AddDropDown(cmd::Id command, std::uint32_t menuId, cmd::Id defaultItem)
{
    if (FindDropDown(command))
        return false;
    m_dropDowns.push_back({command, menuId, defaultItem, nullptr});
    ApplyDropDownStyles();
    return true;
}

CCustomToolBar::DropDownEntry* CCustomToolBar::FindDropDown(cmd::Id command)
{
    for (DropDownEntry& e : m_dropDowns)
        if (e.command == command)
            return &e;
    return nullptr;
}

void CCustomToolBar::LoadToolBar(const std::vector<ToolButtonDef>& buttons)
{
    // Set before the two layout calls below, since both the resource layout and the decoding of a
    // saved one read m_resource.
    m_resource = buttons;
    for (const ToolButtonDef& b : buttons)
        if (b.id != 0)
            m_router.Action(b.id)->setIcon(LoadThemedIcon(b.icon));
    // The resource layout goes in first so that the bar has its buttons even when RestoreLayout
    // finds nothing stored or cannot decode it.
    SetLayout(ResourceLayout());
    RestoreLayout();
}

std::vector<cmd::Id> CCustomToolBar::ResourceLayout() const
{
    std::vector<cmd::Id> ids;
    for (const ToolButtonDef& b : m_resource)
        ids.push_back(b.id);
    return ids;
}

void CCustomToolBar::SetLayout(const std::vector<cmd::Id>& layout)
{
    // clear() takes the actions off the bar but does not delete them. Command actions come from
    // the router and are used again; the separators were made by this bar, so they are deleted
    // here or they would pile up with each new layout.
    clear();
    for (QAction* s : m_separators)
        delete s;
    m_separators.clear();
    m_layout = layout;
    for (cmd::Id id : m_layout) {
        // Id 0 stands for a separator, so {10, 0, 20} gives a button, a separator and a button.
        if (id == 0)
            m_separators.push_back(addSeparator());
        else
            addAction(m_router.Action(id));
    }
    // The tool buttons have just been created anew, so the drop-down menus must be attached to
    // them again.
    ApplyDropDownStyles();
}

QToolButton* CCustomToolBar::ButtonOf(cmd::Id command) const
{
    // The layout is checked first, so the router is asked only for commands that are on the bar.
    // Callers must expect null.
    if (std::find(m_layout.begin(), m_layout.end(), command) == m_layout.end())
        return nullptr;
    return qobject_cast<QToolButton*>(widgetForAction(m_router.Action(command)));
}

void CCustomToolBar::ApplyDropDownStyles()
{
    for (DropDownEntry& e : m_dropDowns) {
        QToolButton* button = ButtonOf(e.command);
        if (!button)
            continue;
        // Each menu is built once, when its button is first found on the bar, then kept in the
        // entry and reused for later buttons of the same command.
        if (!e.menu) {
            const Menu* resource = FindMenu(e.menuId);
            if (!resource || resource->popups.empty())
                continue;  // no menu: the button stays a plain one
            e.menu = m_router.BuildMenu(resource->popups.front().items, this);
            for (QAction* a : e.menu->actions())
                if (e.defaultItem != 0 && CommandOf(a) == e.defaultItem)
                    e.menu->setDefaultAction(a);
            e.menu->installEventFilter(this);
            // The event filter reads this property to find the button a menu belongs to when it is
            // shown.
            e.menu->setProperty("kesDropDownOf", e.command);
        }
        button->setMenu(e.menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

// Null for an unregistered command, and also for a registered one whose menu has not been built
// yet.
QMenu* CCustomToolBar::DropDownMenu(cmd::Id command) const
{
    for (const DropDownEntry& e : m_dropDowns)
        if (e.command == command)
            return e.menu;
    return nullptr;
}

bool CCustomToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // The drop-down opens at the button's left edge below it, moved to the right edge near the
    // screen's right end and above the bottom when its items would not fit below.
    if (event->type() == QEvent::Show) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            const cmd::Id command = menu->property("kesDropDownOf").toUInt();
            if (QToolButton* button = ButtonOf(command)) {
                const QRect r(button->mapToGlobal(QPoint(0, 0)), button->size());
                const QRect s = button->screen()->geometry();
                const int barHeight = style()->pixelMetric(QStyle::PM_MenuBarItemSpacing) +
                                      fontMetrics().height() + 4;
                // QRect's right() and bottom() are the last pixels inside, so 1 is added to pass
                // exclusive edges: a button at left 100 and 24 wide has right() 123 and is passed
                // as 100 to 124.
                const TipPoint p =
                    PlaceDropDownMenu({r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                                      {s.left(), s.top(), s.right() + 1, s.bottom() + 1},
                                      static_cast<int>(menu->actions().size()), barHeight);
                menu->move(p.x, p.y);
            }
        }
    }
    return QToolBar::eventFilter(watched, event);
}

QString CCustomToolBar::GetRemoveText() const
{
    return QString::fromStdString(LoadString(ids::IDS_REMOVE_FROM_TOOLBAR));
}

QMenu* CCustomToolBar::CreateContextMenu(const QPoint& localPos, QAction** removeItem,
                                         int* hitIndex)
{
    // The outputs are reset before any return, so the caller sees null and -1 whenever no remove
    // item is added.
    if (removeItem)
        *removeItem = nullptr;
    if (hitIndex)
        *hitIndex = -1;
    const Menu* resource = m_contextMenuId ? FindMenu(m_contextMenuId) : nullptr;
    if (!resource || resource->popups.empty())
        return nullptr;
    QMenu* menu = m_router.BuildMenu(resource->popups.front().items, this);
    // Runs before the ids are collected below, so items added here are taken into account when the
    // remove item's id is chosen.
    OnPrepareContextMenu(menu);

    QAction* hit = actionAt(localPos);
    int index = -1;
    // A click on a separator or on empty space leaves index at -1, and the menu then has no remove
    // item.
    if (hit && !hit->isSeparator()) {
        const cmd::Id command = CommandOf(hit);
        const auto it = std::find(m_layout.begin(), m_layout.end(), command);
        if (command != 0 && it != m_layout.end())
            index = static_cast<int>(it - m_layout.begin());
    }
    if (index >= 0) {
        std::vector<std::uint32_t> itemIds;
        // Submenus are listed as kSubmenuItemId and separators as 0, so the list keeps one entry
        // per menu item, in order.
        for (QAction* a : menu->actions())
            itemIds.push_back(a->menu() ? kSubmenuItemId : a->isSeparator() ? 0 : CommandOf(a));
        const std::uint32_t removeId = RemoveItemId(itemIds);
        if (removeId != 0) {
            menu->addSeparator();
            // The command id also serves as the string id of the button's name in the item's text.
            QAction* remove = menu->addAction(QString::fromStdString(
                RemoveItemText(GetRemoveText().toStdString(), LoadString(m_layout[index]))));
            // The item has an id of its own so that the menu tooltips and tests can tell it.
            remove->setProperty("kesRemoveItemId", removeId);
            if (removeItem)
                *removeItem = remove;
            if (hitIndex)
                *hitIndex = index;
        }
    }
    return menu;
}

void CCustomToolBar::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint local = event->pos();
    QPoint global = event->globalPos();
    // A keyboard request uses a fixed point near the bar's top left corner, so the remove item
    // applies to whatever button lies there.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        local = QPoint(5, 5);
        global = mapToGlobal(local);
    }
    QAction* remove = nullptr;
    int index = -1;
    QMenu* menu = CreateContextMenu(local, &remove, &index);
    if (!menu)
        return;
    QAction* chosen = menu->exec(global);
    // chosen is null when the menu is dismissed; the null test keeps that from matching a remove
    // item that is null as well.
    if (chosen && chosen == remove && RemoveButton(index))
        OnButtonRemoved();
    menu->deleteLater();
    event->accept();
}

// The index counts separators too: removing index 1 from {10, 0, 20} leaves {10, 20}. An index out
// of range changes nothing and returns false.
bool CCustomToolBar::RemoveButton(int index)
{
    if (index < 0 || index >= static_cast<int>(m_layout.size()))
        return false;
    std::vector<cmd::Id> layout = m_layout;
    layout.erase(layout.begin() + index);
    SetLayout(layout);
    return true;
}

bool CCustomToolBar::SaveLayout()
{
    if (m_stateValueName.isEmpty())
        return false;
    WriteSettingBytes(m_stateValueName, QByteArray::fromStdString(EncodeToolbarLayout(m_layout)));
    return true;
}

bool CCustomToolBar::SavedLayout(std::vector<cmd::Id>& layout) const
{
    if (m_stateValueName.isEmpty())
        return false;
    QByteArray stored;
    // A null value counts as nothing stored, while an empty but non-null one still goes to the
    // decoder.
    if (!ReadSettingBytes(m_stateValueName, stored) || stored.isNull())
        return false;
    const auto decoded = DecodeToolbarLayout(stored.toStdString(), ResourceLayout());
    if (!decoded)
        return false;
    layout = *decoded;
    return true;
}

// The result tells only that a state value name is set: it is true even when no saved layout was
// found and the current one stays.
bool CCustomToolBar::RestoreLayout()
{
    if (m_stateValueName.isEmpty())
        return false;
    std::vector<cmd::Id> layout;
    if (SavedLayout(layout))
        SetLayout(layout);
    return true;
}

void CCustomToolBar::Customize()
{
    CCustomizeToolbarDialog dialog(*this, parentWidget());
    dialog.exec();
    // Runs however the dialog was closed, as its result is not looked at.
    OnCustomizeDone();
}
