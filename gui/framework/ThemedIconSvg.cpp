// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Themed pictures from their SVG files through Qt Svg, with the ink put in for "currentColor".
#include "ThemedIconPicture.h"

#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

#include <utility>

namespace {

// Keeps the SVG as unparsed bytes, since the ink is put in as text before parsing; each Render
// therefore builds its own renderer, and one shared const picture serves every ink and size.
class CSvgPicture final : public CThemedPicture {
public:
    explicit CSvgPicture(QByteArray svg) : m_svg(std::move(svg)) {}

    QImage Render(QSize size, const QColor& ink) const override
    {
        QByteArray svg = m_svg;
        // Works on the copy, so m_svg keeps its placeholders for the next ink. HexRgb gives
        // "#rrggbb", which drops the ink's alpha.
        svg.replace("currentColor", ink.name(QColor::HexRgb).toLatin1());
        QSvgRenderer renderer(svg);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QSizeF drawn =
            renderer.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer.defaultSize());
        // A 48x24 picture in a 32x32 image becomes 32x16, drawn 8 pixels down.
        drawn.scale(QSizeF(size), Qt::KeepAspectRatio);
        renderer.render(&p, QRectF(QPointF((size.width() - drawn.width()) / 2,
                                           (size.height() - drawn.height()) / 2),
                                   drawn));
        return image;
    }

private:
    QByteArray m_svg;
};

}  // namespace

std::shared_ptr<const CThemedPicture> CThemedPicture::Load(const QString& svgPath)
{
    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray svg = file.readAll();
    // Only reading is checked here; the bytes are first parsed in Render.
    if (svg.isEmpty())
        return nullptr;
    return std::make_shared<CSvgPicture>(std::move(svg));
}

QIcon LoadPictureIcon(const QString& svgPath)
{
    return QIcon(svgPath);
}
