// Kestrum - process viewer and task manager.
#include "ProcessView.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QItemSelectionModel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QTimerEvent>

#include "FileMenu.h"
#include "FileProperties.h"
#include "FindModule.h"
#include "FindModuleDialog.h"
#include "GuiUtil.h"
#include "KillDialog.h"
#include "ListCommands.h"
#include "ListPrinter.h"
#include "Settings.h"
#include "SortToolkit.h"
#include "SystemIcons.h"
#include "ViewerMenu.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ProcessControl.h"
#include "sysinfo/ProcessEnum.h"
#include "util/Format.h"
#include "util/TextUtil.h"

CProcessView::CProcessView(CProcessEnum& processes, QWidget* parent)
    : QTableView(parent), m_processes(processes), m_model(this)
{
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
    setShowGrid(GetSettings().gridLines != 0);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    m_model.SetBoldFont(bold);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CProcessView::OnColumnClick);
    connect(this, &QAbstractItemView::clicked, this, &CProcessView::OnClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, &CProcessView::OnDoubleClicked);
    setIconSize(QSize(16, 16));
    m_model.SetIconProvider([this](const QString& path, ProcessId pid, bool hasWindow) {
        CSystemImageList& icons = GetSystemImageList();
        return icons.Icon(icons.IconIndex(path, &m_processes.Windows(), pid, hasWindow));
    });
}

CProcessView::~CProcessView()
{
    SaveSortState();
}

void CProcessView::InitialUpdate()
{
    RestoreSortState();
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
        const bool appsOnly = GetSettings().showAppsOnly != 0;
        m_model.SetShowAppsOnly(appsOnly);
        std::vector<ProcessRow> snapshot = TakeProcessSnapshot(m_processes, appsOnly);
        // The icons of processes that ended go with them.
        std::vector<ProcessId> live;
        live.reserve(snapshot.size());
        for (const ProcessRow& row : snapshot)
            live.push_back(row.key.pid);
        GetSystemImageList().KeepProcesses(live);
        m_model.Refresh(std::move(snapshot), m_sortColumn);
        if (m_autoResize && m_model.rowCount() > 0)
            FitColumns(this, -1);
        // What a rebuild leaves selected: the kept process alone, or nothing.
        const int keptRow = (hadSelected && !wasEmpty) ? m_model.FindKey(CProcessModel::KeyOf(kept)) : -1;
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
        if (m_priorityEditor)
            m_priorityEditor->hide();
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
    return row >= 0 ? m_model.CellText(row, ColPath) : QString();
}

void CProcessView::FitColumnsToWidth()
{
    StretchLastColumn(this, viewport()->width());
}

void CProcessView::SetGridLines(bool on)
{
    setShowGrid(on);
}

void CProcessView::OnColumnClick(int column)
{
    int d = m_model.GetSortDirection(column, -1);
    if (column == m_sortColumn)
        d = -d;
    else
        m_sortColumn = column;
    SortListByColumn(this, &m_model, column, d, CProcessModel::IsCaseInsensitiveColumn(column));
    ShowSortArrow(this, column, ArrowForDirection(d));
}

void CProcessView::RestoreSortState()
{
    std::uint32_t col = 0;
    std::uint32_t order = 1;
    ReadSettingDword(QStringLiteral("KesSortCol"), col);
    ReadSettingDword(QStringLiteral("KesSortOrder"), order);
    const int column = static_cast<std::int32_t>(col);
    const int direction = static_cast<std::int32_t>(order);
    if (column < 0 || column >= m_model.columnCount())
        return;
    m_sortColumn = column;
    if (direction == 0)
        return;
    m_model.SetSortDirection(column, direction);
    ShowSortArrow(this, column, ArrowForDirection(direction));
}

void CProcessView::SaveSortState()
{
    if (m_sortColumn < 0)
        return;
    WriteSettingDword(QStringLiteral("KesSortCol"), static_cast<std::uint32_t>(m_sortColumn));
    WriteSettingDword(QStringLiteral("KesSortOrder"),
                      static_cast<std::uint32_t>(m_model.GetSortDirection(m_sortColumn, 1)));
}

void CProcessView::SetAutoUpdate(bool on)
{
    m_autoUpdateTimer.stop();
    m_autoUpdate = on;
    if (on)
        m_autoUpdateTimer.start(m_refreshInterval, this);
}

bool CProcessView::MainWindowVisible() const
{
    const QWidget* top = window();
    return top && top->isVisible() && !top->isMinimized();
}

void CProcessView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_autoUpdateTimer.timerId()) {
        // While the program sits in the tray the list is not rebuilt.
        if (MainWindowVisible())
            Refill();
        return;
    }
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

void CProcessView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (m_filling)
        return;
    // A row can be selected without the focus moving (a click on the focus row, Space): that
    // changes the selected process as much as a move does.
    m_pendingRow = currentIndex().isValid() ? currentIndex().row() : -1;
    m_selectionTimer.start(kSelectionSettleMs, this);
}

