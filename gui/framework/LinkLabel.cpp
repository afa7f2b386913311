// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Link labels: the hover underline, the hot area of the text, the hand cursor's bitmap, opening.
#include "LinkLabel.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

#include <array>

#include "res/StringTable.h"

namespace {

// Pure blue, RGB 0, 0, 255.
const QColor kLinkColor(0, 0, 255);

// Interval of the hover check, ms.
constexpr int kHoverCheckMs = 100;

LinkOpener& Opener()
{
    static LinkOpener opener;
    return opener;
}

bool StartsWithWww(const QString& text)
{
    return text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
}

// X black, o white, . transparent; rows 22 to 31 and columns 17 to 31 are transparent.
constexpr std::array<const char*, 22> kHandPicture = {
    ".....XX..........", "....XooX.........", "....XooX.........", "....XooX.........",
    "....XooX.........", "....XooXXX.......", "....XooXooXXX....", "....XooXooXooXX..",
    "....XooXooXooXoX.", "XXX.XooXooXooXooX", "XooXXooooooooXooX", "XoooXoooooooooooX",
    ".XooXoooooooooooX", "..XoXoooooooooooX", "..XoooooooooooooX", "...XooooooooooooX",
    "...XoooooooooooX.", "....XooooooooooX.", "....XooooooooooX.", ".....XooooooooX..",
    ".....XooooooooX..", ".....XXXXXXXXXX..",
};

QCursor MakeHandCursor()
{
    constexpr int kSize = 32;
    constexpr int kRowBytes = kSize / 8;
    // A set bitmap bit with a set mask bit is black, a clear bitmap bit with a set mask bit is
    // white, a clear mask bit is transparent (QCursor's rule). Least significant bit first.
    std::array<uchar, kRowBytes * kSize> bits{};
    std::array<uchar, kRowBytes * kSize> mask{};
    for (std::size_t y = 0; y < kHandPicture.size(); ++y) {
        for (int x = 0; kHandPicture[y][x] != '\0'; ++x) {
            const char c = kHandPicture[y][x];
            const std::size_t byte = y * kRowBytes + x / 8;
            const uchar bit = static_cast<uchar>(1u << (x % 8));
            if (c == 'X' || c == 'o')
                mask[byte] |= bit;
            if (c == 'X')
                bits[byte] |= bit;
        }
    }
    const QBitmap bitmap =
        QBitmap::fromData(QSize(kSize, kSize), bits.data(), QImage::Format_MonoLSB);
    const QBitmap maskBitmap =
        QBitmap::fromData(QSize(kSize, kSize), mask.data(), QImage::Format_MonoLSB);
    return QCursor(bitmap, maskBitmap, 5, 0);
}

}

void SetLinkOpener(LinkOpener opener)
{
    Opener() = std::move(opener);
}

bool OpenLinkAddress(const QString& address)
{
    if (Opener())
        return Opener()(address);
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

const QCursor& LinkHandCursor()
{
    static const QCursor cursor = MakeHandCursor();
    return cursor;
}

CLinkStatic::CLinkStatic(const QString& target, QWidget* parent) : QLabel(parent), m_target(target)
{
    setTextFormat(Qt::PlainText);
    // Drawn from the top like a dialog's static text, so the hot area sits where the text is.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMouseTracking(true);
    // Reached with Tab like a button, and opened with Enter or Space.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QString::fromStdString(LoadString(ids::IDS_A11Y_LINK_DESC)));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, kLinkColor);
    setPalette(colours);
    m_hoverTimer.setInterval(kHoverCheckMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CLinkStatic::OnHoverTick);
}

QString CLinkStatic::TextToOpen() const
{
    return m_target.isEmpty() ? text() : m_target;
}

QString CLinkStatic::AddressForText(const QString& text)
{
    // "mailto:a@b" and "http://user@host/" carry their scheme already.
    if (text.indexOf(QLatin1Char('@')) > 0 && !text.contains(QLatin1Char(':')))
        return QStringLiteral("mailto:") + text;
    // The Windows shell opens such a text as a web address; a desktop's URL handler needs the
    // scheme spelled out.
    if (StartsWithWww(text))
        return QStringLiteral("http://") + text;
    return text;
}

QRect CLinkStatic::HotArea() const
{
    const int m = margin();
    const QRect contents = contentsRect().adjusted(m, m, -m, -m);
    const QSize textSize = fontMetrics().size(0, text());
    return QStyle::alignedRect(layoutDirection(), alignment(), textSize, contents);
}

void CLinkStatic::mouseMoveEvent(QMouseEvent* event)
{
    m_pointerOverLink = HotArea().contains(event->position().toPoint());
    if (m_pointerOverLink) {
        setCursor(LinkHandCursor());
        m_hoverTimer.start();
    } else {
        unsetCursor();
    }
    event->ignore();
}

void CLinkStatic::leaveEvent(QEvent* event)
{
    m_pointerOverLink = false;
    m_pressedOnLink = false;
    QLabel::leaveEvent(event);
}

void CLinkStatic::OnHoverTick()
{
    if (m_pointerOverLink && !m_hot) {
        QFont underlined = parentWidget() ? parentWidget()->font() : QApplication::font();
        underlined.setUnderline(true);
        underlined.setWeight(QFont::Normal);
        setFont(underlined);
        m_hot = true;
    } else if (!m_pointerOverLink && m_hot) {
        // An unset font follows the parent's again.
        setFont(QFont());
        m_hot = false;
    }
    // Idle until the pointer comes back over the link.
    if (!m_pointerOverLink && !m_hot)
        m_hoverTimer.stop();
}

void CLinkStatic::mousePressEvent(QMouseEvent* event)
{
    m_pressedOnLink =
        event->button() == Qt::LeftButton && HotArea().contains(event->position().toPoint());
    if (m_pressedOnLink)
        event->accept();
    else
        event->ignore();
}

void CLinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressedOnLink && event->button() == Qt::LeftButton &&
                       HotArea().contains(event->position().toPoint());
    m_pressedOnLink = false;
    if (!click) {
        event->ignore();
        return;
    }
    event->accept();
    Open();
}

