// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A file's desktop context menu: Open, Open With, Open Containing Folder, Copy Path, Properties.
#pragma once

#include <QPoint>
#include <QString>

class QMenu;
class QWidget;

// The menu a desktop user knows for a file: Open (its default application), Open With (the
// applications registered for its MIME type, through GIO), Open Containing Folder (the file
// manager shows the file, else the folder opens), Copy Path and Properties. Linux desktops have
// no shared context-menu service to ask for a file's own menu, so this is its equivalent.

// Shows the menu for the file at the screen point and runs the chosen item. A path that does not
// exist shows nothing; dismissing the menu runs nothing.
void ShowShellFileMenu(QWidget* owner, const QString& path, QPoint globalPos);

// The menu itself, owned by the caller; its items run when triggered. nullptr for a path that
// does not exist.
QMenu* BuildShellFileMenu(QWidget* owner, const QString& path);

// Shows the file in the file manager (org.freedesktop.FileManager1.ShowItems over D-Bus), else
// opens its folder; false when neither worked.
bool OpenContainingFolder(const QString& path);
