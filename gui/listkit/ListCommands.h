// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Save and Copy of the program's lists: cell texts, the exported bytes, the file, the clipboard.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <string>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QMenu;
class QWidget;

// Saving and copying of the program's lists (the process list, the detail bars).

// The list cell for the bytes of a name or a path. Bytes that are not UTF-8 are kept (as lone
// surrogates, see Utf16FromBytes), so a saved or copied list can name them; the list shows
// them as the font draws such characters.
QString ListCellText(const std::string& bytes);
// What a saved or copied list holds for a cell: the cell's bytes with controls, invalid bytes
// and backslashes written as visible escapes (EscapeControlText), so a row stays one line with
// its columns.
std::string ExportCellText(const QString& cell);

// The columns a list shows, in the order it shows them (a table's hidden columns left out):
// the ones its saved and copied text holds.
std::vector<int> VisibleListColumns(const QAbstractItemView& list);
// Every column of a model, in model order.
std::vector<int> AllListColumns(const QAbstractItemModel& model);

// The saved form of a list: the header line, the rule, one line per row in display order, a tab
// after every cell (each as ExportCellText gives it), CR LF line ends, UTF-8. Without columns,
// every column of the model.
QByteArray ListExportBytes(const QAbstractItemModel& model);
QByteArray ListExportBytes(const QAbstractItemModel& model, const std::vector<int>& columns);

// Asks for a file (the save dialog with the default name and the text-file filter) and writes
// the list to it. False when the user cancelled or the file could not be created or written; an
// error while creating or writing is reported in a message box with the system's reason, and
// a file that was there keeps its old contents.
bool SaveListAsText(QAbstractItemView& list, const QString& defaultName);
// Writes the list to the file, line by line, into a new file that then replaces the old one
// (CAtomicFileWriter); on failure returns false with the system's reason in *error and the old
// file as it was.
bool WriteListFile(const QAbstractItemModel& model, const QString& path, QString* error);
bool WriteListFile(const QAbstractItemModel& model, const std::vector<int>& columns,
                   const QString& path, QString* error);

// The text Copy puts on the clipboard for the pointer at globalPos: the text of the cell there
// when it has one; else, while the selection-mark (current) row is selected, its cells (the
// columns the list shows, in their order) joined by tabs; else empty. Cells are copied as ExportCellText gives them.
QString ListCopyText(const QAbstractItemView& list, QPoint globalPos);
// Copy: puts ListCopyText for the pointer's position on the clipboard, or beeps when it is empty.
void CopyListText(QAbstractItemView& list);
void CopyListText(QAbstractItemView& list, QPoint globalPos);
// Whether Copy is enabled: the cell under the pointer holds text or the current row is selected.
bool CanCopyListText(const QAbstractItemView& list, QPoint globalPos);
bool CanCopyListText(const QAbstractItemView& list);
// The text Copy takes from the cell at a screen point (as ExportCellText gives it); empty
// outside the rows.
QString ListCellTextAt(const QAbstractItemView& list, QPoint globalPos);

// Appends a separator and the "Copy" item (command 57634) to a context menu that has none.
void AppendCopyItem(QMenu& menu);
