// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The modules bar: filling from the module enumeration, file-size workers by generation, marking.
#include "ModulesBar.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QItemSelectionModel>
#include <QTableView>
#include <QThreadPool>
#include <QTimerEvent>

#include "FileMenu.h"
#include "FileProperties.h"
#include "GuiUtil.h"
#include "ListCommands.h"
#include "SortToolkit.h"
#include "SystemIcons.h"
#include "bars/DetailColumns.h"
#include "res/StringTable.h"
#include "sysinfo/FileVersionInfo.h"
#include "sysinfo/ModuleEnum.h"
#include "util/NumberFormat.h"
#include "util/PathUtil.h"

namespace {

// Fills a table with the modules of one process, or of all processes in All Modules mode, and
// completes it in the background. FillList walks the module enumeration into rows and hands them
// to the model; StartFileSizes then measures the files on a pool thread, and ApplyFileSizes writes
// the results on the GUI thread unless a newer fill has begun. Rows are recognised across fills by
// module id and owner. In All Modules mode a change of the current row starts a timer, whose
// expiry passes the module's name on for marking in the process list.
QStringList ToQt(const std::vector<std::string>& v)
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(v.size()));
    for (const std::string& s : v)
        out.push_back(ListCellText(s));
    return out;
}

}  // namespace

