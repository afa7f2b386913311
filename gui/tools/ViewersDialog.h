// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Configure External Viewers dialog, and the command that saves its edits.
#pragma once

#include <QDialog>
#include <QPoint>

#include "tools/Viewers.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// "Configure External Viewers": edits the viewer list in place (the caller saves it on OK).
// Combo item k stands for list entry k and shows its effective menu text; typing in the combo
// renames the selected viewer. The editing controls are enabled exactly while there is a viewer.
// A press on the free area drags the dialog.
class CViewersDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMacroCount = 6;

    CViewersDialog(ViewerList& list, QWidget* parent = nullptr);

    QComboBox* Combo() const { return m_combo; }
    QLineEdit* PathEdit() const { return m_path; }
    QLineEdit* CommandLineEdit() const { return m_commandLine; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* MacroButton() const { return m_macros; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The macros of the picker, in its order ("%PATH%" ... "%PITID%").
    static QString MacroText(int index);
    // Replaces the command line's selection (or inserts at its caret) with macro index, undoably.
    void InsertMacro(int index);
    void AddViewer();
    // Asks, then removes the selected viewer.
    void RemoveViewer();

private:
    void FillCombo();
    void ShowEntry(int index);
    int SelectedEntry() const;
    void UpdateControls();
    void OnNameEdited(const QString& text);
    void OnRenamed(int index);
    void OnPathChanged(const QString& text);
    void OnCommandLineChanged(const QString& text);
    void BrowseApplication();
    void PickMacro();

    ViewerList& m_list;
    QComboBox* m_combo;
    QLineEdit* m_path;
    QLineEdit* m_commandLine;
    QPushButton* m_browse;
    QPushButton* m_macros;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_loading = false;
    // The command line's last selection while it had the focus (losing the focus clears a line
    // edit's selection, and the macro picker works on the one the user made).
    int m_selectionStart = 0;
    int m_selectionLength = 0;
};

// The "Configure External Viewers" command: the dialog on a copy of GetViewerList(); on OK the
// copy is saved (GetViewersSavePath) and the list read back from the file; a cancelled dialog
// changes nothing. A file that cannot be written is reported,
// since the user's edits would be lost otherwise. Returns the dialog's result.
int ConfigureViewers(QWidget* parent);
