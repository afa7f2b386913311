// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Save and Copy of the lists: escaped cells, tab-separated CR LF lines, the atomic file write.
#include "ListCommands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

#include <string>
#include <vector>

#include "CommandRouter.h"
#include "FileDialogEx.h"
#include "GuiUtil.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "tools/ListExport.h"
#include "util/FileIo.h"
#include "util/Format.h"
#include "util/NumberFormat.h"
#include "util/TextUtil.h"

namespace {

// Turns a list view's model into escaped text for a file or the clipboard. Saving goes from
// SaveListAsText through VisibleListColumns to WriteListFile, which writes one line at a time;
// ListExportBytes builds the same kind of text in memory. Copying takes the cell under the pointer
// first and the selected current row second, and CanCopyListText asks the same two questions to
// enable the command. Cell and header texts all pass through ExportCellText, so a tab or line
// break inside a cell cannot be taken for a separator.
std::vector<std::string> HeaderTexts(const QAbstractItemModel& model,
                                     const std::vector<int>& columns)
{
    std::vector<std::string> out;
    for (int c : columns)
        out.push_back(
            ExportCellText(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
    return out;
}

std::vector<std::string> RowTexts(const QAbstractItemModel& model, int row,
                                  const std::vector<int>& columns)
{
    std::vector<std::string> out;
    for (int c : columns)
        out.push_back(ExportCellText(model.index(row, c).data(Qt::DisplayRole).toString()));
    return out;
}

}  // namespace

QString ListCellText(const std::string& bytes)
{
    return QString::fromStdU16String(Utf16FromBytes(bytes));
}

// The text goes back to bytes before escaping, so that bytes which ListCellText kept as lone
// surrogates can be written as escapes too.
std::string ExportCellText(const QString& cell)
{
    return EscapeControlText(BytesFromUtf16(cell.toStdU16String()));
}

std::vector<int> AllListColumns(const QAbstractItemModel& model)
{
    std::vector<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns.push_back(c);
    return columns;
}

std::vector<int> VisibleListColumns(const QAbstractItemView& list)
{
    const QAbstractItemModel* model = list.model();
    if (!model)
        return {};
    const auto* table = qobject_cast<const QTableView*>(&list);
    const QHeaderView* header = table ? table->horizontalHeader() : nullptr;
    // A view that is not a table has no horizontal header to ask, and a header whose count differs
    // from the model's cannot be matched to its columns; both cases fall back to model order.
    if (!header || header->count() != model->columnCount())
        return AllListColumns(*model);
    std::vector<int> columns;
    for (int v = 0; v < header->count(); ++v) {
        // Walking by visual position gives the order on screen: if the user dragged column 2 to
        // the front, the result starts with 2.
        const int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c))
            columns.push_back(c);
    }
    return columns;
}

QByteArray ListExportBytes(const QAbstractItemModel& model)
{
    return ListExportBytes(model, AllListColumns(model));
}

// Holds the whole list in memory, unlike WriteListFile, which keeps one row's text at a time.
QByteArray ListExportBytes(const QAbstractItemModel& model, const std::vector<int>& columns)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows.push_back(RowTexts(model, r, columns));
    return QByteArray::fromStdString(FormatListText(HeaderTexts(model, columns), rows, "\r\n"));
}

bool WriteListFile(const QAbstractItemModel& model, const QString& path, QString* error)
{
    return WriteListFile(model, AllListColumns(model), path, error);
}

bool WriteListFile(const QAbstractItemModel& model, const std::vector<int>& columns,
                   const QString& path, QString* error)
{
    // The lines go to a new file that replaces the old one only when all of them are on the
    // disk, so a failure half-way leaves the old list as it was.
    CAtomicFileWriter file;
    int failure = file.Open(QFile::encodeName(path).toStdString());
    const std::string eol = "\r\n";
    // The first error stays in failure and stops later writes, so the reason reported at the end
    // is that of the call that failed first. An Open error also ends up here, and no row is then
    // read.
    auto writeLine = [&](const std::string& line) {
        if (failure == 0)
            failure = file.Write(line);
        return failure == 0;
    };
    // Passing no rows yields just the lines that come before them.
    const std::string head = FormatListText(HeaderTexts(model, columns), {}, eol);
    bool ok = writeLine(head);
    for (int r = 0; ok && r < model.rowCount(); ++r) {
        std::string line;
        for (const std::string& cell : RowTexts(model, r, columns)) {
            // The tab follows the last cell as well: cells a and b give a, tab, b, tab, CR LF.
            line += cell;
            line += '\t';
        }
        ok = writeLine(line + eol);
    }
    // Commit is what puts the new file in place of the old one, so it must not run after a failed
    // write. Its own error is reported like the others.
    if (failure == 0)
        failure = file.Commit();
    if (failure != 0 && error)
        *error = QString::fromStdString(GetSystemErrorText(failure));
    return failure == 0;
}

