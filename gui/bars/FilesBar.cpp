// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The files bar: filling from the file walk of the selected process's identity.
#include "FilesBar.h"

#include <QTableView>

#include "SortToolkit.h"
#include "bars/DetailColumns.h"
#include "res/StringTable.h"
#include "util/TextUtil.h"

CFilesBar::CFilesBar(CFileEnum& files, CSettings& settings, QWidget* parent)
    : CListBar(QString::fromStdString(LoadString(ids::IDS_FILES_TITLE)), false, settings, parent),
      m_files(files),
      m_model(this)
{
    setObjectName(QStringLiteral("FilesBar"));
    QStringList headers;
    for (const std::string& h : FileColumnHeaders())
        headers.push_back(QString::fromStdString(h));
    m_model.SetHeaders(headers);
    SetListModel(&m_model);
    RestoreSortState();
}

CFilesBar::~CFilesBar()
{
    SaveSortState();
}

QString CFilesBar::GetTitle() const
{
    return QString::fromStdString(LoadString(ids::IDS_FILES_TITLE));
}

bool CFilesBar::IsCaseInsensitiveColumn(int column) const
{
    return column == ColumnIndex(FileColumn::ColFileType) ||
           column == ColumnIndex(FileColumn::ColFileTarget);
}

void CFilesBar::OnProcessSelected(QObject*, int code, ProcessId pid)
{
    if (code == 1)
        FillList(pid);
}

void CFilesBar::FillList(ProcessId pid)
{
    if (!MainWindowVisible())
        return;
    // The identity of the process the list has selected; a bar told of another id (one the
    // list no longer has selected) lists nothing rather than guess which process it meant.
    ProcessKey key = m_links.selectedKey ? m_links.selectedKey() : ProcessKey{};
    if (key.pid != pid)
        key = {};
    ListRedrawLock lock(List());
    std::vector<CBarListModel<OpenFileEntry>::Row> rows;
    for (std::int32_t fd = m_files.First(key); fd != kNoFile; fd = m_files.Next()) {
        CBarListModel<OpenFileEntry>::Row row;
        row.record = m_files.GetEntry();
        row.key = {static_cast<std::uint64_t>(fd), key.startTime};
        // A link text may hold any bytes: one line each, controls as visible escapes.
        for (const std::string& c : FileRowCells(row.record))
            row.cells.push_back(QString::fromStdString(EscapeControlText(c)));
        rows.push_back(std::move(row));
    }
    m_error = key.pid == kNoProcess ? 0 : m_files.LastError();
    m_current = key;
    m_model.Apply(std::move(rows));
    if (IsAutoResize())
        FitColumns(List(), -1);
    Resort();
    setWindowTitle(QString::fromStdString(FilesCaption(m_model.rowCount(), m_error)));
}

bool CFilesBar::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    switch (id) {
    // Del in this list does not reach the process list: the user is looking at a file.
    case cmd::ID_KILL:
    case cmd::ID_NOTIFY: ui.Enable(false); return true;
    default: return CListBar::QueryCommand(id, ui);
    }
}

void CFilesBar::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_KILL:
    case cmd::ID_NOTIFY: break;
    default: CListBar::RunCommand(id); break;
    }
}
