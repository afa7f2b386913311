// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The menu looks as they reach the screen: pixels grabbed from menus and drop-down lists.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "MenuStyle.h"

namespace {

QPalette LightPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Button, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xe3, 0xe3, 0xe3));
    p.setColor(QPalette::Mid, QColor(0xa0, 0xa0, 0xa0));
    p.setColor(QPalette::Dark, QColor(0x69, 0x69, 0x69));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

QPalette DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x42));
    p.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

struct PaletteCase {
    const char* name;
    QPalette (*palette)();
};

void PrintTo(const PaletteCase& c, std::ostream* out)
{
    *out << c.name;
}

class MenuCheckMark : public testing::TestWithParam<PaletteCase> {
protected:
    void SetUp() override { InstallMenuLooks(); }
};

// A checked item without a picture shows a mark that stands out from the menu's background and
// from the ground it is drawn on: inside the check picture (its frame left out) some pixels
// differ clearly from the item's background next to it.
TEST_P(MenuCheckMark, CheckedItemShowsAVisibleMark)
{
    QMenu menu;
    menu.setPalette(GetParam().palette());
    QAction* first = menu.addAction(QStringLiteral("Status Bar"));
    first->setCheckable(true);
    first->setChecked(true);
    QAction* second = menu.addAction(QStringLiteral("Toolbar"));
    second->setCheckable(true);
    second->setChecked(false);
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QImage shot = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QRect item = menu.actionGeometry(first);
    // The background of the item: where no text and no picture is, at the right end.
    const QRgb background = shot.pixel(item.right() - 3, item.center().y());
    // The picture column: the square at the left of the item; its frame is the outer 2 pixels.
    const int side = std::min(item.height(), 22);
    const QRect column(item.left() + 2, item.top() + (item.height() - side) / 2, side, side);
    QRect picture(0, 0, 16, 16);
    picture.moveCenter(column.center());
    picture.translate(0, -2);
    const QRect inside = picture.adjusted(3, 3, -3, -3);

    int strong = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (Distance(shot.pixel(x, y), background) >= 96)
                ++strong;
    EXPECT_GE(strong, 6) << "no mark inside the check picture";

    // The unchecked item shows nothing there.
    const QRect other = menu.actionGeometry(second);
    const QRgb otherBackground = shot.pixel(other.right() - 3, other.center().y());
    int marked = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (shot.pixel(x, y + other.top() - item.top()) != otherBackground)
                ++marked;
    EXPECT_EQ(marked, 0);
}

INSTANTIATE_TEST_SUITE_P(Palettes, MenuCheckMark,
                         testing::Values(PaletteCase{"Light", LightPalette},
                                         PaletteCase{"Dark", DarkPalette}),
                         [](const testing::TestParamInfo<PaletteCase>& info) {
                             return std::string(info.param.name);
                         });

// The items of a drop-down list (the priority editor's) draw their texts where the list has
// room for them: the current item looks like any other, no check picture over its text.
TEST(MenuComboList, CurrentItemDrawsNoCheckPictureOverItsText)
{
    InstallMenuLooks();
    QComboBox combo;
    combo.addItems({QStringLiteral("Normal"), QStringLiteral("Normal")});
    combo.setCurrentIndex(0);
    combo.resize(160, combo.sizeHint().height());
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));

    QAbstractItemView* view = combo.view();
    auto paint = [&](int row) {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.state &=
            ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        option.rect = QRect(0, 0, 160, 24);
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view->itemDelegate()->paint(&painter, option, combo.model()->index(row, 0));
        return image;
    };
    const QImage current = paint(0);
    const QImage other = paint(1);
    EXPECT_EQ(current, other) << "the current item is drawn differently";
}

}  // namespace