bool SaveListAsText(QAbstractItemView& list, const QString& defaultName)
{
    CFileDialogEx dialog(false, QStringLiteral("txt"), defaultName,
                         QString::fromStdString(LoadString(ids::IDS_TEXT_FILTER)));
    // A cancelled dialog and a view without a model both return false without a message; the
    // warning below is for failed writes.
    if (dialog.DoModal() != CFileDialogEx::Result::Accepted || !list.model())
        return false;
    QString error;
    if (WriteListFile(*list.model(), VisibleListColumns(list), dialog.GetPathName(), &error))
        return true;
    const std::string path = dialog.GetPathName().toStdString();
    ShowWarningMessage(
        &list, QString::fromStdString(StrFormat(LoadString(ids::IDS_CANNOT_WRITE).c_str(),
                                                path.c_str(), error.toStdString().c_str())));
    return false;
}

QString ListCellTextAt(const QAbstractItemView& list, QPoint globalPos)
{
    const QWidget* viewport = list.viewport();
    const QModelIndex index = list.indexAt(viewport->mapFromGlobal(globalPos));
    // The pointer may be anywhere on the screen when Copy comes from the keyboard, so a point
    // outside the viewport must not pick a cell.
    if (!index.isValid() || !viewport->rect().contains(viewport->mapFromGlobal(globalPos)))
        return {};
    return QString::fromStdString(ExportCellText(index.data(Qt::DisplayRole).toString()));
}

QString ListCopyText(const QAbstractItemView& list, QPoint globalPos)
{
    QString text = ListCellTextAt(list, globalPos);
    if (!text.isEmpty())
        return text;
    const QItemSelectionModel* selection = list.selectionModel();
    const QAbstractItemModel* model = list.model();
    const QModelIndex current = list.currentIndex();
    // The row is the current one only while it is selected: a focus row left unselected is no
    // selection.
    if (!model || !selection || !current.isValid() ||
        !selection->isRowSelected(current.row(), current.parent()))
        return {};
    QStringList cells;
    for (int c : VisibleListColumns(list))
        cells.push_back(QString::fromStdString(
            ExportCellText(model->index(current.row(), c).data(Qt::DisplayRole).toString())));
    // Tabs stand between cells here, with none after the last, unlike in the saved file.
    return cells.join(QLatin1Char('\t'));
}

void CopyListText(QAbstractItemView& list, QPoint globalPos)
{
    const QString text = ListCopyText(list, globalPos);
    // Nothing to copy, or a clipboard that refused the text: the beep says nothing was copied.
    if (text.isEmpty() || !SetClipboardText(text))
        MessageBeep();
}

void CopyListText(QAbstractItemView& list)
{
    // The pointer is read at the moment of the call, so the result depends on where it is then,
    // not on where a menu was opened.
    CopyListText(list, QCursor::pos());
}

// Follows the order of ListCopyText without building the row's text. Change the two together, or
// the command's enabled state will no longer match what Copy does.
bool CanCopyListText(const QAbstractItemView& list, QPoint globalPos)
{
    if (!ListCellTextAt(list, globalPos).isEmpty())
        return true;
    const QItemSelectionModel* selection = list.selectionModel();
    const QModelIndex current = list.currentIndex();
    return selection && current.isValid() &&
           selection->isRowSelected(current.row(), current.parent());
}

bool CanCopyListText(const QAbstractItemView& list)
{
    return CanCopyListText(list, QCursor::pos());
}

void AppendCopyItem(QMenu& menu)
{
    // Looks for the command id rather than the label, so a second call adds nothing. Only the
    // menu's own actions are searched, not those of submenus.
    for (const QAction* a : menu.actions())
        if (CommandOf(a) == cmd::ID_EDIT_COPY)
            return;
    menu.addSeparator();
    QAction* copy = menu.addAction(QString::fromStdString(TipOf(LoadString(cmd::ID_EDIT_COPY))));
    // Without the id, the check above would not recognise this item on a later call.
    SetCommandOf(copy, cmd::ID_EDIT_COPY);
}
