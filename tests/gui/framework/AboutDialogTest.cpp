// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the About dialog: program line, texts and icon, links to the site, OK, dragging.
#include "AboutDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "LinkLabel.h"
#include "res/StringTable.h"

namespace {

// Checks the About dialog through its child widgets, found by object name, and the text builder it
// offers for the program line. The fixture sets a window icon and replaces the link opener before
// each test body, so clicks on the links end up in a list, and undoes both afterwards. Expected
// addresses come from the string table through one helper, so the tests compare the widgets with
// that table and not with a copied literal. Tests that click or drag first wait until the dialog
// is exposed, because they aim at positions taken from the laid-out widgets.
QString SiteAddress()
{
    return QString::fromStdString(LoadString(ids::IDS_SITE_ADDRESS));
}

TEST(AboutProgramLine, TitleNormalizedVersionAndBuildDate)
{
    const QString date = QString::fromLatin1(__DATE__);
    // The compiler's form: "Nov  8 2019", "Nov 18 2019".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 123][0-9] [0-9]{4}$"))
                    .match(date)
                    .hasMatch())
        << date.toStdString();

    EXPECT_EQ(CAboutDialog::ProgramLine(QStringLiteral("5, 2, 5, 459")),
              QStringLiteral("Kestrum 5.2.5.459 - Release: ") + date);
    // Without version information the version is empty between title and dash.
    EXPECT_EQ(CAboutDialog::ProgramLine(QString()), QStringLiteral("Kestrum  - Release: ") + date);
}

class AboutDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        QPixmap icon(32, 32);
        // A new QPixmap has undefined content until it is filled.
        icon.fill(Qt::darkGreen);
        QApplication::setWindowIcon(QIcon(icon));
        // The opener captures the fixture, so TearDown must remove it before the fixture is
        // destroyed. Returning true reports a successful open.
        SetLinkOpener([this](const QString& address) {
            m_opened.push_back(address);
            return true;
        });
    }
    void TearDown() override
    {
        SetLinkOpener({});
        QApplication::setWindowIcon(QIcon());
    }

    std::vector<QString> m_opened;
};

TEST_F(AboutDialogTest, TextsAndIcon)
{
    CAboutDialog dialog(QStringLiteral("5, 2, 5, 459"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Kestrum"));

    const auto* programLine = dialog.findChild<QLabel*>(QStringLiteral("programLine"));
    const auto* platformLine = dialog.findChild<QLabel*>(QStringLiteral("platformLine"));
    const auto* icon = dialog.findChild<QLabel*>(QStringLiteral("icon"));
    // findChild returns null when the name or the type does not match, so this must stop the test
    // before the pointers are used.
    ASSERT_TRUE(programLine && platformLine && icon);
    EXPECT_EQ(programLine->text(),
              QStringLiteral("Kestrum 5.2.5.459 - Release: ") + QString::fromLatin1(__DATE__));
    EXPECT_EQ(platformLine->text(), QStringLiteral("for Linux (X11 desktops)"));
    EXPECT_FALSE(icon->pixmap().isNull());

    const auto* notice = dialog.findChild<CLinkLabel*>(QStringLiteral("noticeLink"));
    const auto* site = dialog.findChild<CLinkStatic*>(QStringLiteral("siteLink"));
    ASSERT_TRUE(notice && site);
    EXPECT_EQ(notice->text(), QString::fromStdString(LoadString(ids::IDS_NOTICE_TEXT) +
                                                     LoadString(ids::IDS_AUTHORS_NAME)));
    // The target is kept as the bare address; the web scheme appears only in what the opener
    // receives, as BothLinksOpenTheSite checks.
    EXPECT_EQ(notice->Target(), SiteAddress());
    EXPECT_EQ(site->text(), SiteAddress());
    EXPECT_EQ(site->TextToOpen(), SiteAddress());
}

TEST_F(AboutDialogTest, BothLinksOpenTheSite)
{
    CAboutDialog dialog(QStringLiteral("5, 2, 5, 459"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    auto* notice = dialog.findChild<CLinkLabel*>(QStringLiteral("noticeLink"));
    auto* site = dialog.findChild<CLinkStatic*>(QStringLiteral("siteLink"));
    ASSERT_TRUE(notice && site);
    // The notice also has text that is not a link, so the click aims at the link part and not at
    // the middle of the widget.
    QTest::mouseClick(notice, Qt::LeftButton, {}, notice->LinkRect().center());
    QTest::mouseClick(site, Qt::LeftButton, {}, site->HotArea().center());

    // The site address begins with "www.", so both get the web scheme.
    ASSERT_TRUE(SiteAddress().startsWith(QStringLiteral("www.")));
    const QString expected = QStringLiteral("http://") + SiteAddress();
    EXPECT_EQ(m_opened, (std::vector<QString>{expected, expected}));
}

TEST_F(AboutDialogTest, OkCloses)
{
    // The braces matter: with parentheses, CAboutDialog dialog(QString()) would declare a function
    // and not an object.
    CAboutDialog dialog{QString()};
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

// A press on the free area, also on a label beside its text, drags the dialog.
TEST_F(AboutDialogTest, DragsByItsFreeArea)
{
    CAboutDialog dialog(QStringLiteral("5, 2, 5, 459"));
    dialog.move(100, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* site = dialog.findChild<CLinkStatic*>(QStringLiteral("siteLink"));
    auto* programLine = dialog.findChild<QLabel*>(QStringLiteral("programLine"));
    ASSERT_TRUE(site && programLine);

    struct Start {
        QWidget* widget;
        QPoint pos;
    };
    // One start per case: the bare dialog, a plain label, and the site label just right of its hot
    // text, where a press must drag and not open the link.
    const Start starts[] = {
        {&dialog, QPoint(2, 2)},
        {programLine, QPoint(3, 3)},
        {site, QPoint(site->HotArea().right() + 3, site->HotArea().center().y())},
    };
    for (const Start& start : starts) {
        // Guards the third start: if the label were hardly wider than its text, the point would
        // fall outside it.
        ASSERT_TRUE(start.widget->rect().contains(start.pos));
        // Read anew in each pass, because the dialog stays where the previous drag left it.
        const QPoint before = dialog.pos();
        // The pointer moves on the screen; the widget under it moves with the dialog.
        const QPoint pressed = start.widget->mapToGlobal(start.pos);
        // Must be evaluated for each event. Once the dialog has followed the first move by (15,
        // 10), the screen offset (30, 20) maps to start.pos + (15, 10) in the widget; after the
        // second move the release maps back to start.pos.
        const auto at = [&](const QPoint& offset) {
            return start.widget->mapFromGlobal(pressed + offset);
        };
        QTest::mousePress(start.widget, Qt::LeftButton, {}, start.pos);
        QTest::mouseMove(start.widget, at(QPoint(15, 10)));
        QTest::mouseMove(start.widget, at(QPoint(30, 20)));
        QTest::mouseRelease(start.widget, Qt::LeftButton, {}, at(QPoint(30, 20)));
        EXPECT_EQ(dialog.pos(), before + QPoint(30, 20))
            << start.widget->objectName().toStdString();
    }
    // The drag that began on the site label must not count as a click on its link.
    EXPECT_TRUE(m_opened.empty());
}

}
