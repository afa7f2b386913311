// Kestrum - process viewer and task manager.
#pragma once

#include <QBasicTimer>
#include <QTableView>

#include "processlist/ProcessModel.h"
#include "shell/CommandRouter.h"

class CProcessEnum;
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

    // The process of the selection-mark (current) row; kNoProcess when none.
    ProcessId GetSelectedPid() const;
    ProcessKey GetSelectedKey() const;
    QString GetSelectedPath() const;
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

signals:
    // The selection has rested on a process for the settle time.
    void ProcessSelected(ProcessId pid);
    // "Show Applications Only" was switched; the title shows it.
    void ShowAppsOnlyChanged();

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void OnColumnClick(int column);
    void RestoreSortState();
    void SetAutoUpdate(bool on);
    void SelectLastRow();
    void SelectOnly(int row);
    bool MainWindowVisible() const;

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
};

// The update rates of the "Update Timeout" menu, in milliseconds.
int RateInterval(cmd::Id id);
