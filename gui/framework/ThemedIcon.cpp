// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The palette-following icon engine: the picture rendered with its ink colour filled in, per size.
#include "ThemedIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <memory>
#include <utility>

#include "ThemedIconPicture.h"

namespace {

// Draws an SVG picture as an icon whose ink follows the application palette. LoadThemedIcon loads
// the picture and hands it to an engine owned by the returned QIcon. Painting goes through
// pixmap(), which asks ThemedIconInk for the current colour on each call, so a palette change
// shows at the next paint without reloading. Rendered pixmaps are cached per engine, while clones
// share the immutable picture.
class CThemedIconEngine : public QIconEngine {
public:
    explicit CThemedIconEngine(std::shared_ptr<const CThemedPicture> picture)
        : m_picture(std::move(picture))
    {}

    QIconEngine* clone() const override { return new CThemedIconEngine(m_picture); }
    QString key() const override { return QStringLiteral("KesThemedSvg"); }
    bool isNull() override { return !m_picture; }
    // Any requested size is accepted as it is, since the picture is rendered for the size asked.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return CThemedPicture::Sizes();
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Rendered in device pixels to stay sharp: a 16 x 16 rect at ratio 2 asks for 32 x 32
        // pixels, drawn back into 16 x 16.
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        // Changes this copy alone; QPixmap detaches, so the cached entry keeps its ratio.
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (!m_picture || size.isEmpty())
            return QPixmap();
        const QColor ink = ThemedIconInk(mode);
        // One entry per size, mode and colour; a palette change simply makes new entries.
        const QString cacheKey = QStringLiteral("%1x%2/%3/%4")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(int(mode))
                                     .arg(ink.rgba());
        if (const auto it = m_cache.constFind(cacheKey); it != m_cache.constEnd())
            return *it;

        QPixmap pm = QPixmap::fromImage(m_picture->Render(size, ink));
        // The application style is needed here, so without an application object the plain render
        // is kept.
        if (mode == QIcon::Disabled && qApp) {
            // The style's disabled look (greyed accents) over the disabled ink.
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
        }
        // Bounds the cache: at 65 entries it is emptied before the next insert.
        if (m_cache.size() > 64)
            m_cache.clear();
        m_cache.insert(cacheKey, pm);
        return pm;
    }

private:
    std::shared_ptr<const CThemedPicture> m_picture;
    QHash<QString, QPixmap> m_cache;
};

}  // namespace

QList<QSize> CThemedPicture::Sizes()
{
    return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
}

QColor ThemedIconInk(QIcon::Mode mode)
{
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
    case QIcon::Disabled: return palette.color(QPalette::Disabled, QPalette::WindowText);
    case QIcon::Selected: return palette.color(QPalette::Active, QPalette::HighlightedText);
    // Normal and Active share the window text colour returned below.
    case QIcon::Normal:
    case QIcon::Active: break;
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QIcon LoadThemedIcon(const QString& svgPath)
{
    auto picture = CThemedPicture::Load(svgPath);
    // A failed load gives a null icon, which callers can test with isNull().
    if (!picture)
        return QIcon();
    return QIcon(new CThemedIconEngine(std::move(picture)));
}
