// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The tree's indentation and fold arrows drawn into the process list's "Module" cells.
#include "ProcessTreeDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QPolygonF>

#include "ProcessModel.h"

// Paints an indented cell in three layers: the background over the full rect, then the arrow in
// the step before the content, then the standard delegate in a rect narrowed from the left.
void CProcessTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // A role the model leaves empty reads as 0, so flat lists and other columns take the standard
    // path.
    const int indent = index.data(kCellIndentRole).toInt();
    if (indent <= 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The background (stripe, window colour, selection) covers the indentation too.
    QStyleOptionViewItem full(option);
    initStyleOption(&full, index);
    full.text.clear();
    full.icon = QIcon();
    full.features &= ~QStyleOptionViewItem::HasDecoration;
    full.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &full, painter, widget);

    const auto arrow =
        static_cast<CProcessModel::TreeArrow>(index.data(CProcessModel::kTreeArrowRole).toInt());
    if (arrow != CProcessModel::TreeArrow::None) {
        // Inverts the model's (depth + 1) * kTreeIndentPx: an indent of 48 gives depth 2, whose
        // arrow box starts at 32.
        const int depth = indent / kTreeIndentPx - 1;
        const QRectF box = TreeArrowRect(option.rect, depth).adjusted(4, 4, -4, -4);
        QPolygonF tri;
        if (arrow == CProcessModel::TreeArrow::Expanded)
            tri << box.topLeft() << box.topRight() << QPointF(box.center().x(), box.bottom());
        else
            tri << box.topLeft() << QPointF(box.right(), box.center().y()) << box.bottomLeft();
        const bool selected = option.state & QStyle::State_Selected;
        // The view's painter goes on to draw the content and other cells, so pen, brush and hint
        // are put back.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawPolygon(tri);
        painter->restore();
    }
    QStyleOptionViewItem shifted(option);
    // In a column narrower than the indent the left edge stops at the right one, leaving a width
    // of 1 instead of an inverted rect.
    shifted.rect.setLeft(std::min(option.rect.right(), option.rect.left() + indent));
    QStyledItemDelegate::paint(painter, shifted, index);
}

QSize CProcessTreeDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Without the indent, a column sized to its contents would cut off deep rows.
    size.rwidth() += index.data(kCellIndentRole).toInt();
    return size;
}
