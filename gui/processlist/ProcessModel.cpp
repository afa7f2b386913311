// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process list's rows: refresh from a snapshot, applications only, marking, colours and tips.
#include "ProcessModel.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

#include "ListCommands.h"
#include "res/StringTable.h"

CProcessModel::CProcessModel(QObject* parent) : CListModel<ProcessRowData>(parent)
{
    QStringList headers;
    for (const std::string& h : ProcessColumnHeaders())
        headers << QString::fromStdString(h);
    SetHeaders(headers);
}

void CProcessModel::Refresh(std::vector<ProcessRow> snapshot, int sortColumn)
{
    std::vector<Row> rows;
    rows.reserve(snapshot.size());
    for (ProcessRow& p : snapshot) {
        Row r;
        r.key = KeyOf(p.key);
        for (const std::string& c : p.cells)
            r.cells << ListCellText(c);
        r.record = {p.key,          p.priorityClass, false,         p.hasWindow,
                    p.fileReplaced, p.rssBytes,      p.virtualBytes};
        r.sortValues.resize(static_cast<std::size_t>(p.cells.size()));
        for (std::size_t c = 0; c < r.sortValues.size(); ++c)
            r.sortValues[c] = ProcessSortValue(p, static_cast<ProcessColumn>(c));
        rows.push_back(std::move(r));
    }
    if (sortColumn >= 0 && sortColumn < columnCount()) {
        const int direction = GetSortDirection(sortColumn, -1);
        SortRows(rows, sortColumn, direction, IsCaseInsensitiveColumn(sortColumn));
        SetSortDirection(sortColumn, direction);
    }
    Apply(std::move(rows));
}

void CProcessModel::SetShowAppsOnly(bool on)
{
    if (m_showAppsOnly == on)
        return;
    m_showAppsOnly = on;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
}

void CProcessModel::SetMarked(int row, bool marked)
{
    if (row < 0 || row >= rowCount() || RecordAt(row).marked == marked)
        return;
    RecordAt(row).marked = marked;
    RowLookChanged(row);
}

QVariant CProcessModel::RowData(int row, int column, int role) const
{
    const ProcessRowData& rec = RowAt(row).record;
    switch (role) {
    case Qt::DecorationRole:
        if (column == ColumnIndex(ProcessColumn::ColModule) && m_icons)
            return m_icons(CellText(row, ColumnIndex(ProcessColumn::ColPath)), rec.key.pid,
                           rec.hasWindow);
        return {};
    case Qt::BackgroundRole:
        if (rec.hasWindow && !m_showAppsOnly)
            return QApplication::palette().color(QPalette::ToolTipBase);
        if (row % 2 == 1)
            return QColor(245, 245, 245);
        return {};
    case Qt::FontRole:
        if (rec.marked)
            return m_boldFont;
        return {};
    case Qt::ToolTipRole: {
        // The exact bytes behind a rounded size.
        if (column == ColumnIndex(ProcessColumn::ColMemory))
            return QString::fromStdString(ExactBytesText(rec.rssBytes));
        if (column == ColumnIndex(ProcessColumn::ColVirtual))
            return QString::fromStdString(ExactBytesText(rec.virtualBytes));
        QString tip =
            m_tips ? m_tips(CellText(row, ColumnIndex(ProcessColumn::ColPath))) : QString();
        if (rec.fileReplaced) {
            const QString replaced = QString::fromStdString(LoadString(ids::IDS_FILE_REPLACED));
            tip = tip.isEmpty() ? replaced : replaced + QLatin1Char('\n') + tip;
        }
        if (!tip.isEmpty())
            return tip;
        return {};
    }
    default: (void)column; return {};
    }
}
