// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The About box: program icon, version and build date, platform, notice and the site's link.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

// The About box: the program icon, the program line with version and build date, the platform
// line, the notice with the authors' name linking to the site, the site address, and OK.
// A press anywhere on its free area drags it.
class CAboutDialog : public QDialog {
    Q_OBJECT

public:
    // productVersion: the ProductVersion text of the program's own version information
    // ("5, 2, 5, 459"); empty when there is none.
    explicit CAboutDialog(const QString& productVersion, QWidget* parent = nullptr);

    // "Kestrum 5.2.5.459 - Release: Nov  8 2019": the application title, the version with its
    // blanks removed and commas made dots, and the compiler's build date.
    static QString ProgramLine(const QString& productVersion);
    // The platform this build is for.
    static QString PlatformLine();
};
