// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process view: refilling in place, the kept selection, filter, tree, columns, context menu.
#include "ProcessView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTimerEvent>

#include <cstdio>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>

#include "ColumnChooser.h"
#include "FileMenu.h"
#include "FindModule.h"
#include "GuiUtil.h"
#include "ProcessTreeDelegate.h"
#include "Settings.h"
#include "SortToolkit.h"
#include "SystemIcons.h"
#include "Translations.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ProcessControl.h"
#include "sysinfo/ProcessEnum.h"
#include "util/Format.h"
#include "ListCommands.h"
#include "ViewerMenu.h"

namespace {

// Tells once when the viewport has drawn rows for the first time, after that paint is through;
// with KES_BENCH_FIRST_PAINT set (only scripts/bench-startup sets it) it also writes a line on
// stderr then, the bench's mark of the list painted.
class CFirstPaintWatch final : public QObject {
public:
    explicit CFirstPaintWatch(CProcessView* view) : QObject(view), m_view(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_view->model() && m_view->model()->rowCount() > 0) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                if (qEnvironmentVariableIsSet("KES_BENCH_FIRST_PAINT")) {
                    std::fputs("kestrum: list painted\n", stderr);
                    std::fflush(stderr);
                }
                emit m_view->FirstRowsPainted();
                deleteLater();
            });
        }
        return false;
    }

private:
    CProcessView* m_view;
};

// The first snapshot, taken ahead (StartFirstSnapshot) while the window is built.
struct FirstSnapshot {
    CProcessEnum* processes = nullptr;
    bool commandLines = false;
    bool users = false;
    std::vector<ProcessRow> rows;
    std::thread worker;
    ~FirstSnapshot()
    {
        if (worker.joinable())
            worker.join();
    }
};

FirstSnapshot& TheFirstSnapshot()
{
    static FirstSnapshot first;
    return first;
}

// The snapshot taken ahead when it is of these processes and read what is asked now; its thread
// is done with processes afterwards either way.
std::optional<std::vector<ProcessRow>> TakeFirstSnapshot(CProcessEnum& processes, bool commandLines,
                                                         bool users)
{
    FirstSnapshot& first = TheFirstSnapshot();
    if (first.worker.joinable())
        first.worker.join();
    if (first.processes == nullptr)
        return std::nullopt;
    CProcessEnum* const ahead = std::exchange(first.processes, nullptr);
    if (ahead != &processes || first.commandLines != commandLines || first.users != users)
        return std::nullopt;
    return std::move(first.rows);
}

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
    setItemDelegate(new CProcessTreeDelegate(this));
    SetHiddenColumns(*this, DefaultHiddenColumns());
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                QMenu* menu = BuildColumnMenu();
                menu->exec(horizontalHeader()->mapToGlobal(pos));
                delete menu;
            });
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are selected whole: Tab goes on to the next control instead of the next cell.
    setTabKeyNavigation(false);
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
    viewport()->installEventFilter(new CFirstPaintWatch(this));
}

namespace {

// Where the view keeps what the user chose beside the sort state.
const QString kHiddenColumnsValue = QStringLiteral("KesHiddenCols");
const QString kTreeViewValue = QStringLiteral("KesTreeView");

}  // namespace

CProcessView::~CProcessView()
{
    SaveSortState();
}

std::uint32_t CProcessView::DefaultHiddenColumns()
{
    std::uint32_t mask = 0;
    for (int c = kClassicProcessColumnCount; c < ColumnIndex(ProcessColumn::ProcessColumnCount);
         ++c)
        if (c != ColumnIndex(ProcessColumn::ColPid))
            mask |= std::uint32_t{1} << c;
    return mask;
}

