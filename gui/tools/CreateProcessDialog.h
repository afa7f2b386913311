// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Create Process dialog: a program started directly or with the desktop's default application.
#pragma once

#include <QDialog>
#include <QPoint>

class QComboBox;
class QPushButton;
class QRadioButton;

// "Create Process": the user types or picks a program and starts it, directly as a new program
// or with the desktop's default application for the file. The drop-down keeps the history
// ("Processes"), sorted, with the full text as its tooltip; "Run" is enabled exactly while
// there is text. A successful run closes the dialog (rejected, like Close); a failed one shows
// the reason and keeps it open. The history and the chosen way ("ProcessCreatingOptions") go
// to the settings when the dialog is destroyed, whatever closed it. A press on the free area
// drags the dialog.
class CCreateProcessDialog : public QDialog {
    Q_OBJECT
public:
    explicit CCreateProcessDialog(QWidget* parent = nullptr);
    ~CCreateProcessDialog() override;

    QComboBox* Combo() const { return m_combo; }
    QPushButton* RunButton() const { return m_run; }
    QPushButton* BrowseButton() const { return m_browse; }
    QRadioButton* WayButton(int way) const { return way == 0 ? m_direct : m_shell; }
    int LaunchWayValue() const;

    // Starts the combo's text the chosen way; true when it started (the dialog then closes).
    bool Run();
    // Adds a path to the drop-down's list at its sorted place and makes it the text.
    void AddBrowsedPath(const QString& path);

private:
    void OnTextChanged(const QString& text);
    void Browse();

    QComboBox* m_combo;
    QPushButton* m_browse;
    QRadioButton* m_direct;
    QRadioButton* m_shell;
    QPushButton* m_run;
    QPushButton* m_close;
};
