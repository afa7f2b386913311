// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A file's properties: the file manager's window over D-Bus, else the program's own dialog.
#pragma once

#include <QDialog>
#include <QString>

class QFormLayout;

// Opens the properties of a file: the file manager's properties window
// (org.freedesktop.FileManager1.ShowItemProperties over D-Bus) when a file manager answers,
// else Kestrum's own properties dialog. False for an empty path or one that does not exist.
bool ShowFileProperties(const QString& path, QWidget* owner = nullptr);

// Kestrum's own properties of a file: path, type, size, owner and mode, times, and the version
// texts the file (or the package that installed it) gives.
class CFilePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit CFilePropertiesDialog(const QString& path, QWidget* parent = nullptr);

    // The value shown for a label's string id; empty when the row is not shown.
    QString Value(std::uint32_t labelId) const;

private:
    void AddRow(std::uint32_t labelId, const QString& value);

    QFormLayout* m_form = nullptr;
    std::vector<std::pair<std::uint32_t, QString>> m_rows;
};

// "-rwxr-xr-x (0755)" for a file's mode bits (the file type letter first).
QString FileModeText(unsigned mode);
