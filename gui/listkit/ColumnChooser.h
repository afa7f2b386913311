// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Showing and hiding a table's columns: the header's menu of columns and the stored hidden set.
#pragma once

#include <cstdint>
#include <functional>

class QMenu;
class QTableView;
class QWidget;

// A set of hidden columns as a bit mask: bit c set hides column c (columns 0 to 31).
using ColumnMask = std::uint32_t;

// The columns the table's header hides.
ColumnMask HiddenColumns(const QTableView& list);
// Hides exactly the columns of the mask; a mask that would hide every column hides none.
void SetHiddenColumns(QTableView& list, ColumnMask hidden);
// Shows or hides one column; the last shown column cannot be hidden (false, nothing changed).
bool SetColumnShown(QTableView& list, int column, bool shown);

// The menu of the table's columns, in the header's order, each checked while shown; choosing
// one shows or hides it (the last shown one is greyed). `changed` runs after each change with
// the column. Owned by the caller.
QMenu* BuildColumnMenu(QTableView& list, QWidget* parent, std::function<void(int)> changed);