void CProcessView::PrintList(QPrinter* printer)
{
    PrintListTable(*printer, *this, QString::fromStdString(LoadString(57344)));
}

bool CProcessView::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    switch (id) {
    case cmd::ID_REFRESH:
    case cmd::ID_FILE_PRINT:
    case cmd::ID_FILE_PRINT_DIRECT:
    case cmd::ID_FILE_PRINT_PREVIEW:
        return true;
    case cmd::ID_AUTO_UPDATE:
        ui.SetCheck(m_autoUpdate);
        return true;
    case cmd::ID_AUTO_RESIZE:
        ui.SetCheck(m_autoResize);
        return true;
    case cmd::ID_SHOW_APPS_ONLY:
        ui.SetCheck(GetSettings().showAppsOnly != 0);
        return true;
    case cmd::ID_FIND_MODULE:
        return true;
    case cmd::ID_KILL:
        ui.Enable(SelectedRow() >= 0 && !SelectedIsKernelPseudoProcess());
        return true;
    case cmd::ID_NOTIFY: {
        const ProcessId pid = GetSelectedPid();
        ui.Enable(pid != kNoProcess && m_processes.CanRequestClose(pid));
        return true;
    }
    case cmd::ID_PROPERTIES:
        ui.Enable(SelectedRow() >= 0);
        return true;
    case cmd::ID_FILE_SAVE:
        return true;
    case cmd::ID_EDIT_COPY:
        ui.Enable(CanCopyListText(*this));
        return true;
    default:
        if (id >= cmd::ID_VIEWER_FIRST && id <= cmd::ID_VIEWER_LAST) {
            // Viewer items run from the context menu, not as commands, on the selected
            // process's file and id; without a selected process they have nothing to run on.
            ui.Enable(SelectedRow() >= 0);
            return true;
        }
        if (const int rate = RateInterval(id)) {
            ui.SetRadio(rate == m_refreshInterval);
            return true;
        }
        return false;
    }
}

void CProcessView::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_REFRESH:
        Refill();
        break;
    case cmd::ID_AUTO_UPDATE:
        SetAutoUpdate(!m_autoUpdate);
        break;
    case cmd::ID_AUTO_RESIZE:
        m_autoResize = !m_autoResize;
        break;
    case cmd::ID_SHOW_APPS_ONLY:
        GetSettings().showAppsOnly = GetSettings().showAppsOnly ? 0 : 1;
        Refill();
        emit ShowAppsOnlyChanged();
        break;
    case cmd::ID_FILE_PRINT: {
        QPrintDialog dialog(&SharedPrinter(), this);
        if (dialog.exec() == QDialog::Accepted)
            PrintList(&SharedPrinter());
        break;
    }
    case cmd::ID_FILE_PRINT_DIRECT:
        PrintList(&SharedPrinter());
        break;
    case cmd::ID_KILL:
        KillSelected();
        break;
    case cmd::ID_NOTIFY:
        NotifySelected();
        break;
    case cmd::ID_PROPERTIES:
        if (GetSelectedPid() != kNoProcess)
            ShowFileProperties(GetSelectedPath(), this);
        break;
    case cmd::ID_FILE_SAVE:
        SaveListAsText(*this, QString::fromStdString(LoadString(61476)));
        break;
    case cmd::ID_EDIT_COPY:
        CopyListText(*this);
        break;
    case cmd::ID_FIND_MODULE:
        FindModule();
        break;
    case cmd::ID_FILE_PRINT_PREVIEW: {
        QPrintPreviewDialog preview(&SharedPrinter(), this);
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* p) { PrintList(p); });
        preview.exec();
        break;
    }
    default:
        if (const int rate = RateInterval(id)) {
            m_refreshInterval = rate;
            SetAutoUpdate(true);
        }
        break;
    }
}

bool CProcessView::RowIsKernelPseudoProcess(int row) const
{
    // The kernel's pseudo-process of the Windows 95 family cannot be killed or re-prioritised;
    // no Linux path matches.
    return ToUpperInvariant(m_model.CellText(row, ColPath).toStdString()).find("KERNEL32.DLL") !=
           std::string::npos;
}

bool CProcessView::SelectedIsKernelPseudoProcess() const
{
    const int row = SelectedRow();
    return row >= 0 && RowIsKernelPseudoProcess(row);
}

void CProcessView::KillSelected()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const ProcessKey key = m_model.RowAt(row).record.key;
    if (key.pid == kNoProcess)
        return;
    const QString path = m_model.CellText(row, ColPath);
    // The dialog's corner goes to the bottom right of the row's first cell.
    QPoint wanted(-1, -1);
    const QRect cell = visualRect(m_model.index(row, 0));
    if (cell.isValid())
        wanted = viewport()->mapToGlobal(QPoint(cell.left() + columnWidth(0), cell.bottom()));
    CKillDialog dialog(key, m_processes, path, wanted, this);
    dialog.SetIcon(m_model.index(row, 0).data(Qt::DecorationRole).value<QIcon>());
    dialog.SetProcessName(m_model.CellText(row, ColModule));
    dialog.SetListWindow(this, [this] { Refill(); });
    if (dialog.exec() == QDialog::Accepted)
        Refill();
}

