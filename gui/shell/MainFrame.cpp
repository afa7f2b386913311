// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main window: menus, toolbar, lock-key indicators, the bars' layout, minimizing to the tray.
#include "MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "CreateProcessDialog.h"
#include "CustomToolBar.h"
#include "FilesBar.h"
#include "KesDoc.h"
#include "LockKeys.h"
#include "MenuStyle.h"
#include "MenuTip.h"
#include "ModulesBar.h"
#include "ProcessFilterEdit.h"
#include "ProcessView.h"
#include "Settings.h"
#include "SystemMenu.h"
#include "ThemedIcon.h"
#include "ThreadsBar.h"
#include "TrayIcon.h"
#include "ViewersDialog.h"
#include "res/Links.h"
#include "Translations.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"
#include "processlist/SystemLoadText.h"
#include "shell/FrameText.h"
#include "sysinfo/FileEnum.h"
#include "sysinfo/FileVersionInfo.h"
#include "sysinfo/ModuleEnum.h"
#include "sysinfo/OsVersion.h"
#include "sysinfo/ProcessEnum.h"
#include "sysinfo/ThreadEnum.h"

namespace {

// Builds the main window and joins its parts: the process list with its filter field, the toolbar,
// the menus, the status panes, the docked bars and the tray icon. Commands travel through the
// router, which asks Route for the targets in order; the frame is one of them and answers through
// QueryCommand and RunCommand. The process view drives the rest by signals: a settled selection
// fills the visible bars, and a refill renews the system load pane. The constructor's order
// matters, because later steps use widgets that earlier ones create. Closing stores the layout
// once and then emits Closed, on which the application exits.
constexpr int kIdleUpdateMs = 250;  // toolbar states and lock-key indicators

// Indexed by the picture number of a MainToolbarButtons entry, so the order is part of the data:
// picture 0 is refresh, picture 7 is about. A picture inserted in the middle shifts the icon of
// every later one.
const char* const kToolbarIcons[] = {
    ":/icons/refresh.svg",    ":/icons/kill.svg",     ":/icons/autoupdate.svg",
    ":/icons/autoresize.svg", ":/icons/appsonly.svg", ":/icons/findmodule.svg",
    ":/icons/internet.svg",   ":/icons/about.svg",
};

}  // namespace

