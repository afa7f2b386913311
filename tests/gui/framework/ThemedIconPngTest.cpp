// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The pictures without Qt Svg: the renderings in black and white ink mixed into the palette's
// ink give the picture rendered in that ink, pixel for pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>

#include <algorithm>
#include <cstdlib>

#include "ThemedIcon.h"

int qInitResources_kestrum();

namespace {

int ChannelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

TEST(ThemedIconPng, TwoInksMixIntoTheRenderingInTheInk)
{
    qInitResources_kestrum();
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::WindowText, QColor(0x30, 0x70, 0xc0));
    QApplication::setPalette(palette);
    const QImage mixed = LoadThemedIcon(QStringLiteral(":/icons/findmodule.svg"))
                             .pixmap(QSize(16, 16), 1.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QApplication::setPalette(saved);
    const QImage reference = QImage(QStringLiteral(KES_INK_REFERENCE))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(mixed.size(), QSize(16, 16));
    ASSERT_EQ(reference.size(), QSize(16, 16));
    int worst = 0;
    int inked = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            worst = std::max(worst, ChannelDistance(mixed.pixel(x, y), reference.pixel(x, y)));
            // Pixels of the ink itself: blue over red, opaque enough to count.
            const QRgb p = reference.pixel(x, y);
            inked += qAlpha(p) > 128 && qBlue(p) > qRed(p) + 60 ? 1 : 0;
        }
    }
    // Rounding of the premultiplied channels only.
    EXPECT_LE(worst, 2);
    EXPECT_GT(inked, 0) << "the picture has no ink to compare";
}

// Sizes between the renderings come from the next larger one; the program's own picture has
// every size from 16 to 256 pixels; a picture without renderings is no icon.
TEST(ThemedIconPng, SizesAndTheProgramsPicture)
{
    qInitResources_kestrum();
    const QIcon themed = LoadThemedIcon(QStringLiteral(":/icons/refresh.svg"));
    ASSERT_FALSE(themed.isNull());
    EXPECT_EQ(themed.pixmap(QSize(20, 20), 1.0).size(), QSize(20, 20));
    const QIcon own = LoadPictureIcon(QStringLiteral(":/icons/kestrum.svg"));
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(own.availableSizes().size(), 8);
    EXPECT_EQ(own.pixmap(QSize(256, 256), 1.0).size(), QSize(256, 256));
    EXPECT_TRUE(LoadThemedIcon(QStringLiteral(":/icons/no-such-picture.svg")).isNull());
    EXPECT_TRUE(LoadPictureIcon(QStringLiteral(":/icons/no-such-picture.svg")).isNull());
}

}  // namespace
