// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The menus' looks beyond QMenu's own (check pictures, frames, embossed texts), and mnemonics.
#pragma once

#include <QObject>
#include <QProxyStyle>

// The looks of every menu that QMenu does not give by itself: a check picture for checked items
// without a picture, a sunken frame around the picture of a checked item and a raised one under
// the highlight, embossed disabled texts and pictures, 6-pixel separators, texts over 99
// characters cut to 99 and "...", and a raised frame around the menu-bar item under the mouse
// while no menu is open.
class CMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override;
};

// Typing a mnemonic in a menu executes the lowest item that has it at once, also when several
// items share it.
class CMenuPainter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Gives the application the menu style and the mnemonic handling; once per process.
void InstallMenuLooks();
