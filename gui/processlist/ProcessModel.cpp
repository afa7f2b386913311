// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process list's rows: refresh from a snapshot, filter, tree order, marking, colours and tips.
#include "ProcessModel.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

#include <algorithm>

#include "ListCommands.h"
#include "res/StringTable.h"

namespace {

// Printable ASCII only: such a cell's text is its bytes as they are.
bool IsPlainAscii(const std::string& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

}  // namespace

CProcessModel::CProcessModel(QObject* parent) : CListModel<ProcessRowData>(parent)
{
    QStringList headers;
    for (const std::string& h : ProcessColumnHeaders())
        headers << QString::fromStdString(h);
    while (headers.size() < ColumnIndex(ProcessColumn::ProcessColumnCount))
        headers << QString();
    SetHeaders(headers);
}

QRect TreeArrowRect(const QRect& cell, int depth)
{
    const int size = std::min(kTreeIndentPx, cell.height());
    return QRect(cell.left() + depth * kTreeIndentPx + (kTreeIndentPx - size) / 2,
                 cell.top() + (cell.height() - size) / 2, size, size);
}

void CProcessModel::Refresh(std::vector<ProcessRow> snapshot, int sortColumn)
{
    std::vector<Row> rows;
    rows.reserve(snapshot.size());
    for (ProcessRow& p : snapshot) {
        Row r;
        r.key = KeyOf(p.key);
        // Most cells read as they did a snapshot ago: the text shown then is taken again
        // (shared, nothing converted) when the cell is plain ASCII and equal to it.
        const auto old = m_allIndex.find(r.key);
        const QStringList* before = old != m_allIndex.end() ? &m_all[old->second].cells : nullptr;
        r.cells.reserve(static_cast<qsizetype>(p.cells.size()));
        for (std::size_t c = 0; c < p.cells.size(); ++c) {
            const std::string& bytes = p.cells[c];
            const auto i = static_cast<qsizetype>(c);
            if (before && i < before->size() && IsPlainAscii(bytes) &&
                (*before)[i] ==
                    QLatin1StringView(bytes.data(), static_cast<qsizetype>(bytes.size())))
                r.cells << (*before)[i];
            else
                r.cells << ListCellText(bytes);
        }
        r.record.key = p.key;
        r.record.priorityClass = p.priorityClass;
        r.record.hasWindow = p.hasWindow;
        r.record.fileReplaced = p.fileReplaced;
        r.record.rssBytes = p.rssBytes;
        r.record.virtualBytes = p.virtualBytes;
        r.record.parentPid = p.parentPid;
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
    m_all = std::move(rows);
    IndexAll();
    // Folds of processes that ended go with them.
    for (auto it = m_collapsed.begin(); it != m_collapsed.end();)
        it = m_allIndex.count(*it) ? std::next(it) : m_collapsed.erase(it);
    Rebuild(false);
}

void CProcessModel::SortByColumn(int column, int direction, bool caseInsensitive)
{
    SetSortDirection(column, direction);
    if (column < 0 || column >= columnCount())
        return;
    SortRows(m_all, column, direction, caseInsensitive);
    IndexAll();
    Rebuild(true);
}

void CProcessModel::IndexAll()
{
    m_allIndex.clear();
    m_allIndex.reserve(m_all.size());
    for (std::size_t i = 0; i < m_all.size(); ++i)
        m_allIndex.emplace(m_all[i].key, i);
}

void CProcessModel::SetFilterText(const QString& text)
{
    if (text == m_filter)
        return;
    m_filter = text;
    Rebuild(false);
}

void CProcessModel::SetTreeView(bool on)
{
    if (on == m_tree)
        return;
    m_tree = on;
    Rebuild(true);
}

bool CProcessModel::SetCollapsed(int row, bool collapsed)
{
    if (row < 0 || row >= rowCount() || !m_tree || !m_filter.isEmpty())
        return false;
    const ProcessRowData& rec = RowAt(row).record;
    if (!rec.hasChildren || rec.collapsed == collapsed)
        return false;
    if (collapsed)
        m_collapsed.insert(KeyOf(rec.key));
    else
        m_collapsed.erase(KeyOf(rec.key));
    Rebuild(false);
    return true;
}

int CProcessModel::RowOfKey(const ProcessKey& key) const
{
    return FindKey(KeyOf(key));
}

int CProcessModel::ParentRow(int row) const
{
    if (row < 0 || row >= rowCount() || !m_tree)
        return -1;
    const int depth = RowAt(row).record.depth;
    for (int r = row - 1; r >= 0; --r)
        if (RowAt(r).record.depth < depth)
            return r;
    return -1;
}

bool CProcessModel::Matches(const Row& row) const
{
    if (m_filter.isEmpty())
        return true;
    static constexpr ProcessColumn kSearched[] = {ProcessColumn::ColModule, ProcessColumn::ColPath,
                                                  ProcessColumn::ColCommandLine,
                                                  ProcessColumn::ColUser, ProcessColumn::ColPid};
    for (ProcessColumn c : kSearched) {
        const int i = ColumnIndex(c);
        if (i < row.cells.size() && row.cells[i].contains(m_filter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::vector<CProcessModel::Row> CProcessModel::DisplayRows()
{
    const std::size_t n = m_all.size();
    std::vector<char> match(n);
    m_matchCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        match[i] = Matches(m_all[i]) ? 1 : 0;
        m_matchCount += match[i];
    }
    std::vector<Row> out;
    auto take = [&](std::size_t i, int depth, bool hasChildren) {
        // Without the sort values: this model sorts its full list (SortByColumn), never the
        // rows shown, so they would be copied for nothing.
        const Row& from = m_all[i];
        Row r;
        r.key = from.key;
        r.cells = from.cells;
        r.record = from.record;
        r.record.depth = depth;
        r.record.hasChildren = hasChildren;
        r.record.collapsed = hasChildren && m_filter.isEmpty() && m_collapsed.count(r.key) != 0;
        out.push_back(std::move(r));
    };
    if (!m_tree) {
        out.reserve(static_cast<std::size_t>(m_matchCount));
        for (std::size_t i = 0; i < n; ++i)
            if (match[i])
                take(i, 0, false);
        return out;
    }

    // A row's parent is the process of its parent id that started no later than it (a parent
    // id reused by a newer process names no parent); anything else is a root.
    std::unordered_map<ProcessId, std::size_t> byPid;
    byPid.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        byPid.emplace(m_all[i].record.key.pid, i);
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> parent(n, kNone);
    for (std::size_t i = 0; i < n; ++i) {
        const ProcessRowData& rec = m_all[i].record;
        const auto it = byPid.find(rec.parentPid);
        if (it == byPid.end() || it->second == i)
            continue;
        if (m_all[it->second].record.key.startTime <= rec.key.startTime)
            parent[i] = it->second;
    }
    // With a filter: the matches and their ancestors.
    std::vector<char> shown(n, 1);
    if (!m_filter.isEmpty()) {
        shown.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t a = i; match[i] && a != kNone && !shown[a]; a = parent[a])
                shown[a] = 1;
    }
    // Children in sort order: the rows are sorted, so they arrive in it.
    std::vector<std::vector<std::size_t>> children(n);
    for (std::size_t i = 0; i < n; ++i)
        if (shown[i] && parent[i] != kNone)
            children[parent[i]].push_back(i);
    std::vector<char> visited(n, 0);
    std::vector<std::pair<std::size_t, int>> stack;
    auto walk = [&](std::size_t root) {
        stack.push_back({root, 0});
        while (!stack.empty()) {
            const auto [i, depth] = stack.back();
            stack.pop_back();
            if (visited[i])
                continue;
            visited[i] = 1;
            const std::vector<std::size_t>& kids = children[i];
            take(i, depth, !kids.empty());
            if (out.back().record.collapsed)
                continue;
            for (auto k = kids.rbegin(); k != kids.rend(); ++k)
                if (!visited[*k])
                    stack.push_back({*k, depth + 1});
        }
    };
    for (std::size_t i = 0; i < n; ++i)
        if (shown[i] && parent[i] == kNone)
            walk(i);
    // Parent links that go round in a circle (equal start times) have no root: each such
    // process not reached yet starts a tree of its own.
    for (std::size_t i = 0; i < n; ++i)
        if (shown[i] && !visited[i]) {
            // Under a folded process it stays out; in a circle it starts a tree.
            bool folded = false;
            for (std::size_t a = parent[i], steps = 0; a != kNone && steps < n;
                 a = parent[a], ++steps)
                if (visited[a]) {
                    folded = true;
                    break;
                }
            if (!folded)
                walk(i);
        }
    return out;
}

void CProcessModel::Rebuild(bool preferReorder)
{
    std::vector<Row> rows = DisplayRows();
    if (preferReorder && Reorder(rows))
        return;
    Apply(std::move(rows));
}

void CProcessModel::SetShowAppsOnly(bool on)
{
    if (m_showAppsOnly == on)
        return;
    m_showAppsOnly = on;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

void CProcessModel::SetMarked(int row, bool marked)
{
    if (row < 0 || row >= rowCount() || RecordAt(row).marked == marked)
        return;
    RecordAt(row).marked = marked;
    // The mark stays with the process while the filter or the tree show it or not.
    if (const auto it = m_allIndex.find(RowAt(row).key); it != m_allIndex.end())
        m_all[it->second].record.marked = marked;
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
    // Every colour comes from the palette, so a dark theme keeps the rows legible: odd rows
    // on the alternate base, processes with a window on the tooltip colours.
    case Qt::BackgroundRole:
        if (rec.hasWindow && !m_showAppsOnly)
            return QApplication::palette().color(QPalette::ToolTipBase);
        if (row % 2 == 1)
            return QApplication::palette().color(QPalette::AlternateBase);
        return {};
    case Qt::ForegroundRole:
        if (rec.hasWindow && !m_showAppsOnly)
            return QApplication::palette().color(QPalette::ToolTipText);
        return {};
    case kCellIndentRole:
        if (m_tree && column == ColumnIndex(ProcessColumn::ColModule))
            return (rec.depth + 1) * kTreeIndentPx;
        return {};
    case kTreeArrowRole:
        // While a filter is set the tree shows unfolded, without arrows to fold it.
        if (!m_tree || !rec.hasChildren || !m_filter.isEmpty())
            return static_cast<int>(TreeArrow::None);
        return static_cast<int>(rec.collapsed ? TreeArrow::Collapsed : TreeArrow::Expanded);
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
