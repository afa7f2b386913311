// Kestrum - process viewer and task manager.
#include "ListBar.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTimerEvent>

#include "GuiUtil.h"
#include "ListCommands.h"
#include "Settings.h"
#include "SortToolkit.h"
#include "ViewerMenu.h"
#include "res/MenuTables.h"

CListBar::CListBar(const QString& title, bool offersViewers, QWidget* parent)
    : QDockWidget(title, parent), m_offersViewers(offersViewers)
{
    m_list = new QTableView(this);
    m_list->setHorizontalHeader(new CSortHeader(m_list));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setWordWrap(false);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->setFrameShape(QFrame::StyledPanel);
    m_list->setFrameShadow(QFrame::Sunken);
    m_list->setShowGrid(GetSettings().gridLines != 0);
    m_list->setContextMenuPolicy(Qt::NoContextMenu);
    m_list->viewport()->installEventFilter(this);
    setWidget(m_list);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CListBar::OnColumnClick);
    // A bar shown again refreshes at once.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && m_model)
            RefreshFromSelection();
    });
}

CListBar::~CListBar() = default;

void CListBar::SetListModel(CListModelBase* model)
{
    m_model = model;
    m_list->setModel(model);
}

int CListBar::CurrentRow() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() && m_model && current.row() < m_model->rowCount() ? current.row() : -1;
}

ProcessId CListBar::SelectedPid() const
{
    return m_links.selectedPid ? m_links.selectedPid() : kNoProcess;
}

bool CListBar::MainWindowVisible() const
{
    const QWidget* top = window();
    return top && top->isVisible() && !top->isMinimized();
}

void CListBar::OnProcessSelected(QObject*, int, ProcessId) {}

void CListBar::Resort()
{
    if (m_sortColumn >= 0 && m_model)
        SortListByColumn(m_list, m_model, m_sortColumn, m_model->GetSortDirection(m_sortColumn, -1),
                         IsCaseInsensitiveColumn(m_sortColumn));
}

void CListBar::FillList(ProcessId)
{
    Resort();
}

void CListBar::RefreshFromSelection()
{
    // The process list answers kNoProcess without a selected row; the bar fills for it.
    if (m_links.selectedPid)
        FillList(m_links.selectedPid());
}

void CListBar::SetAutoUpdate(bool on)
{
    m_timer.stop();
    if (on)
        m_timer.start(m_interval, this);
    m_autoUpdate = on;
}

void CListBar::SetGridLines(bool on)
{
    m_list->setShowGrid(on);
}

void CListBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId()) {
        RefreshFromSelection();
        return;
    }
    QDockWidget::timerEvent(event);
}

void CListBar::OnColumnClick(int column)
{
    if (!m_model)
        return;
    int d = m_model->GetSortDirection(column, -1);
    if (column == m_sortColumn)
        d = -d;
    else
        m_sortColumn = column;
    SortListByColumn(m_list, m_model, column, d, IsCaseInsensitiveColumn(column));
    ShowSortArrow(m_list, column, ArrowForDirection(d));
}

void CListBar::RestoreSortState()
{
    std::uint32_t column = 0xFFFFFFFFu;
    std::uint32_t order = 0;
    ReadSettingDword(GetStateName(), column);
    ReadSettingDword(GetStateName() + QStringLiteral("ORDER"), order);
    const int col = static_cast<std::int32_t>(column);
    if (col < 0 || !m_model || col >= m_model->columnCount())
        return;
    m_sortColumn = col;
    const int d = order != 0 ? -1 : 1;
    SortListByColumn(m_list, m_model, col, d, IsCaseInsensitiveColumn(col));
    m_model->SetSortDirection(col, d);
    ShowSortArrow(m_list, col, order != 0 ? SortArrow::Down : SortArrow::Up);
}

void CListBar::SaveSortState()
{
    if (m_sortColumn < 0 || !m_model)
        return;
    WriteSettingDword(GetStateName(), static_cast<std::uint32_t>(m_sortColumn));
    WriteSettingDword(GetStateName() + QStringLiteral("ORDER"),
                      m_model->GetSortDirection(m_sortColumn, 0) <= 0 ? 1u : 0u);
}

QString CListBar::ProposedFileName() const
{
    const QString path = m_links.selectedPath ? m_links.selectedPath() : QString();
    return QStringLiteral("%1 - %2.txt").arg(QFileInfo(path).completeBaseName(), GetTitle());
}

bool CListBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::ContextMenu) {
        ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // The bar or its splitter changed the list's size: the last column fills the new width.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        StretchLastColumn(m_list, m_list->viewport()->width());
    return QDockWidget::eventFilter(watched, event);
}

void CListBar::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos());
}

void CListBar::ShowContextMenu(QPoint globalPos)
{
    const Menu* resource = FindMenu(GetMenuId());
    if (!resource || resource->popups.empty() || !m_router)
        return;
    m_list->setFocus(Qt::PopupFocusReason);
    BeforeContextMenu();
    QMenu* menu = m_router->BuildMenu(resource->popups.front().items, this);
    if (m_offersViewers)
        AppendViewerMenu(menu);
    AppendCopyItem(*menu);
    m_router->UpdateActions(menu->actions());
    // Router items run themselves when chosen; the appended Copy takes the one cell under the
    // point where the menu opened, also when it is empty.
    const QAction* chosen = menu->exec(globalPos);
    const cmd::Id id = chosen ? CommandOf(chosen) : 0;
    if (id == cmd::ID_EDIT_COPY && chosen != m_router->Action(cmd::ID_EDIT_COPY)) {
        if (!SetClipboardText(ListCellTextAt(*m_list, globalPos)))
            MessageBeep();
    } else if (m_offersViewers && id >= cmd::ID_VIEWER_FIRST && id <= cmd::ID_VIEWER_LAST) {
        ViewerContext context;
        context.path = GetSelectedPath().toStdString();
        context.threadId = GetSelectedThreadId();
        RunViewerCommand(id, context, this);
    }
    delete menu;
}

bool CListBar::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    switch (id) {
    case cmd::ID_REFRESH:
    case cmd::ID_FILE_SAVE:
        return true;
    case cmd::ID_AUTO_UPDATE:
        ui.SetCheck(m_autoUpdate);
        return true;
    case cmd::ID_AUTO_RESIZE:
        ui.SetCheck(m_autoResize);
        return true;
    case cmd::ID_EDIT_COPY:
        ui.Enable(CanCopyListText(*m_list));
        return true;
    default:
        if (id >= cmd::ID_VIEWER_FIRST && id <= cmd::ID_VIEWER_LAST)
            return m_offersViewers;
        if (const int rate = RateInterval(id)) {
            ui.SetRadio(rate == m_interval);
            return true;
        }
        return false;
    }
}

void CListBar::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_REFRESH:
        RefreshFromSelection();
        break;
    case cmd::ID_AUTO_UPDATE:
        SetAutoUpdate(!m_autoUpdate);
        break;
    case cmd::ID_AUTO_RESIZE:
        m_autoResize = !m_autoResize;
        break;
    case cmd::ID_FILE_SAVE:
        SaveListAsText(*m_list, ProposedFileName());
        break;
    case cmd::ID_EDIT_COPY:
        CopyListText(*m_list);
        break;
    default:
        if (const int rate = RateInterval(id)) {
            m_interval = rate;
            SetAutoUpdate(true);
        }
        break;
    }
}
