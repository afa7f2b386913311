// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The base of the detail bars: a dockable list with its live-list controller, and the bars' model.
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QDockWidget>
#include <QPoint>

#include <functional>

#include "CommandRouter.h"
#include "ListModel.h"
#include "LiveListController.h"
#include "sysinfo/ProcessEnum.h"

class CSettings;
class QTableView;
class QMenu;

// A list model of a detail bar: rows in display order, odd rows on the palette's alternate base.
template <class Record>
class CBarListModel : public CListModel<Record> {
public:
    using Extra = std::function<QVariant(int row, int column, int role)>;
    using CListModel<Record>::CListModel;
    void SetExtra(Extra extra) { m_extra = std::move(extra); }

protected:
    QVariant RowData(int row, int column, int role) const override
    {
        if (m_extra) {
            QVariant v = m_extra(row, column, role);
            if (v.isValid())
                return v;
        }
        if (role == Qt::BackgroundRole && row % 2 == 1)
            return QApplication::palette().color(QPalette::AlternateBase);
        return {};
    }

private:
    Extra m_extra;
};

// Where a bar learns about the process list without knowing it: the selected process, its
// path, and the module marking of the process list.
struct ListBarLinks {
    std::function<ProcessId()> selectedPid;  // kNoProcess when no row is selected
    // The identity of the selected row's process; pid kNoProcess when no row is selected.
    std::function<ProcessKey()> selectedKey;
    std::function<QString()> selectedPath;
    std::function<int(const QString&)> markModule;  // marks the processes having a module
};

// The base of the detail bars: a dockable pane holding one list with its live-list controller
// (refresh timer and rates, sort state, Refresh, Auto Update, Save and Copy), the push
// (OnProcessSelected) and pull (RefreshFromSelection) of the selected process, and the context
// menu.
class CListBar : public QDockWidget, public CCommandTarget {
    Q_OBJECT
public:
    // settings: where the grid lines are read from.
    CListBar(const QString& title, bool offersViewers, CSettings& settings,
             QWidget* parent = nullptr);
    ~CListBar() override;

    void SetLinks(ListBarLinks links) { m_links = std::move(links); }
    void SetRouter(CCommandRouter* router) { m_router = router; }

    virtual void OnProcessSelected(QObject* sender, int code, ProcessId pid);
    virtual bool IsCaseInsensitiveColumn(int column) const = 0;
    virtual std::uint32_t GetSelectedThreadId() const { return 0; }
    virtual QString GetSelectedPath() const { return {}; }
    virtual QString GetStateName() const = 0;
    virtual std::uint32_t GetMenuId() const { return 0; }
    virtual bool IsAutoResize() const { return m_controller->AutoResize(); }
    virtual QString GetTitle() const = 0;
    virtual void Resort();
    virtual void FillList(ProcessId pid);

    void RefreshFromSelection();
    void SetAutoUpdate(bool on) { m_controller->SetAutoUpdate(on); }
    void SetGridLines(bool on);
    bool AutoUpdate() const { return m_controller->AutoUpdate(); }
    int Interval() const { return m_controller->Interval(); }
    int SortColumn() const { return m_controller->SortColumn(); }
    QTableView* List() const { return m_list; }
    CLiveListController& Controller() { return *m_controller; }
    // Writes the sort state; the derived bars call it when they are destroyed.
    void SaveSortState() { m_controller->SaveSortState(); }
    // The proposed file name of Save: "<name of the selected process's file> - <title>.txt".
    QString ProposedFileName() const;

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override;
    void RunCommand(cmd::Id id) override;

protected:
    // The derived bar calls these after inserting its columns.
    void SetListModel(CListModelBase* model);
    void RestoreSortState() { m_controller->RestoreSortState(true); }
    ProcessId SelectedPid() const;
    bool MainWindowVisible() const { return m_controller->MainWindowVisible(); }
    int CurrentRow() const;
    // Before the context menu opens (the threads bar refills here).
    virtual void BeforeContextMenu() {}

    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    ListBarLinks m_links;

private:
    void ShowContextMenu(QPoint globalPos);

    QTableView* m_list = nullptr;
    CListModelBase* m_model = nullptr;
    CLiveListController* m_controller = nullptr;
    CCommandRouter* m_router = nullptr;
    bool m_offersViewers;
};
