// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the link widgets: addresses, the hand cursor, hot areas, clicks, colour, failures.
#include "LinkLabel.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "res/StringTable.h"

#include <string>
#include <vector>

namespace {

// Captures what the labels would open, so no browser starts.
class OpenedAddresses {
public:
    // The opener captures this object, which therefore has to stay alive and in place during the
    // clicks. Each call is recorded first and then answered with succeed, so a simulated failure
    // still leaves its address in the list.
    explicit OpenedAddresses(bool succeed = true)
    {
        SetLinkOpener([this, succeed](const QString& address) {
            m_addresses.push_back(address);
            return succeed;
        });
    }
    // Without this the opener would keep a pointer to a destroyed object.
    ~OpenedAddresses() { SetLinkOpener({}); }
    const std::vector<QString>& Addresses() const { return m_addresses; }

private:
    std::vector<QString> m_addresses;
};

// The parent of the labels under test; counts the presses that reach it.
class PressRecorder : public QWidget {
public:
    int presses = 0;

protected:
    // Qt hands a mouse press on to the parent only when the child ignores it, so the count tells
    // whether a label took a press or let it through. Accepting it here ends the propagation.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// One row of the address tables: the input and the address expected from it.
struct AddressCase {
    const char* text;
    const char* address;
};

TEST(LinkStaticAddress, MailAndWebRules)
{
    const AddressCase cases[] = {
        {"support@kestrum.example", "mailto:support@kestrum.example"},
        {"a@b", "mailto:a@b"},
        {"@kestrum.example", "@kestrum.example"},
        {"mailto:support@kestrum.example", "mailto:support@kestrum.example"},
        {"http://user@kestrum.example/", "http://user@kestrum.example/"},
        {"www.kestrum.example", "http://www.kestrum.example"},
        {"WWW.Kestrum.example", "http://WWW.Kestrum.example"},
        {"http://www.kestrum.example/", "http://www.kestrum.example/"},
        {"kestrum.example", "kestrum.example"},
        {"", ""},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(CLinkStatic::AddressForText(QString::fromUtf8(c.text)).toStdString(), c.address)
            << c.text;
}

TEST(LinkLabelAddress, WwwGetsTheWebScheme)
{
    const AddressCase cases[] = {
        {"www.kestrum.example", "http://www.kestrum.example"},
        {"wWw.kestrum.example", "http://wWw.kestrum.example"},
        {"WWW.", "http://WWW."},
        {"wwwkestrum.example", "wwwkestrum.example"},
        {"http://www.kestrum.example", "http://www.kestrum.example"},
        {"https://forum.kestrum.example/", "https://forum.kestrum.example/"},
        {"support@kestrum.example", "support@kestrum.example"},
        {" www.kestrum.example", " www.kestrum.example"},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(CLinkLabel::AddressForTarget(QString::fromUtf8(c.text)).toStdString(), c.address)
            << c.text;
}

// Reads the cursor's picture back as rows of X (black), o (white) and . (transparent).
std::vector<std::string> CursorPicture(const QCursor& cursor)
{
    // A bitmap cursor has two layers: the mask says which pixels are drawn at all, the bitmap says
    // whether a drawn pixel is black or white. Set bits read back as Qt::color1, so a pixel set in
    // both is X, one set in the mask alone is o, and one clear in the mask is a dot.
    const QImage bitmap = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width(); ++x) {
            const bool opaque = mask.pixelColor(x, y) == QColor(Qt::color1);
            const bool black = bitmap.pixelColor(x, y) == QColor(Qt::color1);
            row += opaque ? (black ? 'X' : 'o') : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(LinkHandCursor, HandPictureWithHotSpotAtTheFingerTip)
{
    const QCursor& cursor = LinkHandCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(5, 0));
    // Every call must return the same cursor object, not a new copy.
    EXPECT_EQ(&LinkHandCursor(), &cursor);

    const std::vector<std::string> rows = CursorPicture(cursor);
    ASSERT_EQ(rows.size(), 32u);
    // The picture is 17 columns wide; 15 transparent ones fill the row up to 32. The hot spot (5,
    // 0) is the first X of row 0.
    const std::string clear(15, '.');
    EXPECT_EQ(rows[0], ".....XX.........." + clear);
    EXPECT_EQ(rows[1], "....XooX........." + clear);
    EXPECT_EQ(rows[9], "XXX.XooXooXooXooX" + clear);
    EXPECT_EQ(rows[10], "XooXXooooooooXooX" + clear);
    EXPECT_EQ(rows[16], "...XoooooooooooX." + clear);
    EXPECT_EQ(rows[21], ".....XXXXXXXXXX.." + clear);
    // The picture ends at row 21, so the remaining rows must be fully transparent.
    for (std::size_t y = 22; y < rows.size(); ++y)
        EXPECT_EQ(rows[y], std::string(32, '.')) << y;
}

class LinkStaticTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_parent.resize(400, 100);
        // The parent owns the label and deletes it together with the fixture.
        m_label = new CLinkStatic(QString(), &m_parent);
        m_label->setText(QStringLiteral("www.kestrum.example"));
        m_label->setGeometry(10, 10, 300, 40);
        m_parent.show();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on
        // an exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }

    // Both points are computed at the time of the call, since the hot area moves with the text and
    // its alignment.
    QPoint Inside() const { return m_label->HotArea().center(); }
    QPoint Beside() const
    {
        // 20 pixels right of the text, yet still on the 300 pixel wide label, so the label itself
        // has to decide that this is not the link.
        return QPoint(m_label->HotArea().right() + 20, m_label->HotArea().center().y());
    }

    PressRecorder m_parent;
    CLinkStatic* m_label = nullptr;
};

// The hot area is the text's own rectangle and not the 300 by 40 label. For a text 120 pixels wide
// the left edge would be at 0, 180 or 90 for the three alignments.
TEST_F(LinkStaticTest, HotAreaIsTheTextFollowingTheAlignment)
{
    const QFontMetrics metrics(m_label->font());
    const int width = metrics.horizontalAdvance(m_label->text());
    const struct {
        Qt::Alignment alignment;
        int left;
    } cases[] = {
        {Qt::AlignLeft | Qt::AlignTop, 0},
        {Qt::AlignRight | Qt::AlignTop, 300 - width},
        {Qt::AlignHCenter | Qt::AlignTop, (300 - width) / 2},
    };
    for (const auto& c : cases) {
        m_label->setAlignment(c.alignment);
        const QRect hot = m_label->HotArea();
        // One pixel of tolerance covers the rounding when the text is centred.
        EXPECT_NEAR(hot.left(), c.left, 1) << c.alignment;
        EXPECT_EQ(hot.top(), 0);
        EXPECT_EQ(hot.width(), width);
        EXPECT_EQ(hot.height(), metrics.height());
    }
    EXPECT_EQ(m_label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(LinkStaticTest, ClickOnTheTextOpensItAndBesideItReachesTheParent)
{
    OpenedAddresses opened;
    QTest::mouseClick(m_label, Qt::LeftButton, {}, Beside());
    EXPECT_TRUE(opened.Addresses().empty());
    // The label ignored the press beside the text, so it reached the parent. The count must still
    // be 1 after the click on the text, which the label keeps for itself.
    EXPECT_EQ(m_parent.presses, 1);

    QTest::mouseClick(m_label, Qt::LeftButton, {}, Inside());
    ASSERT_EQ(opened.Addresses().size(), 1u);
    EXPECT_EQ(opened.Addresses()[0], QStringLiteral("http://www.kestrum.example"));
    EXPECT_EQ(m_parent.presses, 1);
    // While the desktop opens it; the next movement brings the hand back.
    EXPECT_EQ(m_label->cursor().shape(), Qt::BusyCursor);
    // Moves by one pixel, so that the pointer really changes its position.
    QTest::mouseMove(m_label, Inside() + QPoint(1, 0));
    EXPECT_EQ(m_label->cursor().shape(), Qt::BitmapCursor);

    // Only the left button opens the link.
    QTest::mouseClick(m_label, Qt::RightButton, {}, Inside());
    EXPECT_EQ(opened.Addresses().size(), 1u);
}

TEST_F(LinkStaticTest, TargetWinsOverTheTextAndMailGetsItsScheme)
{
    OpenedAddresses opened;
    m_label->SetTarget(QStringLiteral("support@kestrum.example"));
    QTest::mouseClick(m_label, Qt::LeftButton, {}, Inside());
    ASSERT_EQ(opened.Addresses().size(), 1u);
    EXPECT_EQ(opened.Addresses()[0], QStringLiteral("mailto:support@kestrum.example"));
}

TEST_F(LinkStaticTest, UnderlinedAfterTheTimerWhileThePointerRests)
{
    // The hand appears with the movement itself, while the hot state and the underline wait for
    // the timer.
    QTest::mouseMove(m_label, Inside());
    EXPECT_EQ(m_label->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(m_label->IsHot());
    EXPECT_FALSE(m_label->font().underline());

    // The macro processes events while it waits, which lets the label's timer fire.
    QTRY_VERIFY_WITH_TIMEOUT(m_label->IsHot(), 1000);
    EXPECT_TRUE(m_label->font().underline());
    EXPECT_EQ(m_label->font().weight(), QFont::Normal);

    QTest::mouseMove(m_label, Beside());
    // Leaving works the same way: the cursor changes at once, the hot state ends at a later tick.
    EXPECT_NE(m_label->cursor().shape(), Qt::BitmapCursor);
    QElapsedTimer elapsed;
    elapsed.start();
    QTRY_VERIFY_WITH_TIMEOUT(!m_label->IsHot(), 1000);
    // One tick of 100 ms, with room for a loaded machine.
    EXPECT_LT(elapsed.elapsed(), 400);
    EXPECT_FALSE(m_label->font().underline());
    // The whole font must be restored, not just the underline removed.
    EXPECT_EQ(m_label->font(), m_parent.font());
}

TEST_F(LinkStaticTest, FailureToOpenIsReported)
{
    OpenedAddresses opened(false);
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        // Until the message box is up there is no active modal widget, the cast gives null and the
        // next tick tries again.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->close();
        }
    });
    // Must run before the click: the modal box holds up mouseClick in its own event loop, and only
    // this timer closes it from there.
    closer.start(10);
    QTest::mouseClick(m_label, Qt::LeftButton, {}, Inside());
    // The message names the text shown on the label, without the added scheme. Just the beginning
    // is compared, so the rest of the message is left open.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot open [www.kestrum.example]\n")))
        << shown.toStdString();
}

class LinkLabelTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_parent.resize(500, 100);
        m_label = new CLinkLabel(0, 0, 0, 0, &m_parent);
        // The arguments are the prefix, the link text, the suffix and the target; only the first
        // three are visible.
        m_label->SetTexts(QStringLiteral("Copyright (C) "), QStringLiteral("Tarvelsoft"),
                          QStringLiteral(" and others"), QStringLiteral("www.kestrum.example"));
        m_label->setGeometry(10, 10, 400, 30);
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }

