// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The command route: actions from the string table, states asked afresh, menus and accelerators.
#include "CommandRouter.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "Translations.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"

namespace {

constexpr const char* kCommandProperty = "kesCommand";

}  // namespace

CCommandTarget::~CCommandTarget() = default;

cmd::Id CommandOf(const QAction* action)
{
    return action ? action->property(kCommandProperty).toUInt() : 0;
}

void SetCommandOf(QAction* action, cmd::Id id)
{
    if (action)
        action->setProperty(kCommandProperty, id);
}

QString CommandPrompt(cmd::Id id)
{
    return QString::fromStdString(PromptOf(LoadString(id)));
}

QString CommandTip(cmd::Id id)
{
    return QString::fromStdString(TipOf(LoadString(id)));
}

CCommandRouter::CCommandRouter(QWidget* owner) : QObject(owner), m_owner(owner) {}

CCmdUI CCommandRouter::QueryState(cmd::Id id) const
{
    if (m_route) {
        for (CCommandTarget* target : m_route()) {
            CCmdUI ui;
            if (target && target->QueryCommand(id, ui))
                return ui;
        }
    }
    CCmdUI none;
    none.Enable(false);
    return none;
}

bool CCommandRouter::Execute(cmd::Id id)
{
    if (!m_route)
        return false;
    for (CCommandTarget* target : m_route()) {
        CCmdUI ui;
        if (!target || !target->QueryCommand(id, ui))
            continue;
        if (!ui.Enabled())
            return false;
        target->RunCommand(id);
        return true;
    }
    return false;
}

QAction* CCommandRouter::Action(cmd::Id id)
{
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    auto* action = new QAction(m_owner);
    action->setProperty(kCommandProperty, id);
    const QString tip = CommandTip(id);
    action->setText(tip);
    action->setToolTip(tip);
    action->setStatusTip(CommandPrompt(id));
    // Shortcuts go through the router as well (InstallAccelerators), never through the action,
    // so a disabled command cannot run from the keyboard.
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_actions.emplace(id, action);
    return action;
}

void CCommandRouter::UpdateActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        const cmd::Id id = CommandOf(action);
        if (id == 0)
            continue;
        const CCmdUI ui = QueryState(id);
        action->setEnabled(ui.Enabled());
        action->setStatusTip(ui.Prompt().isEmpty() ? CommandPrompt(id) : ui.Prompt());
        action->setCheckable(ui.Check() >= 0);
        if (ui.Check() >= 0)
            action->setChecked(ui.Check() == 1);
    }
}

void CCommandRouter::UpdateAllActions()
{
    QList<QAction*> all;
    for (const auto& [id, action] : m_actions)
        all.push_back(action);
    UpdateActions(all);
}

void CCommandRouter::AddItems(QMenu* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator: menu->addSeparator(); break;
        case MenuItem::Kind::Popup:
            menu->addMenu(BuildMenu(item.items, menu))->setText(TranslatedMenuText(item.text));
            break;
        case MenuItem::Kind::Command: {
            // A menu item has its own text (with its shortcut after a tab), so each item is an
            // action of its own that runs the command through the router.
            auto* a = new QAction(TranslatedMenuText(item.text), menu);
            a->setProperty(kCommandProperty, item.id);
            a->setStatusTip(CommandPrompt(item.id));
            if (QAction* shared = Action(item.id); !shared->icon().isNull())
                a->setIcon(shared->icon());
            a->setProperty("kesGreyed", item.greyed);
            const cmd::Id id = item.id;
            connect(a, &QAction::triggered, this, [this, id] { Execute(id); });
            // A context menu has no menu bar above it that would carry the prompt of the item
            // under the mouse to the main window's status bar.
            connect(a, &QAction::hovered, this, [this, a] { a->showStatusText(m_owner); });
            menu->addAction(a);
            break;
        }
        }
    }
}

QMenu* CCommandRouter::BuildMenu(const std::vector<MenuItem>& items, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    AddItems(menu, items);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        UpdateActions(menu->actions());
        for (QAction* a : menu->actions())
            if (a->property("kesGreyed").toBool())
                a->setEnabled(false);
    });
    return menu;
}

void CCommandRouter::InstallAccelerators()
{
    for (const Accelerator& acc : MainAccelerators()) {
        auto* shortcut = new QAction(m_owner);
        shortcut->setShortcut(QKeySequence(QString::fromLatin1(acc.keys)));
        shortcut->setShortcutContext(Qt::WindowShortcut);
        const cmd::Id id = acc.id;
        connect(shortcut, &QAction::triggered, this, [this, id] { Execute(id); });
        m_owner->addAction(shortcut);
    }
}
