// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Themed pictures from PNG files rendered at build time, mixed per pixel into the wanted ink.
#include "ThemedIconPicture.h"

#include <QFile>
#include <QIcon>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

// Without Qt Svg the build renders every bundled SVG file at each of the engine's sizes twice,
// once with "currentColor" black and once white, into resources beside the SVG's own name:
// "NAME.svg" gives "NAME.svg.k16.png" (black ink, 16 pixels) and "NAME.svg.w16.png" (white).
// Wherever a pixel shows the ink, source-over compositing makes its premultiplied value linear
// in the ink's channels, so the picture in any ink c is, per channel,
//     P(c) = P(black) + (P(white) - P(black)) * c
// (alpha is the same in both renders), which is exact for ink at full opacity.
namespace {

struct InkPair {
    QImage black;
    QImage white;
};

QImage Premultiplied(const QString& path)
{
    QImage image(path);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class CPngPicture final : public CThemedPicture {
public:
    explicit CPngPicture(std::vector<InkPair> sizes) : m_sizes(std::move(sizes)) {}

    QImage Render(QSize size, const QColor& ink) const override
    {
        // The smallest rendering that covers the size, else the largest; scaled when it differs.
        const InkPair* best = &m_sizes.back();
        for (const InkPair& pair : m_sizes) {
            if (pair.black.width() >= size.width() && pair.black.height() >= size.height()) {
                best = &pair;
                break;
            }
        }
        QImage mixed = Mix(*best, ink);
        if (mixed.size() == size)
            return mixed;
        QImage scaled = mixed.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.drawImage(
            QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2),
            scaled);
        return out;
    }

    static QImage Mix(const InkPair& pair, const QColor& ink)
    {
        QImage out(pair.black.size(), QImage::Format_ARGB32_Premultiplied);
        const int r = ink.red(), g = ink.green(), b = ink.blue();
        // (w - k) * c / 255 with c in 0..255, rounded; w >= k channel by channel.
        auto channel = [](int k, int w, int c) {
            return std::clamp(k + ((w - k) * c + 127) / 255, 0, 255);
        };
        for (int y = 0; y < out.height(); ++y) {
            const auto* k = reinterpret_cast<const QRgb*>(pair.black.constScanLine(y));
            const auto* w = reinterpret_cast<const QRgb*>(pair.white.constScanLine(y));
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                const int alpha = qAlpha(k[x]);
                // A premultiplied channel never exceeds its alpha.
                o[x] = qRgba(std::min(channel(qRed(k[x]), qRed(w[x]), r), alpha),
                             std::min(channel(qGreen(k[x]), qGreen(w[x]), g), alpha),
                             std::min(channel(qBlue(k[x]), qBlue(w[x]), b), alpha), alpha);
            }
        }
        return out;
    }

private:
    std::vector<InkPair> m_sizes;  // by growing size
};

QString Rendering(const QString& svgPath, char ink, int size)
{
    return QStringLiteral("%1.%2%3.png").arg(svgPath, QChar(ink)).arg(size);
}

}  // namespace

std::shared_ptr<const CThemedPicture> CThemedPicture::Load(const QString& svgPath)
{
    std::vector<InkPair> sizes;
    for (const QSize& size : Sizes()) {
        InkPair pair{Premultiplied(Rendering(svgPath, 'k', size.width())),
                     Premultiplied(Rendering(svgPath, 'w', size.width()))};
        if (pair.black.isNull() || pair.white.isNull() || pair.black.size() != pair.white.size())
            continue;
        sizes.push_back(std::move(pair));
    }
    if (sizes.empty())
        return nullptr;
    return std::make_shared<CPngPicture>(std::move(sizes));
}

QIcon LoadPictureIcon(const QString& svgPath)
{
    // The program's own picture has no ink: its black rendering is the picture.
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        if (const QString png = Rendering(svgPath, 'k', size); QFile::exists(png))
            icon.addFile(png, QSize(size, size));
    return icon;
}