    // Half way across the prefix; y = 5 lies in the first text line, which starts at the top of
    // the label.
    QPoint OnPrefix() const { return QPoint(m_label->LinkRect().left() / 2, 5); }
    QPoint OnLink() const { return m_label->LinkRect().center(); }
    // Ten pixels past the link, within " and others".
    QPoint OnSuffix() const { return QPoint(m_label->LinkRect().right() + 10, 5); }

    PressRecorder m_parent;
    CLinkLabel* m_label = nullptr;
};

// The link starts where the measured prefix ends, at the top of the label, and is as wide as its
// own text; the suffix does not widen it.
TEST_F(LinkLabelTest, LinkRectFollowsThePrefix)
{
    const QFontMetrics metrics(m_label->font());
    const QRect link = m_label->LinkRect();
    EXPECT_EQ(link.left(), metrics.horizontalAdvance(QStringLiteral("Copyright (C) ")));
    EXPECT_EQ(link.width(), metrics.horizontalAdvance(QStringLiteral("Tarvelsoft")));
    EXPECT_EQ(link.top(), 0);
    EXPECT_EQ(link.height(), metrics.height());
    EXPECT_EQ(m_label->text(), QStringLiteral("Copyright (C) Tarvelsoft and others"));
}

TEST_F(LinkLabelTest, OnlyTheLinkPartIsBlue)
{
    const QImage image = m_label->grab().toImage();
    // The grabbed image is in device pixels while LinkRect is in logical ones. With a ratio of 2,
    // a link starting at 90 is searched from column 180.
    const qreal ratio = image.devicePixelRatio();
    const auto blueIn = [&](const QRect& area) {
        int count = 0;
        for (int y = 0; y < int(area.bottom() * ratio); ++y)
            for (int x = int(area.left() * ratio); x < int(area.right() * ratio); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Adds 1 for a nearly pure blue pixel. The limits leave out blended glyph edges:
                // (0, 0, 255) counts, (128, 128, 255) does not.
                count += c.blue() > 200 && c.red() < 60 && c.green() < 60;
            }
        return count;
    };
    const QRect link = m_label->LinkRect();
    EXPECT_GT(blueIn(link), 0);
    EXPECT_EQ(blueIn(QRect(0, 0, link.left(), link.height())), 0);
    // Starts a little past the link, so that the edge of its last letter cannot count as suffix.
    EXPECT_EQ(blueIn(QRect(link.right() + 2, 0, 100, link.height())), 0);
}

TEST_F(LinkLabelTest, OnlyAClickOnTheLinkOpensTheTarget)
{
    // The opener reports failure on purpose, to show that this widget stays silent where
    // CLinkStatic shows a message box.
    OpenedAddresses opened(false);
    QTest::mouseClick(m_label, Qt::LeftButton, {}, OnPrefix());
    QTest::mouseClick(m_label, Qt::LeftButton, {}, OnSuffix());
    EXPECT_TRUE(opened.Addresses().empty());

    // A failure is silent: the click returns without a message box.
    QTest::mouseClick(m_label, Qt::LeftButton, {}, OnLink());
    ASSERT_EQ(opened.Addresses().size(), 1u);
    EXPECT_EQ(opened.Addresses()[0], QStringLiteral("http://www.kestrum.example"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // With an empty target even a click on the link part opens nothing. OnLink follows the new
    // texts, so the click still hits "b".
    m_label->SetTexts(QStringLiteral("a "), QStringLiteral("b"), QString(), QString());
    QTest::mouseClick(m_label, Qt::LeftButton, {}, OnLink());
    EXPECT_EQ(opened.Addresses().size(), 1u);
}

TEST_F(LinkLabelTest, HandOnlyOverTheLink)
{
    QTest::mouseMove(m_label, OnLink());
    EXPECT_EQ(m_label->cursor().shape(), Qt::BitmapCursor);
    // The hot spot tells the link hand from any other bitmap cursor.
    EXPECT_EQ(m_label->cursor().hotSpot(), QPoint(5, 0));
    QTest::mouseMove(m_label, OnPrefix());
    EXPECT_NE(m_label->cursor().shape(), Qt::BitmapCursor);
    // Goes back to the link first, so that the step onto the suffix also has to take the hand
    // away.
    QTest::mouseMove(m_label, OnLink());
    QTest::mouseMove(m_label, OnSuffix());
    EXPECT_NE(m_label->cursor().shape(), Qt::BitmapCursor);
}

TEST(LinkLabelIds, TextsFromTheStringTable)
{
    // An id of 0 stands for no text: the label shows just the prefix and the link, with no suffix.
    CLinkLabel label(ids::IDS_NOTICE_TEXT, ids::IDS_AUTHORS_NAME, 0, ids::IDS_SITE_ADDRESS);
    EXPECT_EQ(label.text(), QString::fromStdString(LoadString(ids::IDS_NOTICE_TEXT) +
                                                   LoadString(ids::IDS_AUTHORS_NAME)));
    EXPECT_EQ(label.Target(), QString::fromStdString(LoadString(ids::IDS_SITE_ADDRESS)));
    // Without this the comparison above would also pass if both sides were empty.
    EXPECT_FALSE(label.Target().isEmpty());
}

}
