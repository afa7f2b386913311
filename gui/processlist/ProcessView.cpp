// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process view: refilling in place, the kept selection, column fitting, the context menu.
#include "ProcessView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QItemSelectionModel>
#include <QTimer>
#include <QTimerEvent>

#include <cstdio>

#include "FileMenu.h"
#include "FindModule.h"
#include "GuiUtil.h"
#include "Settings.h"
#include "SortToolkit.h"
#include "SystemIcons.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ProcessControl.h"
#include "sysinfo/ProcessEnum.h"
#include "ListCommands.h"
#include "ViewerMenu.h"

namespace {

// scripts/bench-startup's mark of the list painted: one line on stderr once the viewport has
// drawn rows for the first time, written when that paint is through. Only that bench sets
// KES_BENCH_FIRST_PAINT.
class CFirstPaintMark final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* view = qobject_cast<QTableView*>(parent());
        if (event->type() == QEvent::Paint && view && view->model() &&
            view->model()->rowCount() > 0) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                std::fputs("kestrum: list painted\n", stderr);
                std::fflush(stderr);
                deleteLater();
            });
        }
        return false;
    }
};

}  // namespace

CProcessView::CProcessView(CProcessEnum& processes, CModuleEnum& modules, CSettings& settings,
                           QWidget* parent)
    : QTableView(parent),
      m_processes(processes),
      m_modules(modules),
      m_settings(settings),
      m_model(this),
      m_controller(*this,
                   {QStringLiteral("KesSortCol"), QStringLiteral("KesSortOrder"),
                    SortStateCodec::Order::Direction, 0, 1},
                   this),
      m_commands(*this, processes, settings)
{
    m_controller.SetModel(&m_model);
    m_controller.SetRefresh([this] { Refill(); });
    m_controller.SetTickNeedsVisibleWindow(true);
    m_controller.SetCaseInsensitiveColumns(&CProcessModel::IsCaseInsensitiveColumn);
    m_controller.SetSaveName(
        [] { return QString::fromStdString(LoadString(ids::IDS_PROCESSES_TITLE)); });
    setHorizontalHeader(new CSortHeader(this));
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setShowGrid(m_settings.gridLines != 0);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    m_model.SetBoldFont(bold);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, &m_controller,
            &CLiveListController::OnColumnClick);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() == ColumnIndex(ProcessColumn::ColProcessPriority))
            m_commands.OpenPriorityEditor(index.row(), index.column());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, &CProcessView::OnDoubleClicked);
    setIconSize(QSize(16, 16));
    // Looked up as rows are drawn: only the rows on screen cost a look-up.
    m_model.SetIconProvider([this](const QString& path, ProcessId pid, bool hasWindow) {
        return DeferredSystemIcon(path, &m_processes.Windows(), pid, hasWindow);
    });
    connect(&GetSystemImageList(), &CSystemImageList::IconsChanged, viewport(),
            qOverload<>(&QWidget::update));
    if (qEnvironmentVariableIsSet("KES_BENCH_FIRST_PAINT"))
        viewport()->installEventFilter(new CFirstPaintMark(this));
}

CProcessView::~CProcessView()
{
    SaveSortState();
}

void CProcessView::InitialUpdate()
{
    m_controller.RestoreSortState(false);
    Refill();
    if (m_model.rowCount() > 0) {
        // Row 0 is selected first; the last row joins it and takes the focus once the start-up
        // is through, so two rows read selected after start.
        selectionModel()->select(m_model.index(0, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selectionModel()->setCurrentIndex(m_model.index(0, 0), QItemSelectionModel::NoUpdate);
        scrollTo(m_model.index(0, 0));
    }
    FitColumnsToWidth();
}

void CProcessView::Refill()
{
    m_filling = true;
    const bool wasEmpty = m_model.rowCount() == 0;
    const ProcessKey kept = GetSelectedKey();
    const bool hadSelected = kept.pid != kNoProcess;
    bool lost = false;
    {
        // No redraw lock here: the rows change in place and the view repaints only what
        // changed, once, when the event loop comes round; a lock would repaint everything.
        const bool appsOnly = m_settings.showAppsOnly != 0;
        m_model.SetShowAppsOnly(appsOnly);
        std::vector<ProcessRow> snapshot = TakeProcessSnapshot(m_processes, appsOnly);
        // The icons of processes that ended go with them.
        std::vector<ProcessId> live;
        live.reserve(snapshot.size());
        for (const ProcessRow& row : snapshot)
            live.push_back(row.key.pid);
        GetSystemImageList().KeepProcesses(live);
        m_model.Refresh(std::move(snapshot), m_controller.SortColumn());
        if (m_controller.AutoResize() && m_model.rowCount() > 0)
            FitColumns(this, -1);
        // What a rebuild leaves selected: the kept process alone, or nothing.
        const int keptRow =
            (hadSelected && !wasEmpty) ? m_model.FindKey(CProcessModel::KeyOf(kept)) : -1;
        if (keptRow >= 0) {
            SelectOnly(keptRow);
        } else if (hadSelected) {
            // The selected process ended. The current row went to a neighbour with the removed
            // row; it goes too, so that nothing stands for the selection until the user selects.
            selectionModel()->clear();
            lost = true;
        } else {
            selectionModel()->clearSelection();
        }
    }
    if (wasEmpty)
        QTimer::singleShot(0, this, &CProcessView::SelectLastRow);
    m_filling = false;
    if (lost) {
        m_selectionTimer.stop();
        m_commands.HidePriorityEditor();
        // The bars drop the ended process at once, the same way for both.
        emit ProcessSelected(kNoProcess);
    }
}

void CProcessView::SelectOnly(int row)
{
    const QModelIndex idx = m_model.index(row, 0);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
}

void CProcessView::SelectLastRow()
{
    const int last = m_model.rowCount() - 1;
    if (last < 0)
        return;
    const QModelIndex idx = m_model.index(last, 0);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    scrollTo(idx);
}

int CProcessView::SelectedRow() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() >= m_model.rowCount() ||
        !selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

ProcessKey CProcessView::GetSelectedKey() const
{
    const int row = SelectedRow();
    return row >= 0 ? m_model.RowAt(row).record.key : ProcessKey{};
}

ProcessId CProcessView::GetSelectedPid() const
{
    return GetSelectedKey().pid;
}

QString CProcessView::GetSelectedPath() const
{
    const int row = SelectedRow();
    return row >= 0 ? m_model.CellText(row, ColumnIndex(ProcessColumn::ColPath)) : QString();
}

void CProcessView::FitColumnsToWidth()
{
    StretchLastColumn(this, viewport()->width());
}

void CProcessView::SetGridLines(bool on)
{
    setShowGrid(on);
}

void CProcessView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_selectionTimer.timerId()) {
        m_selectionTimer.stop();
        const int row = SelectedRow();
        if (row >= 0 && row == m_pendingRow)
            emit ProcessSelected(m_model.RowAt(row).record.key.pid);
        return;
    }
    QTableView::timerEvent(event);
}

