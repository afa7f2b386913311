// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Customize Toolbar dialog: insert, remove, reorder and reset the toolbar's buttons.
#pragma once

#include <QDialog>

#include "shell/ToolbarLayout.h"

class CCustomToolBar;
class QListWidget;
class QPushButton;

// Arranges the buttons of a customizable toolbar: offers every button of its resource, inserts,
// removes and reorders them on the toolbar at once, resets to the layout saved last, and saves
// the layout when it closes. While the toolbar floats, nothing is inserted or removed.
class CCustomizeToolbarDialog : public QDialog {
    Q_OBJECT
public:
    explicit CCustomizeToolbarDialog(CCustomToolBar& toolBar, QWidget* parent = nullptr);

    // The row of the available list goes before the row of the toolbar list (at the end when
    // that row is -1); false when refused.
    bool InsertButton(int availableRow, int currentRow);
    bool RemoveButton(int currentRow);
    bool MoveButton(int currentRow, int by);
    void ResetLayout();
    QListWidget* AvailableList() const { return m_available; }
    QListWidget* CurrentList() const { return m_current; }

    void done(int result) override;

private:
    void Fill();
    void Apply();
    void UpdateButtons();

    CCustomToolBar& m_toolBar;
    ToolbarLayoutEdit m_edit;
    QListWidget* m_available = nullptr;
    QListWidget* m_current = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
};
