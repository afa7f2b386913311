// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Sorting and sizing a list: the header's sort arrow, sorting by a column, fitting the columns.
#pragma once

#include <QHeaderView>

#include <cstdint>

class QTableView;
class CListModelBase;

enum class SortArrow { None, Down, Up };

// A header that draws the sort arrow of one column to the right of its text: a small grey
// raised triangle, pointing down or up.
class CSortHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit CSortHeader(QWidget* parent = nullptr);
    void SetArrow(int column, SortArrow arrow);
    int ArrowColumn() const { return m_column; }
    SortArrow Arrow() const { return m_arrow; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    int m_column = -1;
    SortArrow m_arrow = SortArrow::None;
};

// The arrow for a direction: down for 0 or less, up otherwise.
inline SortArrow ArrowForDirection(int direction)
{
    return direction <= 0 ? SortArrow::Down : SortArrow::Up;
}

// Shows the arrow on one column; every other column shows none.
void ShowSortArrow(QTableView* list, int column, SortArrow arrow);

// Sorts the list's rows by a column, stores the direction, keeps the current row in view.
void SortListByColumn(QTableView* list, CListModelBase* model, int column, int direction,
                      bool caseInsensitive);

// Sizes every column to the larger of its content and its header; the hidden column (when 0 or
// more) gets width 0. Then stretches the last column to the list's width.
// Only the cells that changed since the last fit (and new rows) are measured again; a column
// narrows when its widest cell goes or changes.
void FitColumns(QTableView* list, int hiddenColumn);
// How many cells the column fitting of a list has measured (tests count them).
std::uint64_t FittedCellCount(QTableView* list);

// Widens the last column with a positive width so the columns fill `width`; nothing when they
// already do.
void StretchLastColumn(QTableView* list, int width);

// While it lives, the list and its header do not draw; at its end both are drawn once.
class ListRedrawLock {
public:
    explicit ListRedrawLock(QTableView* list);
    ~ListRedrawLock();
    ListRedrawLock(const ListRedrawLock&) = delete;
    ListRedrawLock& operator=(const ListRedrawLock&) = delete;

private:
    QTableView* m_list;
    bool m_wasEnabled;
};
