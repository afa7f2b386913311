// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Printing a list as a table: columns scaled to the page, headers repeated, page numbers below.
#include "ListPrinter.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

#include <algorithm>
#include <vector>

// Draws a table view onto a printer page by page, and hands out one printer object that lives from
// the first request to program exit, so settings made on it carry over to later jobs. Printing
// first turns the view's column widths into page units, then loops over pages with one row counter
// that runs on from page to page. A result of 0 means there was no model, the printer would not
// start, or no column had any width.
QPrinter& SharedPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

int PrintListTable(QPrinter& printer, const QTableView& list, const QString& title)
{
    const QAbstractItemModel* model = list.model();
    if (!model)
        return 0;
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;

    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF area(0, 0, page.width(), page.height());
    QFont font = list.font();
    font.setPointSizeF(9);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(font);
    const QFontMetricsF fm(font, &printer);
    const double lineHeight = fm.height() * 1.3;
    const double pad = fm.averageCharWidth() * 0.6;

    // Column widths in proportion to the list's, so the page looks like the screen.
    const int columns = model->columnCount();
    std::vector<double> widths;
    double total = 0;
    for (int c = 0; c < columns; ++c) {
        const double w = list.isColumnHidden(c) ? 0 : list.horizontalHeader()->sectionSize(c);
        widths.push_back(w);
        total += w;
    }
    if (total <= 0)
        return 0;
    const double screenToPage = fm.averageCharWidth() / list.fontMetrics().averageCharWidth();
    const double scale = std::min(screenToPage, area.width() / total);
    for (double& w : widths)
        w *= scale;

    const int rows = model->rowCount();
    int row = 0;
    int pageNo = 0;
    do {
        if (pageNo > 0)
            printer.newPage();
        ++pageNo;
        double y = 0;
        painter.setFont(bold);
        painter.drawText(QRectF(0, y, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         title);
        y += lineHeight * 1.5;
        double x = 0;
        for (int c = 0; c < columns; ++c) {
            if (widths[c] <= 0)
                continue;
            const QRectF cell(x + pad, y, widths[c] - 2 * pad, lineHeight);
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                             fm.elidedText(model->headerData(c, Qt::Horizontal).toString(),
                                           Qt::ElideRight, cell.width()));
            x += widths[c];
        }
        y += lineHeight;
        painter.drawLine(QPointF(0, y), QPointF(x, y));
        painter.setFont(font);
        const double bottom = area.height() - lineHeight * 1.5;
        for (; row < rows && y + lineHeight <= bottom; ++row) {
            x = 0;
            for (int c = 0; c < columns; ++c) {
                if (widths[c] <= 0)
                    continue;
                const QRectF cell(x + pad, y, widths[c] - 2 * pad, lineHeight);
                painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                                 fm.elidedText(model->index(row, c).data().toString(),
                                               Qt::ElideRight, cell.width()));
                x += widths[c];
            }
            y += lineHeight;
        }
        painter.drawText(QRectF(0, area.height() - lineHeight, area.width(), lineHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         QCoreApplication::translate("ListPrinter", "Page %1").arg(pageNo));
    } while (row < rows);
    painter.end();
    return pageNo;
}
