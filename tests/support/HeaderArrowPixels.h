// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Finds the sort arrow in the pixels of a list header, as the user sees it.
#pragma once

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "SortToolkit.h"

struct HeaderArrowPixels {
    SortArrow shape = SortArrow::None;  // by where the triangle is wide
    QRect box;                          // header coordinates; empty when there is none
};

// What the arrow adds to one section: the header is grabbed as it is and once with no arrow,
// and the pixels that differ inside the section are the arrow. A triangle wide at its top row
// points down, one wide at its bottom row points up.
inline HeaderArrowPixels FindHeaderArrow(CSortHeader& header, int column)
{
    QApplication::processEvents();
    const QImage with = header.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int arrowColumn = header.ArrowColumn();
    const SortArrow arrow = header.Arrow();
    header.SetArrow(-1, SortArrow::None);
    const QImage without = header.grab().toImage().convertToFormat(QImage::Format_RGB32);
    header.SetArrow(arrowColumn, arrow);

    const QRect section(header.sectionViewportPosition(column), 0, header.sectionSize(column),
                        header.height());
    const qreal ratio = with.devicePixelRatio();
    std::vector<int> rowCounts;
    int top = -1;
    HeaderArrowPixels found;
    for (int y = section.top(); y <= section.bottom(); ++y) {
        int count = 0;
        for (int x = section.left(); x <= section.right(); ++x) {
            const QPoint p(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
            if (!with.rect().contains(p))
                continue;
            const QRgb a = with.pixel(p);
            const QRgb b = without.pixel(p);
            const int diff = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                             std::abs(qBlue(a) - qBlue(b));
            if (diff < 60)
                continue;
            ++count;
            found.box |= QRect(x, y, 1, 1);
        }
        if (count > 0) {
            if (top < 0)
                top = y;
            rowCounts.push_back(count);
        }
    }
    if (rowCounts.size() < 3)
        return found;
    // Compare the widths near both ends, not the single edge rows an outline may blur.
    const int upper = std::max(rowCounts[1], rowCounts.front());
    const int lower = std::max(rowCounts[rowCounts.size() - 2], rowCounts.back());
    if (upper > lower)
        found.shape = SortArrow::Down;
    else if (lower > upper)
        found.shape = SortArrow::Up;
    return found;
}
