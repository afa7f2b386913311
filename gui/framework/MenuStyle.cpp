// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The menu proxy style's sizes and drawing, and the mnemonic filter that runs an item at once.
#include "MenuStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <qdrawutil.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/MenuText.h"

namespace {

constexpr int kSeparatorHeight = 6;
constexpr int kPictureSize = 16;

// The square at the left of a menu item that holds its picture or check picture.
QRect PictureColumn(const QRect& item)
{
    const int side = std::min(item.height(), kPictureSize + 6);
    return QRect(item.left() + 2, item.top() + (item.height() - side) / 2, side, side);
}

// A pixmap in one colour, keeping the shape (alpha) of the original.
QPixmap Silhouette(const QPixmap& source, const QColor& colour)
{
    QPixmap out(source.size());
    out.setDevicePixelRatio(source.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, source);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), colour);
    return out;
}

void DrawCheckPicture(QPainter* painter, const QRect& column, const QPalette& palette, bool enabled)
{
    // A check mark on a checkered ground inside a sunken frame, placed as a picture would be
    // and 2 pixels higher. The ground is the button face dotted with the light edge colour and
    // the mark is drawn in the menu's text colour, so it stands out in light and dark palettes
    // alike (the common style's own mark takes the highlighted-text colour for a checked item,
    // white on the white ground of a light palette).
    QRect r(0, 0, kPictureSize, kPictureSize);
    r.moveCenter(column.center());
    r.translate(0, -2);
    r.moveTop(std::max(r.top(), column.top()));
    painter->save();
    painter->fillRect(r, palette.color(QPalette::Button));
    painter->fillRect(r, QBrush(palette.color(QPalette::Light), Qt::Dense4Pattern));
    qDrawShadePanel(painter, r, palette, true, 1);
    const QColor mark = enabled ? palette.color(QPalette::Active, QPalette::Text)
                                : palette.color(QPalette::Disabled, QPalette::Text);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(mark, 1));
    // The usual 7 x 7 tick: down-right 3 rows, then up-right 4, drawn 3 pixels thick.
    const QPoint origin(r.left() + (r.width() - 7) / 2, r.top() + (r.height() - 7) / 2);
    for (int i = 0; i < 3; ++i) {
        painter->drawLine(origin + QPoint(0, 2 + i), origin + QPoint(2, 4 + i));
        painter->drawLine(origin + QPoint(3, 3 + i), origin + QPoint(6, 0 + i));
    }
    painter->restore();
}

}  // namespace

QSize CMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const
{
    if (type == CT_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                return QSize(10, kSeparatorHeight);
            QStyleOptionMenuItem cut(*item);
            cut.text = QString::fromStdString(CutMenuItemText(item->text.toStdString()));
            QSize s = QProxyStyle::sizeFromContents(type, &cut, size, widget);
            s.setHeight(std::max(s.height(), kPictureSize + 5));
            return s + QSize(8, 0);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void CMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element == CE_MenuBarItem) {
        const bool hover = (option->state & State_Selected) && !(option->state & State_Sunken);
        if (hover) {
            // Only the mouse rests on it: a raised frame instead of the highlight.
            auto copy = *qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            copy.state &= ~State_Selected;
            QProxyStyle::drawControl(element, &copy, painter, widget);
            qDrawShadePanel(painter, option->rect, option->palette, false, 1);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // A drop-down list draws its items as menu items but has no picture column: its current
    // item is marked by the selection, and a check picture would cover the start of its text.
    if (element != CE_MenuItem || !item || qobject_cast<const QComboBox*>(widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QPalette& pal = item->palette;
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const QRect r = item->rect;
        const int y = r.top() + 2;
        painter->save();
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawLine(r.left() + 2, y, r.right() - 2, y);
        painter->setPen(pal.color(QPalette::Light));
        painter->drawLine(r.left() + 2, y + 1, r.right() - 2, y + 1);
        painter->restore();
        return;
    }

    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    const bool hasPicture = !item->icon.isNull();

    // The base draws the highlight, the text with its right-aligned shortcut and the submenu
    // arrow; the picture column is drawn here.
    QStyleOptionMenuItem text(*item);
    text.text = QString::fromStdString(CutMenuItemText(item->text.toStdString()));
    text.icon = QIcon();
    text.checkType = QStyleOptionMenuItem::NotCheckable;
    text.checked = false;
    if (!enabled && !selected) {
        // Embossed: the text in the light edge colour one pixel lower right, then in grey.
        QStyleOptionMenuItem light(text);
        light.rect.translate(1, 1);
        light.palette.setColor(QPalette::Disabled, QPalette::Text, pal.color(QPalette::Light));
        light.palette.setColor(QPalette::Disabled, QPalette::WindowText,
                               pal.color(QPalette::Light));
        light.palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                               pal.color(QPalette::Light));
        QProxyStyle::drawControl(element, &light, painter, widget);
    }
    QProxyStyle::drawControl(element, &text, painter, widget);

    const QRect column = PictureColumn(item->rect);
    if (hasPicture) {
        QRect r(0, 0, kPictureSize, kPictureSize);
        r.moveCenter(column.center());
        const QPixmap pm = item->icon.pixmap(QSize(kPictureSize, kPictureSize), QIcon::Normal);
        if (enabled) {
            painter->drawPixmap(r.topLeft(), pm);
        } else {
            painter->drawPixmap(r.topLeft() + QPoint(1, 1),
                                Silhouette(pm, pal.color(QPalette::Light)));
            painter->drawPixmap(r.topLeft(), Silhouette(pm, pal.color(QPalette::Dark)));
        }
        if (checked)
            qDrawShadePanel(painter, column, pal, true, 1);
        else if (selected && enabled)
            qDrawShadePanel(painter, column, pal, false, 1);
    } else if (checked) {
        DrawCheckPicture(painter, column, pal, enabled);
    }
}

int CMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* data) const
{
    // Disabled items take the highlight too, so that their tooltips tell what they would do.
    if (hint == SH_Menu_AllowActiveAndDisabled)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
}

bool CMenuPainter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = key->text();
    if (typed.size() != 1 || !typed.at(0).isPrint() || typed.at(0).isSpace())
        return false;
    std::vector<std::string> texts;
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions)
        texts.push_back(a->isSeparator() || !a->isVisible() ? std::string()
                                                            : a->text().toStdString());
    const int at = FindMnemonicItem(texts, typed.at(0).unicode());
    if (at < 0)
        return false;
    QAction* action = actions[at];
    if (action->isEnabled()) {
        menu->setActiveAction(action);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &enter);
    }
    return true;
}

void InstallMenuLooks()
{
    static QPointer<CMenuPainter> painter;
    if (painter || !qApp)
        return;
    QApplication::setStyle(new CMenuStyle);
    painter = new CMenuPainter(qApp);
    qApp->installEventFilter(painter);
}
