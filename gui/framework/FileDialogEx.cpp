// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program's open and save dialog on QFileDialog, and the runnable-files filter of Browse.
#include "FileDialogEx.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include "res/StringTable.h"
#include "util/FileDialogName.h"

namespace {

// Hides the files the user may not run while active; folders stay, to walk through.
class CRunnableFilesProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (!m_active)
            return true;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }

private:
    bool m_active = false;
};

}  // namespace

CFileDialogEx::CFileDialogEx(bool open, const QString& defaultExtension, const QString& initialName,
                             const QString& filter, QWidget* owner)
    : m_open(open),
      m_defaultExtension(defaultExtension),
      m_initialName(initialName),
      m_filter(filter),
      m_owner(owner)
{}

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
        const int paren = name.lastIndexOf(QLatin1Char('('));
        if (paren > 0)
            name = name.left(paren).trimmed();
        out.push_back(QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' '))));
    }
    return out;
}

void CFileDialogEx::SetStartPath(const QString& path)
{
    m_startPath = path;
}

void CFileDialogEx::SetRunnableFilter(int index)
{
    m_runnableFilter = index;
}

CFileDialogEx::Result CFileDialogEx::DoModal()
{
    QFileDialog dialog(m_owner);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList nameFilters = NameFilters(m_filter);
    if (m_runnableFilter >= 0 && m_runnableFilter < nameFilters.size()) {
        // A proxy model works on Qt's own dialog only; the platform's dialogs know no such
        // filter.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* proxy = new CRunnableFilesProxy(&dialog);
        dialog.setProxyModel(proxy);
        const QString runnable = nameFilters.at(m_runnableFilter);
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, proxy,
            [proxy, runnable](const QString& filter) { proxy->SetActive(filter == runnable); });
        proxy->SetActive(m_runnableFilter == 0);
    }
    dialog.setNameFilters(nameFilters);
    if (!m_defaultExtension.isEmpty())
        dialog.setDefaultSuffix(m_defaultExtension);
    if (!m_startPath.isEmpty()) {
        const QFileInfo start(m_startPath);
        if (m_startPath.contains(QLatin1Char('/')) && start.dir().exists())
            dialog.setDirectory(start.dir().absolutePath());
        if (!start.fileName().isEmpty())
            dialog.selectFile(start.fileName());
    } else {
        const QString name =
            QString::fromStdString(FileDialogInitialName(m_initialName.toStdString()));
        if (!name.isEmpty())
            dialog.selectFile(name);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Result::Cancelled;
    m_path = dialog.selectedFiles().constFirst();
    return Result::Accepted;
}

QString BrowseForProgram(QWidget* owner, const QString& currentText)
{
    // No default extension: Linux programs have none, and a typed name would get one.
    CFileDialogEx dialog(true, QString(), QString(),
                         QString::fromStdString(LoadString(ids::IDS_PROGRAM_FILTER)), owner);
    dialog.SetRunnableFilter(0);
    dialog.SetStartPath(currentText);
    return dialog.DoModal() == CFileDialogEx::Result::Accepted ? dialog.GetPathName() : QString();
}