void CProcessView::StartFirstSnapshot(CProcessEnum& processes)
{
    FirstSnapshot& first = TheFirstSnapshot();
    if (first.worker.joinable() || first.processes != nullptr)
        return;
    // What the first fill will ask for: command lines and users while their columns show (no
    // filter is set at start); all processes, those without a window left out afterwards when only
    // applications show.
    std::uint32_t hidden = DefaultHiddenColumns();
    ReadSettingDword(kHiddenColumnsValue, hidden);
    first.processes = &processes;
    first.commandLines = (hidden >> ColumnIndex(ProcessColumn::ColCommandLine) & 1) == 0;
    first.users = (hidden >> ColumnIndex(ProcessColumn::ColUser) & 1) == 0;
    processes.SetReadCommandLines(first.commandLines);
    processes.SetReadUsers(first.users);
    first.worker =
        std::thread([&first] { first.rows = TakeProcessSnapshot(*first.processes, false); });
}

void CProcessView::FinishFirstSnapshot()
{
    FirstSnapshot& first = TheFirstSnapshot();
    if (first.worker.joinable())
        first.worker.join();
}

void CProcessView::SaveSortState()
{
    m_controller.SaveSortState();
    WriteSettingDword(kHiddenColumnsValue, HiddenColumns(*this));
    WriteSettingDword(kTreeViewValue, m_model.TreeView() ? 1 : 0);
}

void CProcessView::RestoreViewState()
{
    // A stored sort state from before the chooser has no hidden set: the default then.
    std::uint32_t hidden = DefaultHiddenColumns();
    ReadSettingDword(kHiddenColumnsValue, hidden);
    SetHiddenColumns(*this, hidden);
    std::uint32_t tree = 0;
    ReadSettingDword(kTreeViewValue, tree);
    m_model.SetTreeView(tree != 0);
}

