// Kestrum - process viewer and task manager.
#include "processlist/ProcessView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QTimerEvent>

#include "processlist/ListPrinter.h"
#include "processlist/SortToolkit.h"
#include "res/StringTable.h"
#include "shell/Settings.h"
#include "sysinfo/ProcessEnum.h"

// Shows the processes in a table that is rebuilt from a fresh snapshot on command or by a
// repeating timer. Refill hands the snapshot to the model with the current sort column, then finds
// the selected process again by its key, since its row may have moved. A second, short timer
// delays ProcessSelected until the current row has settled, and m_filling keeps rebuilds from
// starting it. The sort state is restored before the first fill and saved on destruction.
// RateInterval gives a rate command's period in milliseconds, and 0 tells the command handlers
// that an id is not a rate.
int RateInterval(cmd::Id id)
{
    switch (id) {
    case cmd::ID_RATE_HIGHEST: return 1000;
    case cmd::ID_RATE_ABOVE_NORMAL: return 2000;
    case cmd::ID_RATE_NORMAL: return 3000;
    case cmd::ID_RATE_BELOW_NORMAL: return 5000;
    case cmd::ID_RATE_LOWEST: return 10000;
    default: return 0;
    }
}

CProcessView::CProcessView(CProcessEnum& processes, QWidget* parent)
    : QTableView(parent), m_processes(processes), m_model(this)
{
    // Installed first, because the settings and the click connection below go to whichever header
    // the view has at that moment.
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
    // Rows share one fixed height, the font's plus 4 pixels: a font 16 pixels high gives rows of
    // 20.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setShowGrid(GetSettings().gridLines != 0);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    m_model.SetBoldFont(bold);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CProcessView::OnColumnClick);
}

CProcessView::~CProcessView()
{
    // The model is a member and still exists in the destructor's body, so its sort direction can
    // be read here.
    SaveSortState();
}

void CProcessView::InitialUpdate()
{
    // Must come before Refill, which passes the restored column to the model.
    RestoreSortState();
    Refill();
    if (m_model.rowCount() > 0) {
        // Row 0 is selected first; the last row joins it and takes the focus once the start-up
        // is through, so two rows read selected after start.
        selectionModel()->select(m_model.index(0, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without touching the selection made just above.
        selectionModel()->setCurrentIndex(m_model.index(0, 0), QItemSelectionModel::NoUpdate);
        scrollTo(m_model.index(0, 0));
    }
    FitColumnsToWidth();
}

void CProcessView::Refill()
{
    // While this is set, currentChanged does not start the selection timer, so a periodic rebuild
    // does not announce the same process again.
    m_filling = true;
    const bool wasEmpty = m_model.rowCount() == 0;
    const bool hadSelection = selectionModel()->hasSelection();
    // The key is that of the current row, so a selection of several rows shrinks to that one
    // process. The hasSelection test matters because a current index can remain after the
    // selection was cleared, and it must not bring a selection back.
    const ProcessKey kept = hadSelection ? GetSelectedKey() : ProcessKey{};
    {
        const bool appsOnly = GetSettings().showAppsOnly != 0;
        m_model.SetShowAppsOnly(appsOnly);
        m_model.Refresh(TakeProcessSnapshot(m_processes, appsOnly), m_sortColumn);
        if (m_autoResize && m_model.rowCount() > 0)
            FitColumns(this, -1);
        // What a rebuild leaves selected: the kept process alone, or nothing.
        const int keptRow = (hadSelection && !wasEmpty) ? m_model.FindKey(CProcessModel::KeyOf(kept)) : -1;
        // A process that moved from row 4 to row 7 is selected at 7; one that is no longer listed
        // leaves nothing selected.
        if (keptRow >= 0)
            SelectOnly(keptRow);
        else
            selectionModel()->clearSelection();
    }
    // Posted, so it runs after the caller is done, which in InitialUpdate means after row 0 was
    // selected. By then m_filling is off and the new current row is announced. This applies to any
    // fill of an empty table, not just the first.
    if (wasEmpty)
        QTimer::singleShot(0, this, &CProcessView::SelectLastRow);
    m_filling = false;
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
    // Select without Clear adds the row to what is already selected, unlike SelectOnly.
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    scrollTo(idx);
}

// Goes by the current row, not the selection, and returns an empty key when there is no valid
// current row.
ProcessKey CProcessView::GetSelectedKey() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() >= m_model.rowCount())
        return {};
    return m_model.RowAt(current.row()).record.key;
}

