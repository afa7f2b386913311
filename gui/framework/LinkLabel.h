// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Link labels: a label whose text is a link, a label with a link amid plain text, the hand cursor.
#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class QCursor;

// Hands an address to the desktop's handler; false when it could not be handed over.
using LinkOpener = std::function<bool(const QString& address)>;
// Replaces how the link labels open addresses (tests capture them instead of starting a
// browser); an empty function restores QDesktopServices::openUrl.
void SetLinkOpener(LinkOpener opener);
bool OpenLinkAddress(const QString& address);

// The pointer over a link: a 32 x 32 monochrome hand, hot spot at the tip of the raised index
// finger (column 5, row 0). Made on first use; needs the application object.
const QCursor& LinkHandCursor();

// A label whose whole text is a link: blue, underlined while the pointer rests on it, opening
// the target (or its own text when the target is empty) on a click, or on Enter or Space while
// it has the keyboard focus. The link covers only the
// rectangle the text occupies; presses beside it go to the parent (a dialog drags by them).
class CLinkStatic : public QLabel {
    Q_OBJECT

public:
    explicit CLinkStatic(const QString& target = QString(), QWidget* parent = nullptr);

    void SetTarget(const QString& target) { m_target = target; }
    // The text a click opens: the target, or the label's text when the target is empty.
    QString TextToOpen() const;
    // The address opened for a text: "mailto:" before an e-mail address (an "@" after the first
    // character and no scheme of its own), "http://" before a host name beginning with "www.",
    // anything else as it is.
    static QString AddressForText(const QString& text);

    // The rectangle the text occupies in the current font: from the top of the contents, as
    // wide and high as the text, placed by the horizontal alignment.
    QRect HotArea() const;
    // True while the underlined font is in use.
    bool IsHot() const { return m_hot; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnHoverTick();
    void Open();

    QString m_target;
    // Restarted by every pointer movement over the link; its tick switches the underline.
    QTimer m_hoverTimer;
    bool m_pointerOverLink = false;
    bool m_pressedOnLink = false;
    bool m_hot = false;
};

// A label of a plain prefix, a blue underlined link part and a plain suffix; a click on the link
// part opens the target address.
class CLinkLabel : public QLabel {
    Q_OBJECT

public:
    // String table ids; 0 gives an empty text.
    CLinkLabel(std::uint32_t prefixId, std::uint32_t linkId, std::uint32_t suffixId,
               std::uint32_t targetId, QWidget* parent = nullptr);

    // Redraws at once.
    void SetTexts(const QString& prefix, const QString& link, const QString& suffix,
                  const QString& target);
    QString Target() const { return m_target; }
    // "http://" before a target beginning with "www." in any letter case; any other target as
    // it is.
    static QString AddressForTarget(const QString& target);

    // Where the link part is drawn, in widget coordinates.
    QRect LinkRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenTarget();
    QString Prefix() const { return m_whole.left(m_linkStart); }
    QString LinkPart() const { return m_whole.mid(m_linkStart, m_linkEnd - m_linkStart); }
    QString Suffix() const { return m_whole.mid(m_linkEnd); }
    QFont LinkFont() const;

    QString m_whole;
    int m_linkStart = 0;  // prefix length, in UTF-16 code units
    int m_linkEnd = 0;    // link start + link part length
    QString m_target;
    bool m_pressedOnLink = false;
};
