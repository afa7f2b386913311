// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program's open and save dialog: its filter text, safe initial names, overwrite prompt.
#pragma once

#include <QString>

class QWidget;

// The program's file dialog for every open and save dialog. The filter is the program's filter
// text ("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"); the initial name has the characters
// that cannot stand in a file name replaced by "_" (FileDialogInitialName). A save dialog asks
// before it overwrites a file and adds the default extension to a name without one.
class CFileDialogEx {
public:
    enum class Result { Accepted = 1, Cancelled = 2 };

    CFileDialogEx(bool open, const QString& defaultExtension, const QString& initialName,
                  const QString& filter, QWidget* owner = nullptr);

    // Accepted when the user confirmed a file, Cancelled otherwise.
    Result DoModal();
    // The chosen full path, after Accepted.
    QString GetPathName() const { return m_path; }

    // Starts in the folder of the path (when it names one that exists) with the path's file
    // name in the name box, as it stands: the name of a real file needs no replacing. Instead of
    // the initial name.
    void SetStartPath(const QString& path);
    // The filter entry at this index lists only the files the user may run (execute
    // permission, as access(2) X_OK decides) and the folders.
    void SetRunnableFilter(int index);

    // The Qt name filters of a filter text ("Text Files (*.txt)", "All Files (*)").
    static QStringList NameFilters(const QString& filter);

private:
    bool m_open;
    QString m_defaultExtension;
    QString m_initialName;
    QString m_filter;
    QWidget* m_owner;
    QString m_path;
    QString m_startPath;
    int m_runnableFilter = -1;
};

// The open dialog for a program (Create Process, the viewers' application): the files the user
// may run, or all files (string IDS_PROGRAM_FILTER), starting at the command text's folder with
// its file name. The chosen path, or empty when the user cancelled.
QString BrowseForProgram(QWidget* owner, const QString& currentText);
