// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process list's cell drawing: the tree's indentation and fold arrow in the "Module" cell.
#pragma once

#include <QStyledItemDelegate>

// Draws cells as the standard delegate does; a cell the model indents (kCellIndentRole) gets
// its content moved right, and the fold arrow of its row (CProcessModel::kTreeArrowRole) in
// the step before the content.
class CProcessTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
