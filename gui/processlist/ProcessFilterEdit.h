// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The filter field above the process list: what the user types filters the list at once.
#pragma once

#include <QLineEdit>

class CProcessView;

// The filter field of a process view. Each change of its text filters the view; Esc clears it
// and gives the list the focus back, as do Down and Return (keeping the text).
class CProcessFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CProcessFilterEdit(CProcessView& view, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CProcessView& m_view;
};
