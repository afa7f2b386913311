// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Menu tooltips: the balloon window, the highlight timer, placing the balloon beside the item.
#include "MenuTip.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QVBoxLayout>

#include "CommandRouter.h"
#include "res/StringTable.h"
#include "shell/MenuText.h"

namespace {

// Turns what happens in the application's menus into a delayed balloon beside the highlighted
// command. An event filter and the hovered signal both feed OnMenuSelect, which remembers the menu
// and action and starts a single-shot timer; when it fires, OnTimeout checks that the highlight
// still stands and ShowTip fetches the texts, sizes, places and shows the window. Create must have
// run before a balloon can appear, since ShowTip returns without a window, and InstallMenuHook
// starts the feed. The remembered menu and action are guarded pointers, so they turn null if the
// objects are deleted.
constexpr int kMaxTipWidth = 300;  // pixels

}  // namespace

CMenuTipWindow::CMenuTipWindow()
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MenuTip"));
    // Showing the balloon must not activate it, or the open menu could lose the activation it
    // needs.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Mouse events pass through to what lies beneath, so a balloon under the pointer does not
    // disturb menu tracking.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_body = new QLabel(this);
    m_body->setWordWrap(true);
    m_body->setMaximumWidth(kMaxTipWidth);
    auto* head = new QHBoxLayout;
    head->addWidget(m_icon);
    head->addWidget(m_title, 1);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 4, 6, 6);
    box->addLayout(head);
    box->addWidget(m_body);
}

void CMenuTipWindow::SetTexts(const QString& title, const QString& body)
{
    m_title->setText(title);
    // Hidden widgets take no room in the layout, so without a title the body moves up to the top.
    m_icon->setVisible(!title.isEmpty());
    m_title->setVisible(!title.isEmpty());
    m_body->setText(body);
    adjustSize();
}

QString CMenuTipWindow::Title() const
{
    return m_title->text();
}

QString CMenuTipWindow::Body() const
{
    return m_body->text();
}

CMenuTip::CMenuTip(QObject* parent) : QObject(parent)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &CMenuTip::OnTimeout);
}

CMenuTip::~CMenuTip()
{
    // The window has no parent widget that would delete it.
    delete m_window;
}

void CMenuTip::Create(const QString& defaultBody, const QString& title)
{
    // A second call keeps the window and only replaces the texts.
    if (!m_window)
        m_window = new CMenuTipWindow;
    m_defaultBody = defaultBody;
    m_window->SetTexts(title, defaultBody);
}

bool CMenuTip::InstallMenuHook()
{
    if (m_hookInstalled || !qApp)
        return false;
    // A filter on the application object sees the events of all its GUI-thread objects, so menus
    // created later need no registration.
    qApp->installEventFilter(this);
    m_hookInstalled = true;
    return true;
}

bool CMenuTip::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // A menu is shown many times; the unique connection keeps one hover from being reported
        // once per showing.
        connect(menu, &QMenu::hovered, this, &CMenuTip::OnHovered, Qt::UniqueConnection);
        break;
    case QEvent::Paint:
        // A highlight change repaints the menu; QMenu announces only enabled items.
        if (menu->activeAction() != menu->property("kesTipAction").value<QObject*>()) {
            // The last highlight seen is kept on the menu itself, so a repaint without a highlight
            // change does nothing and nested menus do not overwrite each other's value.
            menu->setProperty("kesTipAction", QVariant::fromValue<QObject*>(menu->activeAction()));
            OnMenuSelect(menu, menu->activeAction());
        }
        break;
    case QEvent::Hide:
        // Closing another menu, such as a submenu, leaves the tracked one's tip alone.
        if (menu == m_menu)
            OnMenuSelect(nullptr, nullptr);
        break;
    case QEvent::Leave:
        // Leaving the menu clears its highlight once the menu has handled the event.
        QTimer::singleShot(0, this, [this, m = QPointer<QMenu>(menu)] {
            // The menu may be deleted before this deferred call runs, hence the guarded pointer.
            // The highlight is tested again because it can remain after the pointer has left.
            if (m && m == m_menu && !m->activeAction())
                OnMenuSelect(nullptr, nullptr);
        });
        break;
    default: break;
    }
    // The filter only observes: menus still receive their events.
    return false;
}

