// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main view: the live list of processes, its selection, sorting and commands.
#pragma once

#include <QBasicTimer>
#include <QTableView>

#include <functional>
#include <vector>

#include "CommandRouter.h"
#include "LiveListController.h"
#include "ProcessCommands.h"
#include "ProcessModel.h"

class CModuleEnum;
class CProcessEnum;
class CSettings;
class QLineEdit;
class QMenu;

// The main view: the live list of processes. It rebuilds its rows from a fresh snapshot on
// Refill (applied in place, so selection, focus and scroll survive), keeps the selected process
// selected, re-sorts by the remembered column, colours rows, and tells its owner when the
// selection has settled. Its live-list controller runs the refresh timer, the sort state and the
// list commands; CProcessCommands the commands on its processes. As a command target it answers
// for both.
class CProcessView : public QTableView, public CCommandTarget {
    Q_OBJECT
public:
    static constexpr int kSelectionSettleMs = 125;

    // The view reads the process list from processes, the module marking from modules, and
    // the grid lines and "Show Applications Only" from settings.
    CProcessView(CProcessEnum& processes, CModuleEnum& modules, CSettings& settings,
                 QWidget* parent = nullptr);
    ~CProcessView() override;

    // First fill, sort state, start-up selection; call once when the view is first shown.
    void InitialUpdate();
    void Refill();
    // The selected process told to the bars again, at once (an act changed what they show of
    // it); nothing when no process is selected.
    void PushSelection();

    // The process of the selection-mark (current) row while that row is selected; kNoProcess
    // when none. Commands on "the selected process" act on it and only on it.
    ProcessId GetSelectedPid() const;
    ProcessKey GetSelectedKey() const;
    // Every selected row's process, the current row's first (while it is selected). The two
    // rows the start-up selects (the first and the last) count as the current one alone.
    std::vector<ProcessKey> GetSelectedKeys() const;
    QString GetSelectedPath() const;
    // Marks (bold) the rows whose process has a module matching the template, scrolls to the
    // first, redraws; the number of marked rows. The modules bar's marking and Find Module.
    int MarkModule(const QString& pattern);
    // Stretches the last column to the view's width.
    void FitColumnsToWidth();

    // The filter (see CProcessModel::SetFilterText). While it hides the selected process
    // nothing is selected; the selection comes back with the process, unless the user selected
    // something else meanwhile.
    void SetFilterText(const QString& text);
    // The field that Ctrl+L (the Filter command) and "/" in the list give the focus.
    void SetFilterEdit(QLineEdit* edit) { m_filterEdit = edit; }
    QLineEdit* FilterEdit() const { return m_filterEdit; }
    // The tree view (saved with the sort state); folding a row's children (as its arrow does).
    void SetTreeView(bool on);
    bool TreeView() const { return m_model.TreeView(); }
    bool SetRowCollapsed(int row, bool collapsed);
    // Whether the snapshots read the processes' command lines: while the "Command Line" column
    // shows or a filter is set (it matches them). Reading them costs a file per process.
    bool NeedsCommandLines() const;
    bool CommandLinesRead() const { return m_commandLinesRead; }
    // Whether the snapshots read the processes' users: while the "User" column shows or a filter
    // is set. Reading them costs a look at each process's folder.
    bool NeedsUsers() const;
    bool UsersRead() const { return m_usersRead; }
    // "M processes", or "N of M processes" while a filter is set.
    QString CountText() const;
    // The header's menu of columns (the column chooser); owned by the caller.
    QMenu* BuildColumnMenu();
    // The columns hidden when nothing is stored: the new ones but the PID.
    static std::uint32_t DefaultHiddenColumns();
    // Takes the first snapshot of processes on a thread of its own while the window is still
    // being built (call once, before the view exists); the first fill of a view of the same
    // processes uses it instead of taking one. Nothing else may use processes meanwhile.
    static void StartFirstSnapshot(CProcessEnum& processes);
    // Waits until the snapshot taken ahead is complete (the first fill waits for it anyway).
    static void FinishFirstSnapshot();

    CProcessModel& Model() { return m_model; }
    const CProcessModel& Model() const { return m_model; }
    // The timer, rates, sort state and list commands; the process commands.
    CLiveListController& Controller() { return m_controller; }
    CProcessCommands& Commands() { return m_commands; }
    int SortColumn() const { return m_controller.SortColumn(); }
    bool AutoUpdate() const { return m_controller.AutoUpdate(); }
    int RefreshInterval() const { return m_controller.Interval(); }
    void SetGridLines(bool on);
    // The sort state with the hidden columns and the tree view.
    void SaveSortState();
    // The current row when it is selected, else -1.
    int SelectedRow() const;

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override;
    void RunCommand(cmd::Id id) override;

    // The route the view's context menu asks for item states and sends the chosen command
    // along (the main frame's); without one the view answers and runs them itself.
    void SetCommandRouter(CCommandRouter* router) { m_router = router; }

    // The context menu (menu 137 and the Copy item) with the states of its items; owned by
    // the caller. Running a chosen item: RunContextCommand with the point it was opened at.
    QMenu* BuildContextMenu();
    void RunContextCommand(cmd::Id id, QPoint globalPos);

signals:
    // The selection has rested on a process for the settle time; kNoProcess when the selected
    // process ended and a refresh left nothing selected.
    void ProcessSelected(ProcessId pid);
    // "Show Applications Only" was switched; the title shows it.
    void ShowAppsOnlyChanged();
    // The number of processes or of the shown ones changed (CountText).
    void CountsChanged();
    // A refill applied a fresh snapshot (what is shown with the list refreshes with it).
    void Refilled();
    // The list has drawn rows for the first time (once, after that paint): what the start-up
    // put off until the list shows can begin.
    void FirstRowsPainted();

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SelectLastRow();
    void SelectOnly(int row);
    // The rows of these processes selected, the first as the current row.
    void SelectKeys(const std::vector<ProcessKey>& keys);
    // Runs a change of the shown rows (filter, tree, folds) and carries the selection over it.
    void ChangeDisplay(const std::function<void()>& change);
    bool ArrowHit(const QPoint& pos, int* row) const;
    // A column shows or the filter needs command lines or users the last snapshot did not read.
    bool LacksShownFields() const;
    void RestoreViewState();
    void OnDoubleClicked(const QModelIndex& index);
    void UpdateMenuStates(QMenu& menu);

    CProcessEnum& m_processes;
    CModuleEnum& m_modules;
    CSettings& m_settings;
    CProcessModel m_model;
    CLiveListController m_controller;
    CProcessCommands m_commands;
    int m_pendingRow = -1;
    bool m_filling = false;
    // The last snapshot read the command lines.
    bool m_commandLinesRead = false;
    // The last snapshot read the users.
    bool m_usersRead = false;
    // The selection (current first) while the filter or a fold hides its current process.
    std::vector<ProcessKey> m_parked;
    // The start-up's two selected rows stand; cleared by the user's first selection.
    bool m_startupSelection = false;
    QLineEdit* m_filterEdit = nullptr;
    QBasicTimer m_selectionTimer;
    CCommandRouter* m_router = nullptr;
};
