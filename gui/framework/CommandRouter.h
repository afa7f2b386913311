// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The command route: targets that claim and run commands, one QAction per command id.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

#include "res/CommandIds.h"

class QAction;
class QMenu;
class QWidget;
struct MenuItem;

// The state of a command as its handler reports it before a menu opens or a button is drawn.
class CCmdUI {
public:
    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(bool on)
    {
        m_check = on ? 1 : 0;
        m_radio = false;
    }
    void SetRadio(bool on)
    {
        m_check = on ? 1 : 0;
        m_radio = true;
    }
    bool Enabled() const { return m_enabled; }
    int Check() const { return m_check; }  // -1: not checkable, 0, 1
    bool Radio() const { return m_radio; }
    // The status-bar prompt for the command's present state, such as why it is disabled;
    // empty: the command's own prompt.
    void SetPrompt(QString prompt) { m_prompt = std::move(prompt); }
    const QString& Prompt() const { return m_prompt; }

private:
    bool m_enabled = true;
    int m_check = -1;
    bool m_radio = false;
    QString m_prompt;
};

// A window, document or application that handles commands. The first target on the route that
// claims a command (QueryCommand returns true) decides its state and runs it.
class CCommandTarget {
public:
    virtual ~CCommandTarget();
    // True when this target handles the command; ui starts enabled and unchecked.
    virtual bool QueryCommand(cmd::Id id, CCmdUI& ui) = 0;
    virtual void RunCommand(cmd::Id id) = 0;
};

// One QAction per command id, built from the string table (prompt as status tip, tip as tool
// tip), and the one route every command takes: from a menu, a shortcut, a toolbar button. The
// route is asked afresh for every command, so the focused detail bar can go first.
class CCommandRouter : public QObject {
    Q_OBJECT
public:
    using Route = std::function<std::vector<CCommandTarget*>()>;

    explicit CCommandRouter(QWidget* owner);

    void SetRoute(Route route) { m_route = std::move(route); }

    // The state of a command along the route; a command nobody handles is disabled.
    CCmdUI QueryState(cmd::Id id) const;
    // Runs the command unless nobody handles it or its state says disabled; true when it ran.
    bool Execute(cmd::Id id);

    // The action of a command, created on first use, parented to the owner.
    QAction* Action(cmd::Id id);
    // Brings the actions' enabled, check and radio state and their prompts up to date.
    void UpdateActions(const QList<QAction*>& actions);
    void UpdateAllActions();

    // A menu built from items, whose actions are refreshed along the route before it opens.
    QMenu* BuildMenu(const std::vector<MenuItem>& items, QWidget* parent);
    void AddItems(QMenu* menu, const std::vector<MenuItem>& items);
    // Installs the main window's accelerators on the owner.
    void InstallAccelerators();

private:
    QWidget* m_owner;
    Route m_route;
    std::map<cmd::Id, QAction*> m_actions;
};

// The command id of an action built by a router; 0 for other actions.
cmd::Id CommandOf(const QAction* action);
// Tags an action with a command id without connecting it to a router (the items of a context
// menu that returns the chosen command instead of running it).
void SetCommandOf(QAction* action, cmd::Id id);
// The status-bar prompt and the short tip of a command, from the string table.
QString CommandPrompt(cmd::Id id);
QString CommandTip(cmd::Id id);