void CProcessView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    QTimer::singleShot(0, this, &CProcessView::FitColumnsToWidth);
}

void CProcessView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_filling)
        return;
    m_pendingRow = current.isValid() ? current.row() : -1;
    m_selectionTimer.start(kSelectionSettleMs, this);
}

void CProcessView::selectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (m_filling)
        return;
    // A row can be selected without the focus moving (a click on the focus row, Space): that
    // changes the selected process as much as a move does.
    m_pendingRow = currentIndex().isValid() ? currentIndex().row() : -1;
    m_selectionTimer.start(kSelectionSettleMs, this);
}

bool CProcessView::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    return m_controller.QueryCommand(id, ui) || m_commands.QueryCommand(id, ui);
}

void CProcessView::RunCommand(cmd::Id id)
{
    if (!m_controller.RunCommand(id))
        m_commands.RunCommand(id);
}

void CProcessView::OnDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    ShowShellFileMenu(this, m_model.CellText(index.row(), ColumnIndex(ProcessColumn::ColPath)),
                      QCursor::pos());
}

void CProcessView::UpdateMenuStates(QMenu& menu)
{
    for (QAction* a : menu.actions()) {
        if (a->menu()) {
            UpdateMenuStates(*a->menu());
            continue;
        }
        const cmd::Id id = CommandOf(a);
        if (id == 0)
            continue;
        CCmdUI ui;
        if (m_router)
            ui = m_router->QueryState(id);
        else if (!QueryCommand(id, ui))
            ui.Enable(false);
        a->setEnabled(ui.Enabled());
        a->setCheckable(ui.Check() >= 0);
        if (ui.Check() >= 0)
            a->setChecked(ui.Check() == 1);
    }
}

namespace {

void AddContextItems(QMenu& menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator: menu.addSeparator(); break;
        case MenuItem::Kind::Popup:
            AddContextItems(*menu.addMenu(QString::fromUtf8(item.text)), item.items);
            break;
        case MenuItem::Kind::Command:
            SetCommandOf(menu.addAction(QString::fromUtf8(item.text)), item.id);
            break;
        }
    }
}

}  // namespace

QMenu* CProcessView::BuildContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ProcessContextMenu"));
    if (const Menu* m = FindMenu(137); m && !m->popups.empty())
        AddContextItems(*menu, m->popups.front().items);
    AppendViewerMenu(menu, cmd::ID_VIEWER_FIRST);
    AppendCopyItem(*menu);
    UpdateMenuStates(*menu);
    return menu;
}

void CProcessView::RunContextCommand(cmd::Id id, QPoint globalPos)
{
    if (id == 0)
        return;
    if (id == cmd::ID_EDIT_COPY) {
        // Copy from the context menu takes the clicked cell, even an empty one.
        if (!SetClipboardText(ListCellTextAt(*this, globalPos)))
            MessageBeep();
        return;
    }
    ViewerContext context;
    context.path = GetSelectedPath().toStdString();
    const ProcessId pid = GetSelectedPid();
    context.processId = pid == kNoProcess ? 0 : static_cast<std::uint32_t>(pid);
    RunViewerCommand(id, context, this, cmd::ID_VIEWER_FIRST);
    if (m_router)
        m_router->Execute(id);
    else {
        CCmdUI ui;
        if (QueryCommand(id, ui) && ui.Enabled())
            RunCommand(id);
    }
}

void CProcessView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid())
        at = viewport()->mapToGlobal(visualRect(currentIndex()).bottomLeft());
    QMenu* menu = BuildContextMenu();
    QAction* chosen = menu->exec(at);
    const cmd::Id id = CommandOf(chosen);
    delete menu;
    RunContextCommand(id, at);
}

int CProcessView::MarkModule(const QString& pattern)
{
    std::vector<ProcessId> pids;
    pids.reserve(m_model.Rows().size());
    for (const auto& r : m_model.Rows())
        pids.push_back(r.record.key.pid);
    return FindModuleInProcesses(*this, m_modules, pids, pattern,
                                 [this](int row, bool on) { m_model.SetMarked(row, on); });
}
