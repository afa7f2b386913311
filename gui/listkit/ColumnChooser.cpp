// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The column chooser: hidden sections of a table's header as a mask, and the menu that sets them.
#include "ColumnChooser.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace {

// Reads and sets which columns of a table are hidden, with the header view as the one place that
// state lives. HiddenColumns and SetHiddenColumns turn it into a bit mask and back, while the
// menu's actions go through SetColumnShown, which refuses to hide the last shown column. Bits and
// column arguments are logical indexes, so moving columns does not change their meaning.
constexpr int kMaskColumns = 32;

int ShownCount(const QHeaderView& header)
{
    return header.count() - header.hiddenSectionCount();
}

}  // namespace

ColumnMask HiddenColumns(const QTableView& list)
{
    const QHeaderView* header = list.horizontalHeader();
    ColumnMask mask = 0;
    // The cap keeps the shift below the mask's 32 bits. Hidden columns 1 and 3 give binary 1010,
    // which is 10.
    for (int c = 0; c < header->count() && c < kMaskColumns; ++c)
        if (header->isSectionHidden(c))
            mask |= ColumnMask{1} << c;
    return mask;
}

void SetHiddenColumns(QTableView& list, ColumnMask hidden)
{
    QHeaderView* header = list.horizontalHeader();
    const int count = std::min(header->count(), kMaskColumns);
    bool anyShown = false;
    for (int c = 0; c < count; ++c)
        anyShown = anyShown || !(hidden & (ColumnMask{1} << c));
    // With three columns, mask 7 leaves nothing shown and becomes 0; bits beyond the last column
    // are not looked at.
    if (!anyShown)
        hidden = 0;
    for (int c = 0; c < count; ++c)
        header->setSectionHidden(c, (hidden & (ColumnMask{1} << c)) != 0);
}

bool SetColumnShown(QTableView& list, int column, bool shown)
{
    QHeaderView* header = list.horizontalHeader();
    if (column < 0 || column >= header->count())
        return false;
    // Hiding a column that is already hidden passes this test and returns true.
    if (!shown && !header->isSectionHidden(column) && ShownCount(*header) <= 1)
        return false;
    header->setSectionHidden(column, !shown);
    return true;
}

QMenu* BuildColumnMenu(QTableView& list, QWidget* parent, std::function<void(int)> changed)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("ColumnMenu"));
    QHeaderView* header = list.horizontalHeader();
    const QAbstractItemModel* model = list.model();
    const bool lastShown = ShownCount(*header) <= 1;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        const QString text =
            model ? model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
        QAction* action = menu->addAction(text);
        action->setData(c);
        action->setCheckable(true);
        const bool shown = !header->isSectionHidden(c);
        action->setChecked(shown);
        action->setEnabled(!(shown && lastShown));
        // The enabled states date from when the menu was built, so SetColumnShown checks again
        // here. The list is held by reference and must outlive the menu.
        QObject::connect(action, &QAction::triggered, menu, [&list, c, changed](bool on) {
            if (SetColumnShown(list, c, on) && changed)
                changed(c);
        });
    }
    return menu;
}
