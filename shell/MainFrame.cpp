// Kestrum - process viewer and task manager.
#include "shell/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "processlist/ProcessView.h"
#include "res/Links.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"
#include "shell/KesDoc.h"
#include "shell/LockKeys.h"
#include "shell/Settings.h"
#include "sysinfo/FileVersionInfo.h"
#include "sysinfo/OsVersion.h"
#include "sysinfo/ProcessEnum.h"
#include "tools/FrameText.h"

namespace {

// Builds the main window around the process view and carries out the commands that concern the
// window itself. The constructor makes the router first, because the toolbar and the menus take
// their actions from it, then the view, the bars and the stored layout. Commands are routed
// through the view, the document, the frame and the application, in that order. While the window
// lives, a timer keeps the toolbar actions and lock-key indicators current; closing it stores the
// bar layout and the sort state.
constexpr int kIdleUpdateMs = 250;  // toolbar states and lock-key indicators

// Indexed by a toolbar button's picture number, so the order matters and the number must be from 0
// to 7.
const char* const kToolbarIcons[] = {
    ":/icons/refresh.svg",   ":/icons/kill.svg",       ":/icons/autoupdate.svg",
    ":/icons/autoresize.svg", ":/icons/appsonly.svg",  ":/icons/findmodule.svg",
    ":/icons/internet.svg",  ":/icons/about.svg",
};

}  // namespace

bool OpenAddress(const QString& address)
{
    // True means that the address was handed to the desktop, not that the page or mail window
    // opened.
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

CMainFrame::CMainFrame(CKesDoc& document, CCommandTarget& application, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_application(application)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/kestrum.svg")));
    m_router = new CCommandRouter(this);
    // m_view is still null here. The route is built when the router asks for it, not now, so it
    // picks up the view created below.
    m_router->SetRoute([this] { return Route(); });

    m_view = new CProcessView(GetProcessEnum(), this);
    setCentralWidget(m_view);
    connect(m_view, &CProcessView::ShowAppsOnlyChanged, this, &CMainFrame::UpdateMainTitle);
    // NoWait keeps a tip from holding up the GUI thread while the package index is still being
    // read.
    m_view->Model().SetTipProvider([](const QString& path) {
        return QString::fromStdString(
            GetVersionTipText(path.toStdString(), PackageIndexWait::NoWait));
    });

    CreateToolBar();
    CreateMenus();
    CreateStatusBar();
    m_router->InstallAccelerators();

    QByteArray state;
    // restoreState can only arrange bars that already exist, so this follows their creation. With
    // nothing stored, the default layout stands.
    if (ReadSettingBytes(QStringLiteral("BarState"), state) && !state.isEmpty())
        restoreState(state);

    UpdateMainTitle();

    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(kIdleUpdateMs);
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        m_router->UpdateActions(m_toolBar->actions());
        UpdateIndicators();
    });
    m_idleTimer->start();
    // Sets the toolbar states at once instead of leaving them stale until the first timer tick.
    m_router->UpdateActions(m_toolBar->actions());

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &CMainFrame::OnApplicationStateChanged);
}

CMainFrame::~CMainFrame()
{
    SaveBarState();
}

