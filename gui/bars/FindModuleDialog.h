// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Find Module dialog: a module name or wildcard template, with the module history.
#pragma once

#include <QDialog>
#include <QString>

class HistoryList;
class QComboBox;

// Asks for a module name or wildcard template. The field has the focus, so what the user types
// goes there and Enter searches for it; the drop-down offers the module history, sorted without
// regard to case, and opens on request only (its button, Down or Alt+Down, F4). Whatever closes
// the dialog, its drop-down's entries and typed text go back into the history when it is
// destroyed.
class CFindModuleDialog : public QDialog {
    Q_OBJECT
public:
    explicit CFindModuleDialog(HistoryList& history, QWidget* parent = nullptr);
    ~CFindModuleDialog() override;

    QString Template() const { return m_template; }
    QComboBox* Combo() const { return m_combo; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HistoryList& m_history;
    QComboBox* m_combo = nullptr;
    QString m_template;
    bool m_focusPosted = false;
};
