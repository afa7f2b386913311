// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Printing a list as a table with headers on every page, and the program's shared printer.
#pragma once

class QPrinter;
class QString;
class QTableView;

// The program's printer, shared by print, print preview and print setup.
QPrinter& SharedPrinter();

// Prints a list as a table: the column headers on every page, the rows in display order, the
// columns as wide as in the list (scaled down to the page when they do not fit), and the page
// number at the foot of each page. Returns the number of pages printed.
int PrintListTable(QPrinter& printer, const QTableView& list, const QString& title);