ProcessId CProcessView::GetSelectedPid() const
{
    return GetSelectedKey().pid;
}

QString CProcessView::GetSelectedPath() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model.CellText(current.row(), ColPath) : QString();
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
    // A click on another column uses the direction the model returns for it; a click on the
    // present sort column negates it, so 1 becomes -1.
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
    // These starting values, column 0 and direction 1, stand if the reads leave them unchanged.
    std::uint32_t col = 0;
    std::uint32_t order = 1;
    ReadSettingDword(QStringLiteral("KesSortCol"), col);
    ReadSettingDword(QStringLiteral("KesSortOrder"), order);
    const int column = static_cast<std::int32_t>(col);
    // Directions are stored unsigned, so -1 is saved as 4294967295 and this cast turns it back
    // into -1.
    const int direction = static_cast<std::int32_t>(order);
    if (column < 0 || column >= m_model.columnCount())
        return;
    // The column is kept even when the direction is 0; just the direction and the arrow are
    // skipped. No sorting happens here, as the following Refill passes the column on.
    m_sortColumn = column;
    if (direction == 0)
        return;
    m_model.SetSortDirection(column, direction);
    ShowSortArrow(this, column, ArrowForDirection(direction));
}

void CProcessView::SaveSortState()
{
    // A negative column means there is no sort column, and the stored settings stay as they are.
    if (m_sortColumn < 0)
        return;
    WriteSettingDword(QStringLiteral("KesSortCol"), static_cast<std::uint32_t>(m_sortColumn));
    WriteSettingDword(QStringLiteral("KesSortOrder"),
                      static_cast<std::uint32_t>(m_model.GetSortDirection(m_sortColumn, 1)));
}

// Stopping and starting again also applies a changed m_refreshInterval, so the rate commands call
// this even when updating is already on.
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
        // The timer repeats until stopped; stopping it here makes it fire once per settled row.
        m_selectionTimer.stop();
        const QModelIndex current = currentIndex();
        // The row may have changed or gone during the delay, so it is compared with the current
        // one and with the row count before it is read.
        if (current.isValid() && current.row() == m_pendingRow && m_pendingRow < m_model.rowCount())
            emit ProcessSelected(m_model.RowAt(m_pendingRow).record.key.pid);
        return;
    }
    // The base view has timers of its own, which would stop working if their events were not
    // passed on.
    QTableView::timerEvent(event);
}

void CProcessView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Posted so that the viewport's width is read after this resize has been handled.
    QTimer::singleShot(0, this, &CProcessView::FitColumnsToWidth);
}

void CProcessView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_filling)
        return;
    m_pendingRow = current.isValid() ? current.row() : -1;
    // Restarting the timer at each change means that moving quickly through many rows announces
    // just the one where the movement ends.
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
    default:
        // Exactly one rate matches a given interval: at 3000, ID_RATE_NORMAL gets the mark.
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
        // Takes effect at the next Refill; the columns are not fitted right away.
        m_autoResize = !m_autoResize;
        break;
    case cmd::ID_SHOW_APPS_ONLY:
        // Changed before Refill, which reads the setting to choose the snapshot. The signal
        // follows, so its receivers find the list already rebuilt.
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
        // Prints without asking, on the same printer object the print dialog sets up.
        PrintList(&SharedPrinter());
        break;
    case cmd::ID_FILE_PRINT_PREVIEW: {
        QPrintPreviewDialog preview(&SharedPrinter(), this);
        // The preview asks for its pages through this signal, possibly more than once, and
        // supplies the printer to draw on.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* p) { PrintList(p); });
        preview.exec();
        break;
    }
    default:
        if (const int rate = RateInterval(id)) {
            // Set before SetAutoUpdate, which starts the timer with it. Choosing a rate also turns
            // updating on if it was off.
            m_refreshInterval = rate;
            SetAutoUpdate(true);
        }
        break;
    }
}
