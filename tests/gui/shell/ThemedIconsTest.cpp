// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The bundled pictures and the menus' pictures and check marks on a light and a dark palette:
// rendered offscreen with the Fusion style, their pixels must stand out from the background.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <ostream>
#include <string>

#include "MenuStyle.h"
#include "TestPalettes.h"
#include "ThemedIcon.h"

int qInitResources_kestrum();

namespace {

struct PaletteCase {
    const char* name;
    QPalette (*palette)();
};

void PrintTo(const PaletteCase& c, std::ostream* out)
{
    *out << c.name;
}

class ThemedIcons : public testing::TestWithParam<PaletteCase> {
protected:
    void SetUp() override
    {
        qInitResources_kestrum();
        m_saved = QApplication::palette();
        // The menu style over the offscreen platform's own, Fusion.
        InstallMenuLooks();
        QApplication::setPalette(GetParam().palette());
    }
    void TearDown() override { QApplication::setPalette(m_saved); }

    // The icon drawn at 16 x 16 on the window colour of the palette.
    static QImage OnWindow(const QString& path)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QApplication::palette().color(QPalette::Window));
        QPainter p(&image);
        LoadThemedIcon(path).paint(&p, image.rect());
        return image;
    }

    QPalette m_saved;
};

// Every picture of the toolbar has pixels that stand out clearly (3:1) from the window colour.
TEST_P(ThemedIcons, EveryToolbarPictureStandsOut)
{
    for (const char* name : {"refresh", "kill", "autoupdate", "autoresize", "appsonly",
                             "findmodule", "internet", "about"}) {
        const QString path = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name));
        ASSERT_FALSE(LoadThemedIcon(path).isNull()) << name;
        const QImage image = OnWindow(path);
        const QRgb window = QApplication::palette().color(QPalette::Window).rgb();
        EXPECT_GE(MaxContrast(image, image.rect(), window), 3.0) << name;
    }
}

// The magnifier's handle (the lower right corner of Find Module) is drawn in the palette's
// text colour: on a dark palette it is light, and it stands out from the window.
TEST_P(ThemedIcons, FindModuleHandleStandsOut)
{
    const QImage image = OnWindow(QStringLiteral(":/icons/findmodule.svg"));
    const QRgb window = QApplication::palette().color(QPalette::Window).rgb();
    EXPECT_GE(MaxContrast(image, QRect(11, 11, 4, 4), window), 4.5);
}

// In a menu, the picture of Find Module and the check mark of a checked item without a picture
// stand out from the menu's background.
TEST_P(ThemedIcons, MenuPictureAndCheckMarkStandOut)
{
    QMenu menu;
    QAction* find = menu.addAction(LoadThemedIcon(QStringLiteral(":/icons/findmodule.svg")),
                                   QStringLiteral("Find Module...\tCtrl+F"));
    QAction* grid = menu.addAction(QStringLiteral("Grid Lines"));
    grid->setCheckable(true);
    grid->setChecked(true);
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QImage shot = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);

    for (QAction* action : {find, grid}) {
        const QRect item = menu.actionGeometry(action);
        const QRgb background = shot.pixel(item.right() - 3, item.center().y());
        // The picture column: the square at the left of the item, its frame left out.
        const int side = std::min(item.height(), 22);
        const QRect column(item.left() + 2, item.top() + (item.height() - side) / 2, side, side);
        EXPECT_GE(MaxContrast(shot, column.adjusted(3, 3, -3, -3), background), 4.5)
            << action->text().toStdString();
    }
    menu.hide();
}

INSTANTIATE_TEST_SUITE_P(Palettes, ThemedIcons,
                         testing::Values(PaletteCase{"Light", LightFusionPalette},
                                         PaletteCase{"DarkFusion", DarkFusionPalette}),
                         [](const testing::TestParamInfo<PaletteCase>& info) {
                             return std::string(info.param.name);
                         });

// The ink follows a change of the palette without loading the icon again.
TEST(ThemedIcon, InkFollowsThePalette)
{
    qInitResources_kestrum();
    const QPalette saved = QApplication::palette();
    const QIcon icon = LoadThemedIcon(QStringLiteral(":/icons/findmodule.svg"));
    auto handle = [&icon] { return icon.pixmap(QSize(16, 16), 1.0).toImage().pixel(13, 13); };
    QApplication::setPalette(LightFusionPalette());
    const QRgb onLight = handle();
    QApplication::setPalette(DarkFusionPalette());
    const QRgb onDark = handle();
    QApplication::setPalette(saved);
    EXPECT_LT(Luminance(onLight), 0.2);
    EXPECT_GT(Luminance(onDark), 0.6);
    EXPECT_TRUE(LoadThemedIcon(QStringLiteral(":/icons/no-such-picture.svg")).isNull());
}

}  // namespace