void CMenuTip::OnHovered(QAction* action)
{
    // sender() is set only while a signal is being delivered, so this must be reached through the
    // hovered connection.
    OnMenuSelect(qobject_cast<QMenu*>(sender()), action);
}

bool CMenuTip::IsExcludedCommand(std::uint32_t id) const
{
    return IsExcludedMenuTipCommand(id);
}

void CMenuTip::OnMenuSelect(QMenu* menu, QAction* action)
{
    const std::uint32_t id = action ? CommandOf(action) : 0;
    if (!menu || !action || id == 0 || action->isSeparator() || action->menu() ||
        IsExcludedCommand(id)) {
        // The pending timer is stopped as well as the balloon hidden, so an earlier command's tip
        // cannot pop up afterwards.
        m_delay.stop();
        m_menu = nullptr;
        m_action = nullptr;
        HideTip();
        return;
    }
    // Tested after the clearing branch, so leaving a command still hides the balloon while tips
    // are disabled.
    if (IsDisabled())
        return;
    // An enabled item arrives both by hover and by repaint. Restarting on the second would delay
    // the tip, and hiding would make a visible one flicker.
    if (menu == m_menu && action == m_action)
        return;  // the same highlight, announced twice
    HideTip();
    m_menu = menu;
    m_action = action;
    // Starting a running timer restarts it: with A highlighted at 0 ms and B at 300 ms, A's tip is
    // dropped and B's is due at 800 ms.
    m_delay.start();
}

void CMenuTip::OnTimeout()
{
    if (m_menu && m_action && m_menu->isVisible() && m_menu->activeAction() == m_action)
        ShowTip(m_menu, m_action);
    else
        HideTip();
}

void CMenuTip::ShowTip(QMenu* menu, QAction* action)
{
    if (!m_window || !menu || !action)
        return;
    QString body, title;
    GetTexts(CommandOf(action), body, title);
    m_window->SetTexts(QString::fromStdString(CutMenuTipTitle(title.toStdString())),
                       body.isEmpty() ? m_defaultBody : body);
    // Placed after SetTexts, because the position depends on the new size, and before show, so the
    // balloon does not flash at its previous spot.
    Reposition(menu, action);
    m_window->show();
    m_window->raise();
}

void CMenuTip::HideTip()
{
    if (m_window)
        m_window->hide();
}

bool CMenuTip::IsShown() const
{
    return m_window && m_window->isVisible();
}

void CMenuTip::Reposition(QMenu* menu, QAction* action)
{
    if (!m_window || !menu || !action)
        return;
    const QRect local = menu->actionGeometry(action);
    // actionGeometry is relative to the menu, while the balloon is a top-level window and needs
    // global coordinates.
    const QRect item(menu->mapToGlobal(local.topLeft()), local.size());
    const QRect screen = menu->screen() ? menu->screen()->geometry() : QRect(0, 0, 1024, 768);
    const QSize tip = m_window->sizeHint();
    // QRect's right and bottom are the last pixel inside, so one is added to get exclusive edges:
    // an item at left 100 with width 200 has right() 299 and passes 300.
    const TipPoint p = PlaceMenuTip(
        {item.left(), item.top(), item.right() + 1, item.bottom() + 1}, tip.width(), tip.height(),
        {screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1});
    m_window->move(p.x, p.y);
}

void CStringMenuTip::GetTexts(std::uint32_t id, QString& body, QString& title) const
{
    // An empty body here makes ShowTip fall back to the default body; an empty title hides the
    // title row.
    const MenuTipTexts texts = SplitMenuTipString(LoadString(id));
    body = QString::fromStdString(texts.body);
    title = QString::fromStdString(texts.title);
}