std::vector<CCommandTarget*> CMainFrame::Route()
{
    return {m_view, &m_document, this, &m_application};
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = addToolBar(QString::fromStdString(TipOf(LoadString(cmd::ID_VIEW_TOOLBAR))));
    // The saved layout identifies the bar by this name; a changed name would no longer match a
    // stored layout.
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    for (const ToolbarButton& b : MainToolbarButtons()) {
        // Id 0 marks a separator, whose picture number is not used.
        if (b.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* a = m_router->Action(b.id);
        a->setIcon(QIcon(QString::fromLatin1(kToolbarIcons[b.picture])));
        m_toolBar->addAction(a);
    }
}

void CMainFrame::CreateMenus()
{
    const Menu* menu = FindMenu(128);
    for (const MenuItem& popup : menu->popups) {
        QMenu* m = m_router->BuildMenu(popup.items, this);
        m->setTitle(QString::fromUtf8(popup.text));
        menuBar()->addMenu(m);
    }
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    auto indicator = [bar](const char* text) {
        auto* label = new QLabel(QString::fromLatin1(text), bar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // Each label gets the width of the longest text, "SCRL", plus 8 pixels, so the status bar
        // does not shift when UpdateIndicators empties or fills one.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        bar->addPermanentWidget(label);
        return label;
    };
    m_caps = indicator("CAP");
    m_num = indicator("NUM");
    m_scroll = indicator("SCRL");
    bar->showMessage(QStringLiteral("Ready"));
    UpdateIndicators();
}

void CMainFrame::UpdateIndicators()
{
    const LockKeyState keys = QueryLockKeys();
    // An indicator shows its text only while its lock is on.
    m_caps->setText(keys.caps ? QStringLiteral("CAP") : QString());
    m_num->setText(keys.num ? QStringLiteral("NUM") : QString());
    m_scroll->setText(keys.scroll ? QStringLiteral("SCRL") : QString());
}

// Reads showAppsOnly afresh, so it must run after the setting has changed; the view's
// ShowAppsOnlyChanged signal leads here.
void CMainFrame::UpdateMainTitle()
{
    setWindowTitle(QString::fromStdString(MainTitle(LoadString(128),
                                                    GetSettings().showAppsOnly != 0,
                                                    LoadString(cmd::ID_SHOW_APPS_ONLY))));
}

void CMainFrame::SaveBarState()
{
    // Only the first call writes. A normal close saves from closeEvent, and the destructor's later
    // call does nothing; a frame destroyed without being closed is saved by the destructor.
    if (m_barStateSaved)
        return;
    m_barStateSaved = true;
    WriteSettingBytes(QStringLiteral("BarState"), saveState());
}

void CMainFrame::OnApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        return;
    // The first activation belongs to start-up, when InitialUpdate has just filled the list, so a
    // refresh would repeat that work. Each later return to the program refreshes.
    if (m_firstActivation) {
        m_firstActivation = false;
        return;
    }
    if (m_view)
        m_view->RunCommand(cmd::ID_REFRESH);
}

bool CMainFrame::event(QEvent* event)
{
    // Handled here instead of in QMainWindow so that an empty tip, sent when the pointer leaves an
    // item, brings back "Ready" rather than a blank bar.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? QStringLiteral("Ready") : tip);
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveBarState();
    if (m_view)
        m_view->SaveSortState();
    QMainWindow::closeEvent(event);
}

// True claims the id for the frame even when the command is disabled, as ID_CUSTOMIZE_KEYBOARD is.
bool CMainFrame::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    switch (id) {
    case cmd::ID_GRID_LINES:
        ui.SetCheck(GetSettings().gridLines != 0);
        return true;
    case cmd::ID_CUSTOMIZE_KEYBOARD:
        ui.Enable(false);
        return true;
    case cmd::ID_VIEW_TOOLBAR:
        // isVisible is also false while the frame itself is hidden, so this mark and the status
        // bar's reflect the bars only once the window is shown.
        ui.SetCheck(m_toolBar->isVisible());
        return true;
    case cmd::ID_VIEW_STATUS_BAR:
        ui.SetCheck(statusBar()->isVisible());
        return true;
    case cmd::ID_SEND_EMAIL:
    case cmd::ID_SUPPORT:
    case cmd::ID_FORUM:
        return true;
    default:
        return false;
    }
}

void CMainFrame::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_GRID_LINES: {
        CSettings& s = GetSettings();
        // Any non-zero value counts as on: a stored 5 becomes 0, and the next switch makes it 1.
        // Only the value in memory changes here; CMainApp writes it out at exit.
        s.gridLines = s.gridLines ? 0 : 1;
        m_view->SetGridLines(s.gridLines != 0);
        break;
    }
    case cmd::ID_VIEW_TOOLBAR:
        m_toolBar->setVisible(!m_toolBar->isVisible());
        break;
    case cmd::ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(!statusBar()->isVisible());
        break;
    case cmd::ID_SEND_EMAIL:
        // m_fileVersion is empty until SetOwnFileVersion is called, and stays empty if the
        // program's version information could not be read.
        OpenAddress(QString::fromStdString(BuildMailUrl(
            KES_MAIL_ADDRESS, m_fileVersion.toStdString(),
            GetOsNameWithBitness())));
        break;
    case cmd::ID_SUPPORT:
        OpenAddress(QStringLiteral(KES_SUPPORT_URL));
        break;
    case cmd::ID_FORUM:
        OpenAddress(QStringLiteral(KES_FORUM_URL));
        break;
    default:
        break;
    }
}