void CProcessView::NotifySelected()
{
    const ProcessKey key = GetSelectedKey();
    if (key.pid == kNoProcess)
        return;
    StartKillRequest(true, nullptr, this, [this] { Refill(); }, m_processes, key,
                     GetSettings().reportOnFailedTerm.load() != 0, false, GetSelectedPath(),
                     m_model.CellText(currentIndex().row(), ColModule));
}

void CProcessView::OnClicked(const QModelIndex& index)
{
    if (index.isValid() && index.column() == ColProcessPriority)
        OpenPriorityEditor(index.row(), index.column());
}

void CProcessView::OnDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    ShowShellFileMenu(this, m_model.CellText(index.row(), ColPath), QCursor::pos());
}

void CProcessView::OpenPriorityEditor(int row, int column)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    // The editor changes the selected process: it opens only over that process's row (a click
    // selects the row first; a Ctrl+click that deselected it opens nothing).
    if (row != SelectedRow())
        return;
    const QRect cell = visualRect(m_model.index(row, column));
    if (!cell.isValid())
        return;
    if (selectionModel()->hasSelection() && RowIsKernelPseudoProcess(row)) {
        MessageBeep();
        return;
    }
    if (!m_priorityEditor) {
        m_priorityEditor = new QComboBox(viewport());
        m_priorityEditor->setObjectName(QStringLiteral("PriorityEditor"));
        m_priorityEditor->hide();
        for (std::int32_t i = 0; i < m_processes.GetPriorityClassCount(); ++i) {
            const PriorityClassEntry e = m_processes.GetPriorityClassEntry(i);
            m_priorityEditor->addItem(QString::fromStdString(PriorityClassName(e.value)), e.value);
        }
        m_priorityEditor->setFont(font());
        // All the classes show when the list drops down.
        m_priorityEditor->setMaxVisibleItems(m_priorityEditor->count());
        m_priorityEditor->installEventFilter(this);
        connect(m_priorityEditor, &QComboBox::activated, this, &CProcessView::OnPriorityChosen);
    }
    m_priorityKey = m_model.RowAt(row).record.key;
    const std::uint32_t current = m_model.RowAt(row).record.priorityClass;
    m_priorityEditor->setCurrentIndex(m_priorityEditor->findData(current));
    // Over the cell, one border to the right and up; the closed height is the style's.
    const int border = 1;
    m_priorityEditor->setGeometry(cell.left() + border, cell.top() - border, cell.width(),
                                  m_priorityEditor->sizeHint().height());
    m_priorityEditor->show();
    m_priorityEditor->raise();
    m_priorityEditor->setFocus(Qt::OtherFocusReason);
    m_priorityEditor->showPopup();
}

void CProcessView::OnPriorityChosen(int item)
{
    const std::uint32_t priorityClass = m_priorityEditor->itemData(item).toUInt();
    m_priorityEditor->hide();
    setFocus(Qt::OtherFocusReason);
    // Only the process the editor was opened over gets the class.
    if (GetSelectedKey() != m_priorityKey) {
        MessageBeep();
        return;
    }
    SetSelectedPriority(priorityClass);
}

bool CProcessView::SetSelectedPriority(std::uint32_t priorityClass)
{
    const ProcessKey key = GetSelectedKey();
    if (key.pid == kNoProcess)
        return false;
    if (SetProcessPriority(key, priorityClass)) {
        Refill();
        return true;
    }
    const std::string path = GetSelectedPath().toStdString();
    ShowWarningMessage(this, QString::fromStdString(StrFormat(LoadString(61486).c_str(),
                                                              path.c_str())));
    return false;
}

bool CProcessView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_priorityEditor) {
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            m_priorityEditor->hide();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_priorityEditor->hide();
            setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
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
        case MenuItem::Separator:
            menu.addSeparator();
            break;
        case MenuItem::Popup:
            AddContextItems(*menu.addMenu(QString::fromUtf8(item.text)), item.items);
            break;
        case MenuItem::Command:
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
    return FindModuleInProcesses(*this, GetModuleEnum(), pids, pattern,
                                 [this](int row, bool on) { m_model.SetMarked(row, on); });
}

void CProcessView::FindModule()
{
    QString pattern;
    {
        CFindModuleDialog dialog(GetSettings().moduleHistory, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        pattern = dialog.Template();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int count = MarkModule(pattern);
    QApplication::restoreOverrideCursor();
    ShowInformationMessage(this, QString::fromStdString(StrFormat(LoadString(61470).c_str(), count)));
}
