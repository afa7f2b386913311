// Kestrum - process viewer and task manager.
#pragma once

#include <QDialog>
#include <QString>

class HistoryList;
class QComboBox;

// Asks for a module name or wildcard template. The drop-down offers the module history, opened
// at once so the user sees it and can type over it. Whatever closes the dialog, its drop-down's
// entries and typed text go back into the history when it is destroyed.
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

private:
    HistoryList& m_history;
    QComboBox* m_combo = nullptr;
    QString m_template;
    bool m_popupPosted = false;
};
