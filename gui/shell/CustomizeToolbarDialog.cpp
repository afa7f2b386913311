// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Customize Toolbar dialog: its two lists, edits applied at once, the layout saved at close.
#include "CustomizeToolbarDialog.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "CommandRouter.h"
#include "CustomToolBar.h"
#include "Settings.h"
#include "res/StringTable.h"

namespace {

// Edits a toolbar's layout through two lists, the buttons on offer and the buttons in place.
// Insert, remove, move and reset change m_edit first; Apply then hands the result to the toolbar
// and refills both lists, so the toolbar follows the edits while the dialog is open. The list
// widgets are only a view: their row numbers serve as positions in the vectors of m_edit, which is
// why each change ends in a refill. Close, Escape and the close box all end in done, which saves
// the layout.
QString Text(std::uint32_t id)
{
    return QString::fromStdString(LoadString(id));
}

}  // namespace

CCustomizeToolbarDialog::CCustomizeToolbarDialog(CCustomToolBar& toolBar, QWidget* parent)
    : QDialog(parent), m_toolBar(toolBar), m_edit(toolBar.ResourceLayout(), toolBar.Layout())
{
    setWindowTitle(Text(ids::IDS_CUSTOMIZE_TOOLBAR_TITLE));
    m_available = new QListWidget(this);
    m_current = new QListWidget(this);
    m_available->setObjectName(QStringLiteral("Available"));
    m_current->setObjectName(QStringLiteral("Current"));
    m_add = new QPushButton(Text(ids::IDS_CUSTOMIZE_ADD), this);
    m_remove = new QPushButton(Text(ids::IDS_CUSTOMIZE_REMOVE), this);
    m_up = new QPushButton(Text(ids::IDS_CUSTOMIZE_MOVE_UP), this);
    m_down = new QPushButton(Text(ids::IDS_CUSTOMIZE_MOVE_DOWN), this);
    auto* reset = new QPushButton(Text(ids::IDS_CUSTOMIZE_RESET), this);
    auto* close = new QPushButton(Text(ids::IDS_CUSTOMIZE_CLOSE), this);
    reset->setObjectName(QStringLiteral("Reset"));

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(close);
    right->addWidget(reset);
    right->addSpacing(12);
    right->addWidget(m_up);
    right->addWidget(m_down);
    right->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Text(ids::IDS_CUSTOMIZE_AVAILABLE), this), 0, 0);
    grid->addWidget(new QLabel(Text(ids::IDS_CUSTOMIZE_CURRENT), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_current, 1, 2);
    grid->addLayout(right, 1, 3);

    connect(m_add, &QPushButton::clicked, this,
            [this] { InsertButton(m_available->currentRow(), m_current->currentRow()); });
    connect(m_remove, &QPushButton::clicked, this,
            [this] { RemoveButton(m_current->currentRow()); });
    connect(m_up, &QPushButton::clicked, this, [this] { MoveButton(m_current->currentRow(), -1); });
    connect(m_down, &QPushButton::clicked, this,
            [this] { MoveButton(m_current->currentRow(), 1); });
    connect(reset, &QPushButton::clicked, this, &CCustomizeToolbarDialog::ResetLayout);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // A double click presses the button instead of calling the edit directly, so it has no effect
    // while that button is disabled.
    connect(m_available, &QListWidget::itemDoubleClicked, m_add, &QPushButton::click);
    connect(m_current, &QListWidget::itemDoubleClicked, m_remove, &QPushButton::click);
    connect(m_available, &QListWidget::currentRowChanged, this,
            &CCustomizeToolbarDialog::UpdateButtons);
    connect(m_current, &QListWidget::currentRowChanged, this,
            &CCustomizeToolbarDialog::UpdateButtons);
    // Comes last because it needs both lists and, through UpdateButtons, the four edit buttons.
    Fill();
}