namespace {

// Enter, Return or Space without a modifier: what opens a focused link.
bool IsOpenKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier && (event.key() == Qt::Key_Return ||
                                      event.key() == Qt::Key_Enter || event.key() == Qt::Key_Space);
}

// The focus frame around the link's text, as the style draws it for a focused button.
void DrawLinkFocus(QWidget& widget, const QRect& around)
{
    if (!widget.hasFocus())
        return;
    QPainter painter(&widget);
    QStyleOptionFocusRect option;
    option.initFrom(&widget);
    option.rect = around.adjusted(-1, 0, 1, 0) & widget.rect();
    option.backgroundColor = widget.palette().color(QPalette::Window);
    widget.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &widget);
}

}  // namespace

void CLinkStatic::keyPressEvent(QKeyEvent* event)
{
    if (!IsOpenKey(*event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    Open();
}

void CLinkStatic::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    DrawLinkFocus(*this, HotArea());
}

void CLinkStatic::Open()
{
    const QString text = TextToOpen();
    if (text.isEmpty())
        return;
    // Until the next pointer movement, which brings the hand back.
    setCursor(Qt::BusyCursor);
    if (OpenLinkAddress(AddressForText(text)))
        return;
    // The desktop's URL handler gives no error code to describe the failure.
    QMessageBox::warning(
        this, QString::fromStdString(LoadString(ids::IDS_APP_TITLE)),
        tr("Cannot open [%1]\n%2").arg(text, tr("The desktop found no program to open it.")));
}

CLinkLabel::CLinkLabel(std::uint32_t prefixId, std::uint32_t linkId, std::uint32_t suffixId,
                       std::uint32_t targetId, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QString::fromStdString(LoadString(ids::IDS_A11Y_LINK_DESC)));
    const auto text = [](std::uint32_t id) {
        return id == 0 ? QString() : QString::fromStdString(LoadString(id));
    };
    SetTexts(text(prefixId), text(linkId), text(suffixId), text(targetId));
}

void CLinkLabel::SetTexts(const QString& prefix, const QString& link, const QString& suffix,
                          const QString& target)
{
    m_whole = prefix + link + suffix;
    // Drawn by hand: screen readers get the whole text by name.
    setAccessibleName(m_whole);
    m_linkStart = static_cast<int>(prefix.size());
    m_linkEnd = m_linkStart + static_cast<int>(link.size());
    m_target = target;
    // The whole line is the label's text for its size hint and for accessibility.
    setText(m_whole);
    repaint();
}

QString CLinkLabel::AddressForTarget(const QString& target)
{
    if (StartsWithWww(target))
        return QStringLiteral("http://") + target;
    return target;
}

QFont CLinkLabel::LinkFont() const
{
    QFont underlined = font();
    underlined.setUnderline(true);
    return underlined;
}

QRect CLinkLabel::LinkRect() const
{
    const QPoint origin = contentsRect().topLeft();
    const int left = fontMetrics().horizontalAdvance(Prefix());
    const int width = QFontMetrics(LinkFont()).horizontalAdvance(LinkPart());
    return QRect(origin.x() + left, origin.y(), width, fontMetrics().height());
}

void CLinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect contents = contentsRect();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    const QColor plainColor = palette().color(QPalette::WindowText);

    painter.setFont(font());
    painter.setPen(plainColor);
    painter.drawText(contents, flags, Prefix());

    const QRect link = LinkRect();
    painter.setFont(LinkFont());
    painter.setPen(kLinkColor);
    painter.drawText(
        QRect(link.left(), contents.top(), contents.right() - link.left() + 1, contents.height()),
        flags, LinkPart());

    painter.setFont(font());
    painter.setPen(plainColor);
    const int suffixLeft = link.left() + link.width();
    painter.drawText(
        QRect(suffixLeft, contents.top(), contents.right() - suffixLeft + 1, contents.height()),
        flags, Suffix());
    painter.end();
    DrawLinkFocus(*this, LinkRect());
}

void CLinkLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (LinkRect().contains(event->position().toPoint()))
        setCursor(LinkHandCursor());
    else
        unsetCursor();
    event->ignore();
}

void CLinkLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressedOnLink =
        event->button() == Qt::LeftButton && LinkRect().contains(event->position().toPoint());
    if (m_pressedOnLink)
        event->accept();
    else
        event->ignore();
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressedOnLink && event->button() == Qt::LeftButton &&
                       LinkRect().contains(event->position().toPoint());
    m_pressedOnLink = false;
    if (!click) {
        event->ignore();
        return;
    }
    event->accept();
    OpenTarget();
}

void CLinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (!IsOpenKey(*event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    OpenTarget();
}

void CLinkLabel::OpenTarget()
{
    // Failures to open are not reported for this label.
    if (!m_target.isEmpty())
        OpenLinkAddress(AddressForTarget(m_target));
}