// True means only that the desktop took the address, not that a page or mail window opened.
// TolerantMode lets QUrl correct small mistakes in the text, such as a bare space, instead of
// rejecting it.
bool OpenAddress(const QString& address)
{
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

CMainFrame::CMainFrame(CKesDoc& document, CCommandTarget& application, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_application(application)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(LoadPictureIcon(QStringLiteral(":/icons/kestrum.svg")));
    m_router = new CCommandRouter(this);
    // The route is handed over as a function rather than a list, because its first entry depends
    // on where the keyboard focus is at the moment of asking.
    m_router->SetRoute([this] { return Route(); });

    m_view = new CProcessView(GetProcessEnum(), GetModuleEnum(), GetSettings(), this);
    m_view->SetCommandRouter(m_router);
    // The filter field sits above the list.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_filter = new CProcessFilterEdit(*m_view, central);
    layout->addWidget(m_filter);
    layout->addWidget(m_view);
    setCentralWidget(central);
    connect(m_view, &CProcessView::ShowAppsOnlyChanged, this, &CMainFrame::UpdateMainTitle);
    // Asked with NoWait, so that a tip is not held up by the package index; CMainApp has that
    // index read in the background once the list has painted.
    m_view->Model().SetTipProvider([](const QString& path) {
        return QString::fromStdString(
            GetVersionTipText(path.toStdString(), PackageIndexWait::NoWait));
    });

    InstallMenuLooks();
    m_menuTip = new CStringMenuTip(this);
    m_menuTip->Create(QString::fromStdString(LoadString(ids::IDS_MENU_TIP_DEFAULT_BODY)),
                      QString::fromStdString(LoadString(ids::IDS_MENU_TIP_DEFAULT_TITLE)));
    m_menuTip->InstallMenuHook();

    CreateToolBar();
    CreateMenus();
    CreateStatusBar();
    // Connected only after CreateStatusBar, since UpdateSystemLoad writes into the pane created
    // there.
    connect(m_view, &CProcessView::Refilled, this, &CMainFrame::UpdateSystemLoad);
    CreateBars();
    m_router->InstallAccelerators();

    // restoreState finds toolbars and dock widgets by their object names, so it has to come after
    // CreateToolBar and CreateBars. With nothing stored, the bars stay where CreateBars docked
    // them, at the bottom.
    QByteArray state;
    if (ReadSettingBytes(QStringLiteral("BarState"), state) && !state.isEmpty())
        restoreState(state);

    // The tray tip is the title without the "Applications Only" suffix.
    m_tray = new CFrameTrayIcon(this);
    m_tray->SetTipText(QString::fromStdString(MainTitle(
        LoadString(ids::IDS_MAIN_DOC_TEMPLATE), false, LoadString(cmd::ID_SHOW_APPS_ONLY))));
    m_tray->SetOwner(this);
    m_tray->SetRouter(m_router);
    m_tray->SetIcon(windowIcon());
    m_tray->SetMenu(136, cmd::ID_RESTORE);

    UpdateMainTitle();

    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(kIdleUpdateMs);
    // Polling spares every change of state from having to announce itself: four times a second the
    // toolbar's actions are brought up to date and the lock keys are read again.
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        m_router->UpdateActions(m_toolBar->actions());
        UpdateIndicators();
    });
    m_idleTimer->start();
    // Done once by hand, so that the buttons do not show wrong states until the first tick 250 ms
    // later. The lock-key panes need no such call; CreateStatusBar has already filled them.
    m_router->UpdateActions(m_toolBar->actions());

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &CMainFrame::OnApplicationStateChanged);
    NameForAssistiveTechnology();

    // Modules and Threads in the title bar's system menu, under the View menu's texts without a
    // trailing ellipsis; where the window manager owns that menu (X11) this adds nothing.
    std::vector<SystemMenuItem> barItems;
    for (const cmd::Id id : {cmd::ID_VIEW_MODULES, cmd::ID_VIEW_THREADS}) {
        QString text = m_router->Action(id)->text();
        // Only the single character U+2026 is cut, however often it ends the text; three separate
        // full stops would stay.
        while (text.endsWith(QChar(0x2026)))
            text.chop(1);
        barItems.push_back({id, text});
    }
    // The choice goes straight to the frame's own RunCommand, past the route. That works because
    // both ids have a case there; an id that another target handles would do nothing from this
    // menu.
    AddSystemMenuItems(this, barItems, [this](std::uint32_t id) { RunCommand(id); });
    // Where the system's minimize command reaches the window first (Windows), it goes to the
    // tray without ever being minimized; elsewhere changeEvent sees the minimized state.
    TakeMinimizeCommand(this, [this] {
        // The icon goes up first, and the window hides only when that succeeded. Hidden without an
        // icon, it would leave nothing on the screen to bring it back by.
        if (!m_tray->AddToTray(this, true))
            return false;
        hide();
        return true;
    });
}

// Called late in the constructor because it uses the bars, the toolbar and the status panes. A bar
// and the list inside it get the same name and description, since the keyboard focus rests on the
// list rather than on the bar around it.
void CMainFrame::NameForAssistiveTechnology()
{
    const auto name = [](QWidget* w, std::uint32_t nameId, std::uint32_t descriptionId) {
        w->setAccessibleName(QString::fromStdString(LoadString(nameId)));
        w->setAccessibleDescription(QString::fromStdString(LoadString(descriptionId)));
    };
    name(m_view, ids::IDS_A11Y_PROCESS_LIST, ids::IDS_A11Y_PROCESS_LIST_DESC);
    name(m_filter, ids::IDS_A11Y_FILTER, ids::IDS_A11Y_FILTER_DESC);
    name(m_threadsBar, ids::IDS_THREADS_TITLE, ids::IDS_A11Y_THREADS_DESC);
    name(m_threadsBar->List(), ids::IDS_THREADS_TITLE, ids::IDS_A11Y_THREADS_DESC);
    name(m_modulesBar, ids::IDS_MODULES_TITLE, ids::IDS_A11Y_MODULES_DESC);
    name(m_modulesBar->List(), ids::IDS_MODULES_TITLE, ids::IDS_A11Y_MODULES_DESC);
    if (m_filesBar) {
        name(m_filesBar, ids::IDS_FILES_TITLE, ids::IDS_A11Y_FILES_DESC);
        name(m_filesBar->List(), ids::IDS_FILES_TITLE, ids::IDS_A11Y_FILES_DESC);
    }
    name(m_toolBar, ids::IDS_A11Y_TOOLBAR, ids::IDS_A11Y_TOOLBAR_DESC);
    name(statusBar(), ids::IDS_A11Y_STATUS_BAR, ids::IDS_A11Y_STATUS_BAR_DESC);
    name(m_count, ids::IDS_A11Y_COUNT, ids::IDS_A11Y_COUNT_DESC);
}

