// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The base of the detail bars: list setup, following the selected process, the context menu.
#include "ListBar.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

#include "GuiUtil.h"
#include "ListCommands.h"
#include "Settings.h"
#include "SortToolkit.h"
#include "ViewerMenu.h"
#include "res/MenuTables.h"

CListBar::CListBar(const QString& title, bool offersViewers, CSettings& settings, QWidget* parent)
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
    m_list->setShowGrid(settings.gridLines != 0);
    m_list->setContextMenuPolicy(Qt::NoContextMenu);
    // Rows are selected whole: Tab goes on to the next control instead of the next cell.
    m_list->setTabKeyNavigation(false);
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    setWidget(m_list);
    // The sort state is kept under the bar's own names (GetStateName), which the derived bar
    // only answers once constructed: the codec is set when it hands over its model.
    m_controller = new CLiveListController(*m_list, {}, this);
    m_controller->SetRefresh([this] { RefreshFromSelection(); });
    m_controller->SetCaseInsensitiveColumns(
        [this](int column) { return IsCaseInsensitiveColumn(column); });
    m_controller->SetSaveName([this] { return ProposedFileName(); });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, m_controller,
            &CLiveListController::OnColumnClick);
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
    m_controller->SetModel(model);
    m_controller->SetSortStateCodec({GetStateName(), GetStateName() + QStringLiteral("ORDER"),
                                     SortStateCodec::Order::DescendingFlag, 0xFFFFFFFFu, 0});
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

void CListBar::OnProcessSelected(QObject*, int, ProcessId) {}

void CListBar::Resort()
{
    m_controller->Resort();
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

void CListBar::SetGridLines(bool on)
{
    m_list->setShowGrid(on);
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
    // The menu key and Shift+F10 open the context menu under the current row.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Menu &&
             (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) ||
            (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            const QModelIndex current = m_list->currentIndex();
            const QPoint at = current.isValid()
                                  ? m_list->visualRect(current).bottomLeft() + QPoint(1, 0)
                                  : QPoint(0, 0);
            ShowContextMenu(m_list->viewport()->mapToGlobal(at));
            return true;
        }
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
    if (id >= cmd::ID_VIEWER_FIRST && id <= cmd::ID_VIEWER_LAST)
        return m_offersViewers;
    return m_controller->QueryCommand(id, ui);
}

void CListBar::RunCommand(cmd::Id id)
{
    m_controller->RunCommand(id);
}
