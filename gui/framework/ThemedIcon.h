// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Icons from the bundled SVG pictures, drawn in the colours of the application's palette.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// An icon from an SVG file (a Qt resource path or a file) whose "currentColor" is the text colour
// of the application's palette at the time it is drawn: the window text for the normal and
// active modes, the disabled group's window text for the disabled mode and the highlighted text
// for the selected mode. So the ink of the pictures stays legible on a light palette and a dark
// one alike, and follows a change of the palette without a reload. A file that cannot be read
// gives a null icon.
QIcon LoadThemedIcon(const QString& svgPath);

// The program's own picture (no ink to fill in) from its SVG path: the SVG itself where Qt draws
// SVG, else the PNG renderings the build made of it.
QIcon LoadPictureIcon(const QString& svgPath);

// The colour "currentColor" takes in the given mode (see LoadThemedIcon).
QColor ThemedIconInk(QIcon::Mode mode);