// Covers a frame that is destroyed without having been closed; after a close, SaveBarState returns
// at once. CMainApp destroys the frame before it writes the settings, so what is stored here still
// reaches that write.
CMainFrame::~CMainFrame()
{
    SaveBarState();
}

// Builds the list of command targets afresh on each call. With the focus in the threads list it is
// threads bar, view, document, frame, application; with the focus in the filter field it starts at
// the view. At most one bar is on it, so a command meant for the focused list cannot end up at
// another bar.
std::vector<CCommandTarget*> CMainFrame::Route()
{
    std::vector<CCommandTarget*> route;
    // The bar whose list has the keyboard focus goes first: threads bar, then modules bar,
    // then files bar.
    const QWidget* focus = QApplication::focusWidget();
    // isAncestorOf is false for a widget and itself, hence the separate comparison for a bar that
    // holds the focus directly.
    for (CListBar* bar : Bars())
        if (bar && bar->isVisible() && focus && (focus == bar || bar->isAncestorOf(focus))) {
            route.push_back(bar);
            break;
        }
    route.insert(route.end(), {m_view, &m_document, this, &m_application});
    return route;
}

// Leaves the files bar out instead of returning a null entry, because callers such as
// MoveFocusToPane use the entries without a test. The order here is also the order in which the
// bars are docked.
std::vector<CListBar*> CMainFrame::Bars() const
{
    if (!m_filesBar)
        return {m_threadsBar, m_modulesBar};
    return {m_threadsBar, m_modulesBar, m_filesBar};
}

void CMainFrame::CreateBars()
{
    m_threadsBar = new CThreadsBar(GetThreadEnum(), GetSettings(), this);
    m_modulesBar = new CModulesBar(GetModuleEnum(), GetSettings(), this);
    // Without a backend for open files (Windows) there is no files bar at all, rather than one
    // that only ever shows an error.
    if (HasOpenFileBackend())
        m_filesBar = new CFilesBar(GetFileEnum(), GetSettings(), this);
    // The links are functions, so a bar gets the selection as it is when it asks, not as it was
    // when the bars were created.
    ListBarLinks links;
    links.selectedPid = [this] { return m_view->GetSelectedPid(); };
    links.selectedKey = [this] { return m_view->GetSelectedKey(); };
    links.selectedPath = [this] { return m_view->GetSelectedPath(); };
    links.markModule = [this](const QString& name) { return m_view->MarkModule(name); };
    for (CListBar* bar : Bars()) {
        bar->SetLinks(links);
        bar->SetRouter(m_router);
        addDockWidget(Qt::BottomDockWidgetArea, bar);
    }
    // The push: a settled selection fills the visible bars.
    connect(m_view, &CProcessView::ProcessSelected, this, [this](ProcessId pid) {
        // Hidden bars are skipped, which saves reading threads, modules or files that nobody sees;
        // they catch up when they are shown. A pid of kNoProcess is passed on like any other.
        for (CListBar* bar : Bars())
            if (bar->isVisible())
                bar->OnProcessSelected(m_view, 1, pid);
    });
}

