// Kestrum - process viewer and task manager.
#pragma once

#include <QBasicTimer>
#include <QTableView>

#include "CommandRouter.h"
#include "ProcessModel.h"

class CProcessEnum;
class QComboBox;
class QMenu;
class QPrinter;

// The main view: the live list of processes. It rebuilds its rows from a fresh snapshot on
// Refill (applied in place, so selection, focus and scroll survive), keeps the selected process
// selected, re-sorts by the remembered column, colours rows, and tells its owner when the
// selection has settled.
class CProcessView : public QTableView, public CCommandTarget {
    Q_OBJECT
public:
    static constexpr int kSelectionSettleMs = 125;

    explicit CProcessView(CProcessEnum& processes, QWidget* parent = nullptr);
    ~CProcessView() override;

    // First fill, sort state, start-up selection; call once when the view is first shown.
    void InitialUpdate();
    void Refill();

    // The process of the selection-mark (current) row while that row is selected; kNoProcess
    // when none. Commands on "the selected process" act on it and only on it.
    ProcessId GetSelectedPid() const;
    ProcessKey GetSelectedKey() const;
    QString GetSelectedPath() const;
    // Marks (bold) the rows whose process has a module matching the template, scrolls to the
    // first, redraws; the number of marked rows. The modules bar's marking and Find Module.
    int MarkModule(const QString& pattern);
    // Find Module: asks for a template, marks, and reports "Found %d modules.".
    void FindModule();
    // Stretches the last column to the view's width.
    void FitColumnsToWidth();

    CProcessModel& Model() { return m_model; }
    int SortColumn() const { return m_sortColumn; }
    bool AutoUpdate() const { return m_autoUpdate; }
    int RefreshInterval() const { return m_refreshInterval; }
    void SetGridLines(bool on);
    void SaveSortState();
    // Prints the list as a table: headers, rows, page numbers.
    void PrintList(QPrinter* printer);

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override;
    void RunCommand(cmd::Id id) override;

    // The route the view's context menu asks for item states and sends the chosen command
    // along (the main frame's); without one the view answers and runs them itself.
    void SetCommandRouter(CCommandRouter* router) { m_router = router; }

    // Kill: the Kill dialog for the selected process, at the right end of its first cell.
    void KillSelected();
    // Notify: a close request to the selected process's windows, on a worker, no questions.
    void NotifySelected();

    // The drop-down of priority classes over a "Process Priority" cell (column 4).
    void OpenPriorityEditor(int row, int column);
    QComboBox* PriorityEditor() const { return m_priorityEditor; }
    // Gives the selected process the class, then refreshes; tells the user when it failed.
    bool SetSelectedPriority(std::uint32_t priorityClass);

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

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnColumnClick(int column);
    void RestoreSortState();
    void SetAutoUpdate(bool on);
    void SelectLastRow();
    void SelectOnly(int row);
    // The current row when it is selected, else -1.
    int SelectedRow() const;
    bool MainWindowVisible() const;
    void OnClicked(const QModelIndex& index);
    void OnDoubleClicked(const QModelIndex& index);
    void OnPriorityChosen(int item);
    bool SelectedIsKernelPseudoProcess() const;
    bool RowIsKernelPseudoProcess(int row) const;
    void UpdateMenuStates(QMenu& menu);

    CProcessEnum& m_processes;
    CProcessModel m_model;
    int m_refreshInterval = 3000;
    bool m_autoResize = true;
    int m_sortColumn = -1;
    int m_pendingRow = -1;
    bool m_autoUpdate = false;
    bool m_filling = false;
    QBasicTimer m_autoUpdateTimer;
    QBasicTimer m_selectionTimer;
    QComboBox* m_priorityEditor = nullptr;
    ProcessKey m_priorityKey;  // the process the priority editor was opened for
    CCommandRouter* m_router = nullptr;
};
