// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The list model base: column headers and the direction each column was sorted in last.
#include "ListModel.h"

// Keeps the column headers and, in step with them, one sort direction per column, where 0 means
// none is stored. Setting headers resets the model and forgets all directions; a reset also makes
// attached views drop their selection and current row, so headers belong before the first fill.
void CListModelBase::SetHeaders(const QStringList& headers)
{
    beginResetModel();
    m_headers = headers;
    m_directions.assign(static_cast<std::size_t>(headers.size()), 0);
    endResetModel();
}

int CListModelBase::columnCount(const QModelIndex& parent) const
{
    // The model is a flat table, so a cell has no columns beneath it.
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant CListModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

int CListModelBase::GetSortDirection(int column, int def) const
{
    if (column < 0 || static_cast<std::size_t>(column) >= m_directions.size())
        return def;
    const int d = m_directions[static_cast<std::size_t>(column)];
    return d == 0 ? def : d;
}

bool CListModelBase::SetSortDirection(int column, int direction)
{
    if (column < 0 || static_cast<std::size_t>(column) >= m_directions.size())
        return false;
    // The value is stored as given; storing 0 makes GetSortDirection return its default again.
    m_directions[static_cast<std::size_t>(column)] = direction;
    return true;
}