// Moves the focus one pane forward or back, wrapping at the ends. The order is worked out anew
// each time, because the user can dock, float or hide the bars between two calls.
void CMainFrame::MoveFocusToPane(bool forward)
{
    // The panes: the filter field, the process list and each visible bar's list, top to
    // bottom and left to right as they are on the screen.
    std::vector<QWidget*> panes{m_filter, m_view};
    for (CListBar* bar : Bars())
        if (bar->List()->isVisible())
            panes.push_back(bar->List());
    std::erase_if(panes, [](const QWidget* w) { return !w->isVisible(); });
    if (panes.empty())
        return;
    // Global coordinates make the panes comparable, since they have different parents and a
    // floating bar is a window of its own. Panes whose tops are level go from left to right.
    std::stable_sort(panes.begin(), panes.end(), [](const QWidget* a, const QWidget* b) {
        const QPoint pa = a->mapToGlobal(QPoint(0, 0)), pb = b->mapToGlobal(QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    const QWidget* focus = QApplication::focusWidget();
    int at = -1;
    for (int i = 0; i < static_cast<int>(panes.size()); ++i)
        if (focus && (focus == panes[i] || panes[i]->isAncestorOf(focus)))
            at = i;
    const int count = static_cast<int>(panes.size());
    // Going back adds count - 1 instead of subtracting 1, because % gives a negative result for a
    // negative operand in C++. With four panes, back from 0 is (0 + 3) % 4 = 3, and forward from 3
    // is (3 + 1) % 4 = 0. When no pane has the focus, forward starts at the first and back at the
    // last.
    const int next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    panes[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void CMainFrame::ToggleBar(QDockWidget* bar)
{
    // A bar shown again refreshes itself (CListBar, on becoming visible).
    bar->setVisible(!bar->isVisible());
}

// The drop-downs and the settings value name are set before LoadToolBar, which ends by restoring
// the saved layout and needs that name to find it.
void CMainFrame::CreateToolBar()
{
    m_toolBar = new CCustomToolBar(QString::fromStdString(TipOf(LoadString(cmd::ID_VIEW_TOOLBAR))),
                                   *m_router, this);
    // saveState and restoreState know the toolbar by this name; renaming it loses the position
    // users have stored.
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->AddDropDown(cmd::ID_AUTO_UPDATE, 144, 0);
    m_toolBar->AddDropDown(cmd::ID_KILL, 145, cmd::ID_KILL);
    m_toolBar->SetContextMenuId(146);
    m_toolBar->SetStateValueName(QStringLiteral("ToolBarButtonsState"));
    addToolBar(m_toolBar);
    std::vector<CCustomToolBar::ToolButtonDef> buttons;
    // A separator has id 0 and no picture, so its picture number is not used as an index and the
    // icon path stays empty.
    for (const ToolbarButton& b : MainToolbarButtons())
        buttons.push_back(
            {b.id, b.id == 0 ? QString() : QString::fromLatin1(kToolbarIcons[b.picture])});
    m_toolBar->LoadToolBar(buttons);
}

void CMainFrame::CreateMenus()
{
    const Menu* menu = FindMenu(128);
    for (const MenuItem& popup : menu->popups) {
        // BuildMenu gets only the popup's items, so the title is set separately.
        QMenu* m = m_router->BuildMenu(popup.items, this);
        m->setTitle(TranslatedMenuText(popup.text));
        menuBar()->addMenu(m);
    }
}

// Panes are added as permanent widgets, which keeps them at the right end where messages do not
// cover them. They appear in the order of the calls: count, system load, CAP, NUM, SCRL.
void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    auto indicator = [bar](const QString& text) {
        auto* label = new QLabel(text, bar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // Every indicator is at least as wide as "SCRL" plus 8 pixels, so the panes do not shrink
        // and shift when UpdateIndicators empties the text of a lock that is off.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(tr("SCRL")) + 8);
        bar->addPermanentWidget(label);
        return label;
    };
    // The process count has a pane of its own, before the lock keys.
    m_count = new QLabel(bar);
    m_count->setObjectName(QStringLiteral("ProcessCountPane"));
    m_count->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addPermanentWidget(m_count);
    // The pane stays empty until the view first reports a count.
    connect(m_view, &CProcessView::CountsChanged, m_count,
            [this] { m_count->setText(m_view->CountText()); });
    m_systemLoad = new QLabel(bar);
    m_systemLoad->setObjectName(QStringLiteral("SystemLoadPane"));
    m_systemLoad->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addPermanentWidget(m_systemLoad);
    // Filled directly, because the connection to Refilled is made only after this method returns.
    UpdateSystemLoad();
    m_caps = indicator(tr("CAP"));
    m_num = indicator(tr("NUM"));
    m_scroll = indicator(tr("SCRL"));
    // Shown without a timeout, so it stays until a status tip replaces it; event puts it back
    // afterwards.
    bar->showMessage(tr("Ready"));
    UpdateIndicators();
}

void CMainFrame::UpdateSystemLoad()
{
    m_systemLoad->setText(QString::fromStdString(SystemLoadText(m_loadSampler.Sample())));
}

void CMainFrame::UpdateIndicators()
{
    const LockKeyState keys = QueryLockKeys();
    // An indicator shows its text only while its lock is on.
    m_caps->setText(keys.caps ? tr("CAP") : QString());
    m_num->setText(keys.num ? tr("NUM") : QString());
    m_scroll->setText(keys.scroll ? tr("SCRL") : QString());
}

// Reads the switch from the settings, so the setting must already be changed when
// ShowAppsOnlyChanged is emitted.
void CMainFrame::UpdateMainTitle()
{
    setWindowTitle(QString::fromStdString(MainTitle(LoadString(ids::IDS_MAIN_DOC_TEMPLATE),
                                                    GetSettings().showAppsOnly != 0,
                                                    LoadString(cmd::ID_SHOW_APPS_ONLY))));
}

// Both closeEvent and the destructor come here and the first call wins: the layout stored at
// closing is not overwritten during the teardown.
void CMainFrame::SaveBarState()
{
    if (m_barStateSaved)
        return;
    m_barStateSaved = true;
    WriteSettingBytes(QStringLiteral("BarState"), saveState());
}

// Refreshes the list when the user returns from another program. The first activation is the
// start-up's own, and InitialUpdate has filled the list just before, so it is passed over.
void CMainFrame::OnApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        return;
    if (m_firstActivation) {
        m_firstActivation = false;
        return;
    }
    if (m_view)
        m_view->RunCommand(cmd::ID_REFRESH);
}

bool CMainFrame::event(QEvent* event)
{
    // An empty tip means the pointer has left the item. The base class would leave the status bar
    // blank then; here it goes back to "Ready", and true keeps the event from the base class.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? tr("Ready") : tip);
        return true;
    }
    return QMainWindow::event(event);
}

// The states are stored while the window is still whole, and Closed follows only when the close
// was accepted. When CMainApp::Exit started the close, its m_exiting flag is already set, so the
// Exit that Closed triggers returns at once.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveBarState();
    if (m_view)
        m_view->SaveSortState();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Maximizing and restoring send the same event, so the new state is tested as well.
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    // Set by MinimizeToTray when the tray refused the window. Without this single pass, its
    // fallback minimize would start another attempt at the tray, and the two could go on in turn.
    if (m_plainMinimize) {
        m_plainMinimize = false;
        return;
    }
    // Without a tray host (GNOME, plain window managers, most Wayland sessions) the window
    // stays minimized as the user asked.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The title bar, the keyboard and the window manager minimize alike; the window is then
    // already iconic, so it is brought back as it was once this event is over.
    const Qt::WindowStates previous =
        static_cast<QWindowStateChangeEvent*>(event)->oldState() & ~Qt::WindowMinimized;
    // For a maximized window the old state is Maximized, so that is what it returns to. With this
    // as the context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, previous] { MinimizeToTray(previous); });
}

void CMainFrame::MinimizeToTray(Qt::WindowStates previous)
{
    // The minimized state is taken off before hiding, so that the window does not come back from
    // the tray still iconic.
    setWindowState(previous);
    if (m_tray->AddToTray(this, true)) {
        hide();
        return;
    }
    // The host went away meanwhile, or refused the icon: a plain minimize after all.
    m_plainMinimize = true;
    // The flag must be set before this line, because the state change it causes is what
    // changeEvent uses the flag up on. Keeping the previous state in the combination lets a
    // maximized window be restored as maximized.
    setWindowState(previous | Qt::WindowMinimized);
}

// True claims the command for the frame, false leaves it to others. An id claimed here needs a
// case in RunCommand to have any effect; ID_CUSTOMIZE_KEYBOARD has none and is therefore always
// disabled.
bool CMainFrame::QueryCommand(cmd::Id id, CCmdUI& ui)
{
    switch (id) {
    case cmd::ID_GRID_LINES: ui.SetCheck(GetSettings().gridLines != 0); return true;
    case cmd::ID_VIEW_MODULES: ui.SetCheck(m_modulesBar->isVisible()); return true;
    case cmd::ID_VIEW_THREADS: ui.SetCheck(m_threadsBar->isVisible()); return true;
    case cmd::ID_VIEW_FILES:
        // Without a files bar the item is greyed and unchecked, and RunCommand tests the pointer
        // again before toggling.
        ui.Enable(m_filesBar != nullptr);
        ui.SetCheck(m_filesBar && m_filesBar->isVisible());
        return true;
    case cmd::ID_CUSTOMIZE_KEYBOARD: ui.Enable(false); return true;
    case cmd::ID_VIEW_TOOLBAR: ui.SetCheck(m_toolBar->isVisible()); return true;
    case cmd::ID_CUSTOMIZE_TOOLBAR: ui.Enable(m_toolBar->isVisible()); return true;
    case cmd::ID_RESTORE: return true;
    case cmd::ID_NEXT_PANE:
    case cmd::ID_PREV_PANE: return true;
    case cmd::ID_VIEW_STATUS_BAR: ui.SetCheck(statusBar()->isVisible()); return true;
    case cmd::ID_SEND_EMAIL:
    case cmd::ID_SUPPORT:
    case cmd::ID_FORUM:
    case cmd::ID_FILE_OPEN:
    case cmd::ID_EXTERNAL_VIEWERS: return true;
    default: return false;
    }
}

void CMainFrame::RunCommand(cmd::Id id)
{
    switch (id) {
    case cmd::ID_GRID_LINES: {
        CSettings& s = GetSettings();
        // The setting is a number used as a flag: 0 becomes 1, and anything else becomes 0. It is
        // changed in place through the reference, then handed to each list, as the lists do not
        // follow the setting by themselves here.
        s.gridLines = s.gridLines ? 0 : 1;
        m_view->SetGridLines(s.gridLines != 0);
        m_modulesBar->SetGridLines(s.gridLines != 0);
        m_threadsBar->SetGridLines(s.gridLines != 0);
        if (m_filesBar)
            m_filesBar->SetGridLines(s.gridLines != 0);
        break;
    }
    case cmd::ID_VIEW_MODULES: ToggleBar(m_modulesBar); break;
    case cmd::ID_VIEW_THREADS: ToggleBar(m_threadsBar); break;
    case cmd::ID_VIEW_FILES:
        if (m_filesBar)
            ToggleBar(m_filesBar);
        break;
    case cmd::ID_VIEW_TOOLBAR: m_toolBar->setVisible(!m_toolBar->isVisible()); break;
    case cmd::ID_CUSTOMIZE_TOOLBAR: m_toolBar->Customize(); break;
    case cmd::ID_RESTORE: m_tray->RemoveFromTray(); break;
    case cmd::ID_NEXT_PANE: MoveFocusToPane(true); break;
    case cmd::ID_PREV_PANE: MoveFocusToPane(false); break;
    case cmd::ID_VIEW_STATUS_BAR: statusBar()->setVisible(!statusBar()->isVisible()); break;
    case cmd::ID_SEND_EMAIL:
        // The mail is prepared with the program's file version and the system's name, so that the
        // user need not look them up.
        OpenAddress(QString::fromStdString(
            BuildMailUrl(KES_MAIL_ADDRESS, m_fileVersion.toStdString(), GetOsNameWithBitness())));
        break;
    case cmd::ID_SUPPORT: OpenAddress(QStringLiteral(KES_SUPPORT_URL)); break;
    case cmd::ID_FORUM: OpenAddress(QStringLiteral(KES_FORUM_URL)); break;
    case cmd::ID_FILE_OPEN: {
        CCreateProcessDialog dialog(this);
        dialog.exec();
        break;
    }
    case cmd::ID_EXTERNAL_VIEWERS: ConfigureViewers(this); break;
    default: break;
    }
}
