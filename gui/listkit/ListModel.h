// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The list models: row keys, columns and sort directions, rows in display order updated in place.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "processlist/CellCompare.h"

// The pixels a cell's content is moved right by (a tree's indentation and arrow); a model that
// indents gives it for those cells, and column fitting counts it.
inline constexpr int kCellIndentRole = Qt::UserRole + 40;

// What identifies a row across refreshes (a process: its id and start time).
struct RowKey {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    friend bool operator==(const RowKey&, const RowKey&) = default;
};

struct RowKeyHash {
    std::size_t operator()(const RowKey& k) const noexcept
    {
        return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
    }
};

// The part of a list model that does not depend on the rows' records: columns, their headers
// and the sort direction each column was last sorted in (0: never).
class CListModelBase : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetHeaders(const QStringList& headers);
    const QStringList& Headers() const { return m_headers; }
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The direction stored for a column, or def when none is stored (or no such column).
    int GetSortDirection(int column, int def) const;
    // False for a column that does not exist.
    bool SetSortDirection(int column, int direction);

    virtual QString CellText(int row, int column) const = 0;
    // The key of a row (0 to rowCount() - 1).
    virtual RowKey KeyAt(int row) const = 0;
    // Rows in display order, sorted by a column's cells in a direction; stores the direction.
    virtual void SortByColumn(int column, int direction, bool caseInsensitive) = 0;

private:
    QStringList m_headers;
    std::vector<int> m_directions;
};

// A list model whose rows, in display order, are cells plus a record of the owner's type. A
// refresh applies a new row list in place (rows removed, moved, inserted and changed one by
// one), so a view keeps its selection, current row and scroll position.
template <class Record>
class CListModel : public CListModelBase {
public:
    struct Row {
        RowKey key;
        QStringList cells;
        Record record{};
        // Per column, the value a column sorts by instead of its text (sizes, shares, times);
        // two rows that both have one for the sorted column compare by it.
        std::vector<std::optional<double>> sortValues;
    };

