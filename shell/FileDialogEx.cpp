// Kestrum - process viewer and task manager.
#include "shell/FileDialogEx.h"

#include <QFileDialog>
#include <QStringList>

#include "util/FileDialogName.h"

// Runs a modal Qt file dialog set up from a filter text, a default extension and a suggested name.
// The constructor only stores these; DoModal builds a new dialog from them on each call and keeps
// the chosen path, which a cancelled call leaves unchanged. NameFilters translates the filter text
// for Qt and needs no object.
CFileDialogEx::CFileDialogEx(bool open, const QString& defaultExtension,
                             const QString& initialName, const QString& filter, QWidget* owner)
    : m_open(open), m_defaultExtension(defaultExtension), m_initialName(initialName),
      m_filter(filter), m_owner(owner)
{
}

QStringList CFileDialogEx::NameFilters(const QString& filter)
{
    QStringList out;
    for (const FileDialogFilter& f : ParseFileDialogFilter(filter.toStdString())) {
        QStringList patterns;
        for (const std::string& p : f.patterns)
            patterns.push_back(QString::fromStdString(p));
        // Qt reads the patterns from the last parentheses of the name, so the display name
        // ("Text Files (*.txt)") is replaced by its first words and the real patterns.
        QString name = QString::fromStdString(f.name);
        // In "Text Files (*.txt)" the parenthesis is at 11, so "Text Files" remains. A name whose
        // last parenthesis is at 0 stays whole instead of being cut to nothing.
        const int paren = name.lastIndexOf(QLatin1Char('('));
        if (paren > 0)
            name = name.left(paren).trimmed();
        out.push_back(QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' '))));
    }
    return out;
}

int CFileDialogEx::DoModal()
{
    QFileDialog dialog(m_owner);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(m_filter));
    if (!m_defaultExtension.isEmpty())
        dialog.setDefaultSuffix(m_defaultExtension);
    const QString name = QString::fromStdString(FileDialogInitialName(m_initialName.toStdString()));
    if (!name.isEmpty())
        dialog.selectFile(name);
    // The second test protects constFirst, which needs a non-empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    m_path = dialog.selectedFiles().constFirst();
    return IDOK;
}