// The order matters: the view has a selection model to connect to only once SetListModel has run,
// which also sets the sort state codec that RestoreSortState needs.
CModulesBar::CModulesBar(CModuleEnum& modules, CSettings& settings, QWidget* parent)
    : CListBar(QString::fromStdString(LoadString(ids::IDS_MODULES_TITLE)), true, settings, parent),
      m_modules(modules),
      m_model(this),
      m_withEntry(modules.HasEntryPoint())
{
    setObjectName(QStringLiteral("ModulesBar"));
    m_model.SetHeaders(ToQt(ModuleColumnHeaders(m_withEntry)));
    m_model.SetExtra([this](int row, int column, int role) -> QVariant {
        const ModuleRowData& r = m_model.RowAt(row).record;
        if (role == Qt::DecorationRole && column == 0) {
            const QString path = QString::fromStdString(r.path);
            if (!r.dimmed)
                return DeferredSystemIcon(path);
            // The lambda holds its own copy of the path, so it does not depend on the row record,
            // which the next fill replaces.
            return DeferredIcon([path] {
                const QIcon icon = GetSystemImageList().Icon(GetSystemIconIndex(path));
                return QIcon(icon.pixmap(16, QIcon::Disabled));
            });
        }
        // Another process's module is drawn in the palette's disabled text colour.
        if (role == Qt::ForegroundRole && r.dimmed)
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        if (role == Qt::FontRole && column == ColumnIndex(ModuleColumn::ColModuleName) &&
            r.replaced) {
            QFont font = List()->font();
            font.setItalic(true);
            return font;
        }
        if (role == Qt::ToolTipRole && !r.path.empty()) {
            std::string tip = GetVersionTipText(r.path, PackageIndexWait::NoWait);
            // A replaced file gets the notice first and the version text on a second line; without
            // version text the notice stands alone, with no trailing line break.
            if (r.replaced)
                tip = LoadString(ids::IDS_FILE_REPLACED) + (tip.empty() ? "" : "\n" + tip);
            if (!tip.empty())
                return QString::fromStdString(tip);
        }
        // An invalid value hands the role back to CBarListModel, which still colours the odd rows.
        return {};
    });
    SetListModel(&m_model);
    List()->setIconSize(QSize(16, 16));
    connect(&GetSystemImageList(), &CSystemImageList::IconsChanged, List()->viewport(),
            qOverload<>(&QWidget::update));
    connect(List()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    connect(List(), &QAbstractItemView::doubleClicked, this, [this] {
        const QString path = GetSelectedPath();
        if (!path.isEmpty())
            ShowShellFileMenu(this, path, QCursor::pos());
    });
    RestoreSortState();
}

CModulesBar::~CModulesBar()
{
    SaveSortState();
}

QString CModulesBar::GetTitle() const
{
    return QString::fromStdString(LoadString(ids::IDS_MODULES_TITLE));
}

QString CModulesBar::GetSelectedPath() const
{
    const int row = CurrentRow();
    return row >= 0 ? m_model.CellText(row, ColumnIndex(ModuleColumn::ColModulePath)) : QString();
}

void CModulesBar::OnProcessSelected(QObject*, int code, ProcessId pid)
{
    if (code == 1)
        FillList(pid);
}

// In All Modules mode pid is ignored, so a refresh for the selected process keeps listing
// everything. While the main window is hidden the old rows stay and no size worker starts.
void CModulesBar::FillList(ProcessId pid)
{
    if (!MainWindowVisible())
        return;
    ListRedrawLock lock(List());
    const ProcessId selected = SelectedPid();
    std::vector<CBarListModel<ModuleRowData>::Row> rows;
    // Without a selected process the bar is empty, as the threads bar is: the modules of all
    // processes are what the All Modules mode is for, and must not pass for one process's.
    const bool none = !m_allModules && pid == kNoProcess;
    // The enumeration is a cursor: First and Next move it, and the getters without arguments
    // describe the module it stands on. Everything a row needs must be read before Next.
    for (std::uint32_t id = none ? kNoModule : m_modules.First(m_allModules ? ALL_PROCESSES : pid);
         id != kNoModule; id = m_modules.Next()) {
        CBarListModel<ModuleRowData>::Row row;
        row.record.moduleId = id;
        row.record.owner = m_modules.GetOwnerProcessId();
        row.record.path = m_modules.GetPath();
        row.record.replaced = m_modules.IsFileReplaced();
        row.record.sizePath = m_modules.GetMappedFilePath();
        row.record.moduleSize = m_modules.GetSize();
        // With process 40 selected, a module owned by 52 is dimmed and one owned by 40 is not. In
        // the list of a single process nothing is dimmed.
        row.record.dimmed = m_allModules && row.record.owner != selected;
        // The owner is part of the key because the All Modules list mixes the modules of several
        // processes.
        row.key = {id, row.record.owner};
        // A size measured for the same row of the last fill stands until the new one arrives.
        const int old = m_model.FindKey(row.key);
        const QString size =
            old >= 0 ? m_model.CellText(old, ColumnIndex(ModuleColumn::ColModuleFileSize))
                     : QString();
        row.cells = ToQt(ModuleRowCells(m_modules, m_withEntry, size.toStdString()));
        rows.push_back(std::move(row));
    }
    m_model.Apply(std::move(rows));
    if (IsAutoResize())
        FitColumns(List(), ColumnIndex(ModuleColumn::ColModuleFileSize));
    StartFileSizes();
    Resort();
}

void CModulesBar::StartFileSizes()
{
    // Each fill takes a new number, which outdates workers still running. If fill 8 starts while
    // the worker of fill 7 is busy, the results of 7 arrive with the wrong number and are dropped.
    const std::uint64_t generation = ++m_generation;
    // The worker gets copies of keys and paths, since the model belongs to the GUI thread and may
    // be refilled meanwhile.
    std::vector<std::pair<RowKey, std::string>> work;
    work.reserve(m_model.Rows().size());
    for (const auto& r : m_model.Rows())
        work.emplace_back(r.key, r.record.sizePath);
    // The relay has no parent, so it can outlive the bar. If the bar is destroyed first, Qt drops
    // the connection and the results go nowhere.
    auto* relay = new CFileSizeRelay;
    connect(relay, &CFileSizeRelay::Done, this, &CModulesBar::ApplyFileSizes);
    QThreadPool::globalInstance()->start([relay, generation, work = std::move(work)] {
        FileSizeResults sizes;
        sizes.reserve(work.size());
        for (const auto& [key, path] : work)
            sizes.emplace_back(key, GetFileSize(path));
        // The queued call runs in the relay's thread, the one that created it, so Done reaches the
        // bar where widgets may be touched. The relay is deleted only after the signal has been
        // delivered.
        QMetaObject::invokeMethod(
            relay,
            [relay, generation, sizes = std::move(sizes)] {
                emit relay->Done(generation, sizes);
                relay->deleteLater();
            },
            Qt::QueuedConnection);
    });
}

void CModulesBar::ApplyFileSizes(std::uint64_t generation, const FileSizeResults& sizes)
{
    if (generation != m_generation)
        return;
    for (const auto& [key, size] : sizes) {
        // Rows are looked up by key, not by position, because a sort may have moved them since the
        // work list was made.
        const int row = m_model.FindKey(key);
        if (row >= 0)
            m_model.SetCellText(
                row, ColumnIndex(ModuleColumn::ColModuleFileSize),
                QString::fromStdString(FormatNumber(static_cast<std::int64_t>(size))));
    }
    List()->resizeColumnToContents(ColumnIndex(ModuleColumn::ColModuleFileSize));
    emit FileSizesApplied(generation);
}

QString CModulesBar::SizeSummary() const
{
    std::vector<std::uint64_t> sizes;
    for (const auto& r : m_model.Rows())
        sizes.push_back(r.record.moduleSize);
    return QString::fromStdString(ModuleSizeSummary(sizes));
}

// Each change restarts the wait, so moving quickly through the list with the arrow keys marks only
// for the row where the user stops.
void CModulesBar::OnCurrentChanged(const QModelIndex& current)
{
    if (!m_allModules)
        return;
    m_pendingRow = current.isValid() ? current.row() : -1;
    m_markTimer.start(kMarkSettleMs, this);
}

void CModulesBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_markTimer.timerId()) {
        CListBar::timerEvent(event);
        return;
    }
    // The timer would otherwise fire again at every interval.
    m_markTimer.stop();
    const int row = CurrentRow();
    // Marking needs the mode still on and the current row still the one noted at the last change;
    // a refill or a switch of mode during the wait can alter either.
    if (m_allModules && row >= 0 && row == m_pendingRow && m_links.markModule)
        m_links.markModule(m_model.CellText(row, ColumnIndex(ModuleColumn::ColModuleName)));
}

bool CModulesBar::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    switch (id) {
    case cmd::ID_ALL_MODULES: ui.SetCheck(m_allModules); return true;
    case cmd::ID_CALC_SIZE:
    case cmd::ID_PROPERTIES: return true;
    case cmd::ID_KILL: ui.Enable(false); return true;
    default: return CListBar::QueryCommand(id, ui);
    }
}

void CModulesBar::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_ALL_MODULES: {
        // The mode is switched before the fill because FillList reads it to choose what to walk.
        m_allModules = !m_allModules;
        const ProcessId pid = m_allModules ? ALL_PROCESSES : SelectedPid();
        if (m_allModules)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        FillList(pid);
        if (m_allModules)
            QApplication::restoreOverrideCursor();
        break;
    }
    case cmd::ID_CALC_SIZE: ShowInformationMessage(this, SizeSummary()); break;
    case cmd::ID_PROPERTIES: {
        const QString path = GetSelectedPath();
        if (!path.isEmpty())
            ShowFileProperties(path, this);
        break;
    }
    // Kill is swallowed here as well as disabled in QueryCommand, so it never reaches the base
    // class from this list.
    case cmd::ID_KILL: break;
    default: CListBar::RunCommand(id); break;
    }
}