void CProcessView::InitialUpdate()
{
    m_controller.RestoreSortState(false);
    RestoreViewState();
    Refill();
    if (m_model.rowCount() > 0) {
        // Row 0 is selected first; the last row joins it and takes the focus once the start-up
        // is through, so two rows read selected after start.
        selectionModel()->select(m_model.index(0, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selectionModel()->setCurrentIndex(m_model.index(0, 0), QItemSelectionModel::NoUpdate);
        scrollTo(m_model.index(0, 0));
        m_startupSelection = true;
    }
    FitColumnsToWidth();
}

void CProcessView::Refill()
{
    m_filling = true;
    // Empty means no processes at all (start-up, a failed snapshot), not a filter that shows
    // none: a process that comes to match the filter is not selected for the user.
    const bool wasEmpty = m_model.TotalCount() == 0;
    std::vector<ProcessKey> kept = GetSelectedKeys();
    m_startupSelection = false;
    bool lost = false;
    bool hidden = false;
    bool back = false;
    {
        // No redraw lock here: the rows change in place and the view repaints only what
        // changed, once, when the event loop comes round; a lock would repaint everything.
        const bool appsOnly = m_settings.showAppsOnly != 0;
        m_model.SetShowAppsOnly(appsOnly);
        m_commandLinesRead = NeedsCommandLines();
        m_usersRead = NeedsUsers();
        std::optional<std::vector<ProcessRow>> ahead =
            TakeFirstSnapshot(m_processes, m_commandLinesRead, m_usersRead);
        m_processes.SetReadCommandLines(m_commandLinesRead);
        m_processes.SetReadUsers(m_usersRead);
        std::vector<ProcessRow> snapshot;
        if (ahead) {
            snapshot = std::move(*ahead);
            if (appsOnly)
                std::erase_if(snapshot, [](const ProcessRow& row) { return !row.hasWindow; });
        } else {
            snapshot = TakeProcessSnapshot(m_processes, appsOnly);
        }
        // The icons of processes that ended go with them.
        std::vector<ProcessId> live;
        live.reserve(snapshot.size());
        for (const ProcessRow& row : snapshot)
            live.push_back(row.key.pid);
        GetSystemImageList().KeepProcesses(live);
        m_model.Refresh(std::move(snapshot), m_controller.SortColumn());
        if (m_controller.AutoResize() && m_model.rowCount() > 0)
            FitColumns(this, -1);
        // A selection the filter hides waits for its process; when the process ended, it goes.
        if (!m_parked.empty()) {
            if (!m_model.HasProcess(m_parked.front())) {
                m_parked.clear();
            } else if (m_model.RowOfKey(m_parked.front()) >= 0) {
                kept = std::move(m_parked);
                m_parked.clear();
                back = !wasEmpty;
            }
        }
        // What a rebuild leaves selected: the kept processes (the current one first), or
        // nothing.
        const int keptRow = (!kept.empty() && !wasEmpty) ? m_model.RowOfKey(kept.front()) : -1;
        if (keptRow >= 0) {
            SelectKeys(kept);
        } else if (!kept.empty() && !wasEmpty && m_model.HasProcess(kept.front())) {
            // Its cells changed so that the filter no longer shows it.
            selectionModel()->clear();
            m_parked = std::move(kept);
            hidden = true;
        } else if (!kept.empty()) {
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
    if (lost || hidden) {
        m_selectionTimer.stop();
        m_commands.HidePriorityEditor();
        // The bars drop the ended process at once, the same way for both.
        emit ProcessSelected(kNoProcess);
    }
    if (back) {
        m_pendingRow = currentIndex().row();
        m_selectionTimer.start(kSelectionSettleMs, this);
    }
    emit CountsChanged();
    emit Refilled();
}

void CProcessView::PushSelection()
{
    if (SelectedRow() < 0)
        return;
    m_selectionTimer.stop();
    emit ProcessSelected(GetSelectedPid());
}

void CProcessView::SelectKeys(const std::vector<ProcessKey>& keys)
{
    if (keys.empty())
        return;
    std::unordered_set<RowKey, RowKeyHash> wanted;
    for (const ProcessKey& k : keys)
        wanted.insert(CProcessModel::KeyOf(k));
    // Every row is selected anew: rows inserted between selected ones must not join them.
    QItemSelection selection;
    const int rows = m_model.rowCount();
    const int lastColumn = m_model.columnCount() - 1;
    for (int r = 0; r < rows;) {
        if (!wanted.count(m_model.RowAt(r).key)) {
            ++r;
            continue;
        }
        int end = r;
        while (end + 1 < rows && wanted.count(m_model.RowAt(end + 1).key))
            ++end;
        selection.select(m_model.index(r, 0), m_model.index(end, lastColumn));
        r = end + 1;
    }
    const int current = m_model.RowOfKey(keys.front());
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (current >= 0)
        selectionModel()->setCurrentIndex(m_model.index(current, column),
                                          QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CProcessView::ChangeDisplay(const std::function<void()>& change)
{
    m_filling = true;
    const bool wasParked = !m_parked.empty();
    const std::vector<ProcessKey> keys = wasParked ? m_parked : GetSelectedKeys();
    change();
    bool hidden = false;
    bool back = false;
    if (!keys.empty()) {
        if (m_model.RowOfKey(keys.front()) >= 0) {
            SelectKeys(keys);
            m_parked.clear();
            back = wasParked;
        } else {
            // Nothing stands for the selection while its process is not shown.
            selectionModel()->clear();
            m_parked = keys;
            hidden = !wasParked;
        }
    } else {
        selectionModel()->clearSelection();
    }
    m_filling = false;
    if (hidden) {
        m_selectionTimer.stop();
        m_commands.HidePriorityEditor();
        emit ProcessSelected(kNoProcess);
    }
    if (back) {
        m_pendingRow = currentIndex().row();
        m_selectionTimer.start(kSelectionSettleMs, this);
    }
    if (currentIndex().isValid())
        scrollTo(currentIndex());
    emit CountsChanged();
}

void CProcessView::SetFilterText(const QString& text)
{
    if (text == m_model.FilterText())
        return;
    ChangeDisplay([&] { m_model.SetFilterText(text); });
    // The filter matches command lines and users: the list had none, so it is read again with
    // them.
    if (LacksShownFields() && m_model.TotalCount() > 0)
        Refill();
    if (m_filterEdit && m_filterEdit->text() != text)
        m_filterEdit->setText(text);
}

bool CProcessView::NeedsCommandLines() const
{
    return !horizontalHeader()->isSectionHidden(ColumnIndex(ProcessColumn::ColCommandLine)) ||
           !m_model.FilterText().isEmpty();
}

bool CProcessView::NeedsUsers() const
{
    return !horizontalHeader()->isSectionHidden(ColumnIndex(ProcessColumn::ColUser)) ||
           !m_model.FilterText().isEmpty();
}

bool CProcessView::LacksShownFields() const
{
    return (NeedsCommandLines() && !m_commandLinesRead) || (NeedsUsers() && !m_usersRead);
}

void CProcessView::SetTreeView(bool on)
{
    if (on == m_model.TreeView())
        return;
    ChangeDisplay([&] { m_model.SetTreeView(on); });
    // The indentation changes what the "Module" column needs.
    if (m_controller.AutoResize() && m_model.rowCount() > 0)
        FitColumns(this, -1);
}

bool CProcessView::SetRowCollapsed(int row, bool collapsed)
{
    bool changed = false;
    ChangeDisplay([&] { changed = m_model.SetCollapsed(row, collapsed); });
    return changed;
}

QString CProcessView::CountText() const
{
    const int total = m_model.TotalCount();
    if (m_model.FilterText().isEmpty())
        return QString::fromStdString(StrFormat(LoadString(ids::IDS_PROCESS_COUNT).c_str(), total));
    return QString::fromStdString(StrFormat(LoadString(ids::IDS_PROCESS_COUNT_FILTERED).c_str(),
                                            m_model.MatchCount(), total));
}

QMenu* CProcessView::BuildColumnMenu()
{
    return ::BuildColumnMenu(*this, this, [this](int column) {
        // A column shown again is fitted to its cells; either way the shown columns fill the
        // width again. The command lines or users are read from now on; the list had none.
        if (LacksShownFields() && m_model.TotalCount() > 0)
            Refill();
        if (!horizontalHeader()->isSectionHidden(column)) {
            if (m_controller.AutoResize())
                FitColumns(this, -1);
            else if (horizontalHeader()->sectionSize(column) <= 0)
                resizeColumnToContents(column);
        }
        FitColumnsToWidth();
    });
}

bool CProcessView::ArrowHit(const QPoint& pos, int* row) const
{
    if (!m_model.TreeView() || !m_model.FilterText().isEmpty())
        return false;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.column() != ColumnIndex(ProcessColumn::ColModule))
        return false;
    const ProcessRowData& rec = m_model.RowAt(index.row()).record;
    if (!rec.hasChildren || !TreeArrowRect(visualRect(index), rec.depth).contains(pos))
        return false;
    *row = index.row();
    return true;
}

void CProcessView::mousePressEvent(QMouseEvent* event)
{
    int row = -1;
    if (event->button() == Qt::LeftButton && ArrowHit(event->position().toPoint(), &row)) {
        // The arrow folds or unfolds; it does not select.
        SetRowCollapsed(row, !m_model.RowAt(row).record.collapsed);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void CProcessView::mouseDoubleClickEvent(QMouseEvent* event)
{
    int row = -1;
    if (event->button() == Qt::LeftButton && ArrowHit(event->position().toPoint(), &row)) {
        SetRowCollapsed(row, !m_model.RowAt(row).record.collapsed);
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void CProcessView::keyPressEvent(QKeyEvent* event)
{
    if (m_filterEdit && event->text() == QStringLiteral("/") &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_filterEdit->setFocus(Qt::ShortcutFocusReason);
        m_filterEdit->selectAll();
        event->accept();
        return;
    }
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // The menu key and Shift+F10 open the context menu at the current row.
    if ((event->key() == Qt::Key_Menu && plain) ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    // F2, or Enter on the priority cell, opens the priority editor; Enter elsewhere opens the
    // process's file menu as a double-click does.
    const int priorityColumn = ColumnIndex(ProcessColumn::ColProcessPriority);
    if (row >= 0 && plain &&
        (event->key() == Qt::Key_F2 || event->key() == Qt::Key_Return ||
         event->key() == Qt::Key_Enter)) {
        if (event->key() == Qt::Key_F2 || currentIndex().column() == priorityColumn) {
            if (!isColumnHidden(priorityColumn)) {
                scrollTo(m_model.index(row, priorityColumn));
                m_commands.OpenPriorityEditor(row, priorityColumn);
            }
        } else {
            // Under the row, not where the pointer happens to be.
            ShowShellFileMenu(this, m_model.CellText(row, ColumnIndex(ProcessColumn::ColPath)),
                              viewport()->mapToGlobal(visualRect(currentIndex()).bottomLeft()));
        }
        event->accept();
        return;
    }
    if (m_model.TreeView() && row >= 0 && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        const ProcessRowData& rec = m_model.RowAt(row).record;
        if (event->key() == Qt::Key_Left) {
            // Left folds an unfolded row, else goes to the parent.
            if (rec.hasChildren && !rec.collapsed)
                SetRowCollapsed(row, true);
            else if (const int parent = m_model.ParentRow(row); parent >= 0)
                SelectOnly(parent);
        } else {
            // Right unfolds a folded row, else goes to its first child.
            if (rec.hasChildren && rec.collapsed)
                SetRowCollapsed(row, false);
            else if (rec.hasChildren && row + 1 < m_model.rowCount())
                SelectOnly(row + 1);
        }
        if (currentIndex().isValid())
            scrollTo(currentIndex());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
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
    m_startupSelection = selectionModel()->selectedRows().size() > 1;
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

std::vector<ProcessKey> CProcessView::GetSelectedKeys() const
{
    const int current = SelectedRow();
    if (current < 0)
        return {};
    std::vector<ProcessKey> keys{m_model.RowAt(current).record.key};
    if (m_startupSelection)
        return keys;
    const QModelIndexList rows = selectionModel()->selectedRows();
    std::vector<int> others;
    for (const QModelIndex& idx : rows)
        if (idx.row() != current && idx.row() < m_model.rowCount())
            others.push_back(idx.row());
    std::sort(others.begin(), others.end());
    for (int r : others)
        keys.push_back(m_model.RowAt(r).record.key);
    return keys;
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

void CProcessView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles)
{
    // A refresh tells of each row's run of changed cells; the base class would draw the whole
    // list again for any range of more than one cell. Only the run's cells are drawn.
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.row() != bottomRight.row() ||
        topLeft == bottomRight) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    if (!isVisible())
        return;
    QRect dirty;
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c)
        dirty |= visualRect(m_model.index(topLeft.row(), c));
    dirty &= viewport()->rect();
    if (!dirty.isEmpty())
        viewport()->update(dirty);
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
    // The user's own selection replaces one that waited for a hidden process, and the
    // start-up's pair.
    m_parked.clear();
    m_startupSelection = false;
    // A row can be selected without the focus moving (a click on the focus row, Space): that
    // changes the selected process as much as a move does.
    m_pendingRow = currentIndex().isValid() ? currentIndex().row() : -1;
    m_selectionTimer.start(kSelectionSettleMs, this);
}

bool CProcessView::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    switch (id) {
    case cmd::ID_TREE_VIEW: ui.SetCheck(m_model.TreeView()); return true;
    case cmd::ID_FILTER: ui.Enable(m_filterEdit != nullptr); return true;
    default: break;
    }
    return m_controller.QueryCommand(id, ui) || m_commands.QueryCommand(id, ui);
}

void CProcessView::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_TREE_VIEW: SetTreeView(!m_model.TreeView()); return;
    case cmd::ID_FILTER:
        if (m_filterEdit) {
            m_filterEdit->setFocus(Qt::ShortcutFocusReason);
            m_filterEdit->selectAll();
        }
        return;
    default: break;
    }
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
            AddContextItems(*menu.addMenu(TranslatedMenuText(item.text)), item.items);
            break;
        case MenuItem::Kind::Command:
            SetCommandOf(menu.addAction(TranslatedMenuText(item.text)), item.id);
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
