// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The picture behind a themed icon: drawn at a size with its ink filled in (SVG or PNG backend).
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// One bundled picture, read once. Two backends draw it: from the SVG file itself with Qt Svg, or
// from PNG files rendered from it at build time where Qt has no Svg module.
class CThemedPicture {
public:
    virtual ~CThemedPicture() = default;

    // The picture named by its SVG path (a Qt resource path or a file); null when it cannot be
    // read.
    static std::shared_ptr<const CThemedPicture> Load(const QString& svgPath);

    // The picture at size (premultiplied ARGB, transparent around it) with "currentColor" as ink.
    // Square pictures fill the square; others keep their proportions, centred.
    virtual QImage Render(QSize size, const QColor& ink) const = 0;
    // The sizes the picture is made for (the engine's list).
    static QList<QSize> Sizes();
};
