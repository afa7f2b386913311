// Kestrum - process viewer and task manager.
#pragma once

#include <QString>

class QWidget;

// The program's file dialog for every open and save dialog. The filter is the program's filter
// text ("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"); the initial name has the characters
// that cannot stand in a file name replaced by "_" (FileDialogInitialName). A save dialog asks
// before it overwrites a file and adds the default extension to a name without one.
class CFileDialogEx {
public:
    enum Result { IDOK = 1, IDCANCEL = 2 };

    CFileDialogEx(bool open, const QString& defaultExtension, const QString& initialName,
                  const QString& filter, QWidget* owner = nullptr);

    // IDOK when the user confirmed a file, IDCANCEL otherwise.
    int DoModal();
    // The chosen full path, after IDOK.
    QString GetPathName() const { return m_path; }

    // The Qt name filters of a filter text ("Text Files (*.txt)", "All Files (*)").
    static QStringList NameFilters(const QString& filter);

private:
    bool m_open;
    QString m_defaultExtension;
    QString m_initialName;
    QString m_filter;
    QWidget* m_owner;
    QString m_path;
};