    using CListModelBase::CListModelBase;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
            return {};
        const Row& r = m_rows[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole)
            return index.column() < r.cells.size() ? r.cells[index.column()] : QString();
        return RowData(index.row(), index.column(), role);
    }

    QString CellText(int row, int column) const override
    {
        if (row < 0 || row >= rowCount())
            return {};
        const QStringList& cells = m_rows[static_cast<std::size_t>(row)].cells;
        return column >= 0 && column < cells.size() ? cells[column] : QString();
    }

    RowKey KeyAt(int row) const override { return m_rows.at(static_cast<std::size_t>(row)).key; }
    const Row& RowAt(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
    // Changes one cell of a row (a value that arrives after the fill, such as a file size).
    void SetCellText(int row, int column, const QString& text)
    {
        if (row < 0 || row >= rowCount() || column < 0)
            return;
        QStringList& cells = m_rows[static_cast<std::size_t>(row)].cells;
        while (cells.size() <= column)
            cells.push_back(QString());
        if (cells[column] == text)
            return;
        cells[column] = text;
        emit dataChanged(index(row, column), index(row, column));
    }
    Record& RecordAt(int row) { return m_rows.at(static_cast<std::size_t>(row)).record; }
    const std::vector<Row>& Rows() const { return m_rows; }

    int FindKey(const RowKey& key) const
    {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].key == key)
                return static_cast<int>(i);
        return -1;
    }

    // The order of rows sorted by a column (a stable sort of the cells' texts): the old index
    // of each row in its new place.
    static std::vector<std::size_t> SortOrder(const std::vector<Row>& rows, int column,
                                              int direction, bool caseInsensitive)
    {
        const auto valueOf = [&](std::size_t i) -> std::optional<double> {
            const auto& v = rows[i].sortValues;
            return static_cast<std::size_t>(column) < v.size() ? v[column] : std::nullopt;
        };
        // Each cell's key is made once, so a comparison allocates nothing; none when every row
        // sorts by its value.
        std::vector<CellSortKey> keys;
        bool allValues = true;
        for (std::size_t i = 0; i < rows.size() && allValues; ++i)
            allValues = valueOf(i).has_value();
        if (!allValues) {
            keys.reserve(rows.size());
            for (const Row& r : rows)
                keys.push_back(MakeCellSortKey(
                    column < r.cells.size() ? r.cells[column].toStdString() : std::string(),
                    caseInsensitive));
        }
        std::vector<std::size_t> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            const std::optional<double> vx = valueOf(x);
            const std::optional<double> vy = valueOf(y);
            if (vx && vy)
                return direction > 0 ? *vx < *vy : *vy < *vx;
            return CompareCellSortKeys(keys[x], keys[y], direction, caseInsensitive) < 0;
        });
        return order;
    }

    static void SortRows(std::vector<Row>& rows, int column, int direction, bool caseInsensitive)
    {
        const std::vector<std::size_t> order = SortOrder(rows, column, direction, caseInsensitive);
        std::vector<Row> sorted;
        sorted.reserve(rows.size());
        for (std::size_t i : order)
            sorted.push_back(std::move(rows[i]));
        rows = std::move(sorted);
    }

    void SortByColumn(int column, int direction, bool caseInsensitive) override
    {
        SetSortDirection(column, direction);
        if (column < 0 || column >= columnCount())
            return;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const std::vector<std::size_t> order =
            SortOrder(m_rows, column, direction, caseInsensitive);
        std::vector<int> newRowOf(m_rows.size());
        std::vector<Row> sorted;
        sorted.reserve(m_rows.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            newRowOf[order[i]] = static_cast<int>(i);
            sorted.push_back(std::move(m_rows[order[i]]));
        }
        m_rows = std::move(sorted);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& idx : before)
            after.push_back(index(newRowOf[static_cast<std::size_t>(idx.row())], idx.column()));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // Makes the model hold exactly `rows`, in their order, by changing it in place.
    void Apply(std::vector<Row> rows)
    {
        std::unordered_set<RowKey, RowKeyHash> wanted;
        wanted.reserve(rows.size());
        for (const Row& r : rows)
            wanted.insert(r.key);
        // Rows that are gone, in runs from the bottom up so the indexes stay right.
        for (int i = rowCount() - 1; i >= 0; --i) {
            if (wanted.count(m_rows[static_cast<std::size_t>(i)].key))
                continue;
            int first = i;
            while (first > 0 && !wanted.count(m_rows[static_cast<std::size_t>(first - 1)].key))
                --first;
            beginRemoveRows({}, first, i);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
            endRemoveRows();
            i = first;
        }
        std::unordered_set<RowKey, RowKeyHash> present;
        present.reserve(m_rows.size());
        for (const Row& r : m_rows)
            present.insert(r.key);
        for (std::size_t i = 0; i < rows.size();) {
            const int at = static_cast<int>(i);
            if (i < m_rows.size() && m_rows[i].key == rows[i].key) {
                Update(at, std::move(rows[i]));
                ++i;
                continue;
            }
            if (!present.count(rows[i].key)) {
                // New rows come in runs (a filter taken back, a subtree expanded): one insert
                // per run, and no search for rows that cannot be there.
                std::size_t end = i + 1;
                while (end < rows.size() && !present.count(rows[end].key))
                    ++end;
                beginInsertRows({}, at, static_cast<int>(end) - 1);
                m_rows.insert(m_rows.begin() + at, std::make_move_iterator(rows.begin() + at),
                              std::make_move_iterator(rows.begin() + static_cast<long>(end)));
                endInsertRows();
                i = end;
                continue;
            }
            int found = -1;
            for (std::size_t j = i + 1; j < m_rows.size(); ++j)
                if (m_rows[j].key == rows[i].key) {
                    found = static_cast<int>(j);
                    break;
                }
            beginMoveRows({}, found, found, {}, at);
            std::rotate(m_rows.begin() + at, m_rows.begin() + found, m_rows.begin() + found + 1);
            endMoveRows();
            Update(at, std::move(rows[i]));
            ++i;
        }
    }

    // Makes the model hold `rows` when they have exactly the keys it holds now, in one layout
    // change (views keep selection, current row and scroll through their persistent indexes);
    // false, and nothing changed, when the keys differ.
    bool Reorder(std::vector<Row> rows)
    {
        if (rows.size() != m_rows.size())
            return false;
        std::unordered_map<RowKey, int, RowKeyHash> newRowOf;
        newRowOf.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            newRowOf.emplace(rows[i].key, static_cast<int>(i));
        if (newRowOf.size() != rows.size())
            return false;
        std::vector<int> moved(m_rows.size());
        bool same = true;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const auto it = newRowOf.find(m_rows[i].key);
            if (it == newRowOf.end())
                return false;
            moved[i] = it->second;
            same = same && it->second == static_cast<int>(i);
        }
        if (same) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                Update(static_cast<int>(i), std::move(rows[i]));
            return true;
        }
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        m_rows = std::move(rows);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& idx : before)
            after.push_back(index(moved[static_cast<std::size_t>(idx.row())], idx.column()));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        if (!m_rows.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return true;
    }

protected:
    // Whether two records of a row look the same (colours, fonts, marks, indentation): a
    // record that changes only what no cell shows (values behind tips) draws nothing again.
    virtual bool SameLook(const Record& a, const Record& b) const { return a == b; }
    // Roles other than the display text (colours, fonts, tips); empty by default.
    virtual QVariant RowData(int /*row*/, int /*column*/, int /*role*/) const { return {}; }
    // Tells views that a row's look changed (marks, colours) without its cells changing.
    void RowLookChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

private:
    // Takes a fresh row in place of the one at `at`. Views hear of the cells whose text
    // changed, one range per run of changed columns, so only those are drawn and measured
    // again; a change of the row's look (SameLook) tells of the whole row.
    void Update(int at, Row&& row)
    {
        Row& cur = m_rows[static_cast<std::size_t>(at)];
        const bool lookChanged = !SameLook(cur.record, row.record);
        cur.record = std::move(row.record);
        cur.sortValues = std::move(row.sortValues);
        if (lookChanged) {
            cur.cells.swap(row.cells);
            RowLookChanged(at);
            return;
        }
        const int columns =
            std::min(static_cast<int>(std::max(cur.cells.size(), row.cells.size())), columnCount());
        const auto cellOf = [](const QStringList& cells, int c) {
            return c < cells.size() ? cells[c] : QString();
        };
        // Runs of changed columns, as first and last column.
        std::vector<std::pair<int, int>> runs;
        for (int c = 0; c < columns; ++c) {
            if (cellOf(cur.cells, c) == cellOf(row.cells, c))
                continue;
            if (!runs.empty() && runs.back().second == c - 1)
                runs.back().second = c;
            else
                runs.push_back({c, c});
        }
        cur.cells.swap(row.cells);
        for (const auto& [first, last] : runs)
            emit dataChanged(index(at, first), index(at, last));
    }

    std::vector<Row> m_rows;
};