void CCustomizeToolbarDialog::Fill()
{
    auto fill = [](QListWidget* list, const std::vector<std::uint32_t>& ids) {
        // Read before clear, which drops the selection.
        const int row = list->currentRow();
        list->clear();
        for (std::uint32_t id : ids) {
            auto* item = new QListWidgetItem(list);
            item->setText(id == 0 ? Text(ids::IDS_CUSTOMIZE_SEPARATOR) : CommandTip(id));
            item->setData(Qt::UserRole, id);
        }
        // Keeps the selection near its old place: with row 4 of five removed, min(4, 3) selects
        // row 3. With no selection before, or an empty list now, the result is -1 and nothing is
        // selected.
        list->setCurrentRow(std::min(row, list->count() - 1));
    };
    fill(m_available, m_edit.Available());
    fill(m_current, m_edit.Current());
    // The pictures are the toolbar's own, from the actions its buttons show.
    for (QListWidget* list : {m_available, m_current}) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            const cmd::Id id = item->data(Qt::UserRole).toUInt();
            // An entry without a matching action keeps the empty icon; id 0 is not matched at all,
            // so a separator takes no picture.
            item->setIcon(QIcon());
            for (QAction* a : m_toolBar.actions())
                if (id != 0 && CommandOf(a) == id)
                    item->setIcon(a->icon());
        }
    }
    // Needed besides the signals: currentRowChanged stays silent when the row number is the same,
    // yet the row count may have changed what Move Down allows.
    UpdateButtons();
}

void CCustomizeToolbarDialog::UpdateButtons()
{
    const bool docked = !m_toolBar.isFloating();
    const int row = m_current->currentRow();
    // Only the left list needs a selection; without one on the right the button is appended.
    // Moving is left possible while the toolbar floats.
    m_add->setEnabled(docked && m_available->currentRow() >= 0);
    m_remove->setEnabled(docked && row >= 0);
    m_up->setEnabled(row > 0);
    // The row test matters: with no selection, -1 + 1 is below the count of a filled list.
    m_down->setEnabled(row >= 0 && row + 1 < m_current->count());
}

void CCustomizeToolbarDialog::Apply()
{
    // The toolbar goes first, because Fill takes the pictures from its actions.
    m_toolBar.SetLayout(m_edit.Current());
    Fill();
}

bool CCustomizeToolbarDialog::InsertButton(int availableRow, int currentRow)
{
    const std::vector<std::uint32_t> offered = m_edit.Available();
    // The same conditions as in UpdateButtons, checked again because the method is public and can
    // be called without the button.
    if (m_toolBar.isFloating() || availableRow < 0 ||
        availableRow >= static_cast<int>(offered.size()))
        return false;
    const std::size_t at =
        currentRow < 0 ? m_edit.Current().size() : static_cast<std::size_t>(currentRow);
    if (!m_edit.Insert(at, offered[availableRow]))
        return false;
    Apply();
    // Selects the new button, so the next insertion goes in front of it. Appending to three
    // buttons gives at = 3 and a new size of 4, so row 3 is selected.
    m_current->setCurrentRow(static_cast<int>(std::min(at, m_edit.Current().size() - 1)));
    return true;
}

bool CCustomizeToolbarDialog::RemoveButton(int currentRow)
{
    // The order counts: Remove changes m_edit, so it is reached only after the other tests have
    // passed.
    if (m_toolBar.isFloating() || currentRow < 0 || !m_edit.Remove(currentRow))
        return false;
    Apply();
    return true;
}

bool CCustomizeToolbarDialog::MoveButton(int currentRow, int by)
{
    if (currentRow < 0 || !m_edit.Move(currentRow, by))
        return false;
    Apply();
    // Fill restored the old row number, where the neighbour now sits. Following the button lets
    // repeated clicks carry it further.
    m_current->setCurrentRow(currentRow + by);
    return true;
}

// Edits made here are saved only in done, so going back to the saved layout drops those of this
// session. Without a readable saved layout, nothing changes.
void CCustomizeToolbarDialog::ResetLayout()
{
    std::vector<cmd::Id> saved;
    if (!m_toolBar.SavedLayout(saved))
        return;
    m_edit.Reset(saved);
    Apply();
}

void CCustomizeToolbarDialog::done(int result)
{
    // The layout is in the file as soon as the dialog closes, not only at exit.
    if (m_toolBar.SaveLayout())
        FlushSettings();
    QDialog::done(result);
}
