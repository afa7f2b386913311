// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The tray cycle on a real X server with a window manager and a tray host (trayer), which the
// test starts and stops itself.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>
#include <string>

#include "E2eSupport.h"

#include "KesDoc.h"
#include "MainFrame.h"
#include "MenuTip.h"
#include "TrayIcon.h"

// Drives the main frame through minimizing and restoring on a live X display and compares what the
// window manager reports with the frame's own state. The fixture gives each test a fresh,
// maximized frame; tests that need a tray start the host before the minimize that should use it.
// Window manager, tray host and test are separate processes, so nearly every step polls for its
// result instead of reading it at once. While the frame is in the tray it is hidden, and a proxy
// window stands in for it until it is restored.
int qInitResources_kestrum();

namespace {

// Every query gets false and every run is ignored, so nothing on the application side takes part
// in these tests.
class NoApplication : public CCommandTarget {
public:
    bool QueryCommand(cmd::Id, CCmdUI&) override { return false; }
    void RunCommand(cmd::Id) override {}
};

// Polls every 50 ms through QTest::qWait, which keeps the event loop running so that replies from
// the X server are handled between checks. Only the waits count towards ms: a slow condition, such
// as one that starts xprop, stretches the real time.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (done())
            return true;
        QTest::qWait(50);
    }
    // One more look, for a condition that came true during the last wait.
    return done();
}

// The window manager's WM_STATE of a window as xprop reads it ("Normal", "Iconic"); empty when
// it has none (withdrawn, or not managed).
std::string WmState(WId window)
{
    const std::string out =
        Capture("xprop -id " + std::to_string(window) + " WM_STATE 2>/dev/null");
    const std::string key = "window state: ";
    const std::size_t at = out.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t end = out.find('\n', at);
    // For "window state: Iconic" followed by a newline, the 14 characters of the key are skipped
    // and "Iconic" is left. Without a newline, npos as the length takes the rest of the output.
    return out.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size());
}

struct TrayX11 : ::testing::Test {
    CKesDoc document;
    NoApplication application;
    // Declared after the document and the application it is built with, so those are destroyed
    // later than the frame.
    std::unique_ptr<CMainFrame> frame;
    QProcess trayer;

    void SetUp() override
    {
        // A skip here leaves the test body out, but TearDown still runs; it then meets an empty
        // frame pointer and a process that was not started.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server";
        qInitResources_kestrum();
        frame = std::make_unique<CMainFrame>(document, application);
        frame->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        // The window manager grants the maximized state on its own time. The tests expect a
        // restored window to be maximized again, so that state must be settled before they
        // minimize.
        ASSERT_TRUE(WaitFor([this] { return frame->isMaximized(); }));
    }
    void TearDown() override
    {
        // The frame goes first, while the host that may hold its icon is still running.
        frame.reset();
        if (trayer.state() != QProcess::NotRunning) {
            trayer.terminate();  // by its own pid, through QProcess
            // terminate() only asks the process to end. Waiting for it keeps this host from being
            // taken for a foreign one by the next test, which may skip when it finds a tray.
            trayer.waitForFinished(5000);
        }
    }
    // Returns false when the program is not found, does not start, or no tray turns up within
    // WaitFor's 10 seconds; the callers then skip.
    bool StartTrayer()
    {
        const QString path = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (path.isEmpty())
            return false;
        trayer.start(path,
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"),
                      QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("100")});
        // A started process is not yet a tray: Qt reports one only after the host has claimed that
        // role on the display, hence the second wait.
        return trayer.waitForStarted() &&
               WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    }
};

// Without a tray host the window minimizes as any other: the window manager has it iconic
// (WM_STATE Iconic), it is not hidden, and nothing goes to a tray.
TEST_F(TrayX11, WithoutTrayMinimizingMinimizesTheWindow)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray host is running on this display";
    frame->showMinimized();
    ASSERT_TRUE(WaitFor([this] { return WmState(frame->winId()) == "Iconic"; }));
    // Leaves time for a late move to the tray, which the checks below would miss if they ran right
    // after the first "Iconic".
    QTest::qWait(300);
    EXPECT_EQ(WmState(frame->winId()), "Iconic");
    EXPECT_TRUE(frame->isMinimized());
    // Qt counts a minimized window as visible, so this tells plain minimizing from hiding in the
    // tray.
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->TrayIcon()->IsInTray());
    EXPECT_EQ(AltTabIconWnd::ProxyOf(frame.get()), nullptr);
}

// A tray host that appears after the start takes the window at the next minimize.
TEST_F(TrayX11, ATrayHostStartedLaterTakesTheNextMinimize)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray host is running on this display";
    frame->showMinimized();
    ASSERT_TRUE(WaitFor([this] { return WmState(frame->winId()) == "Iconic"; }));
    frame->showMaximized();
    ASSERT_TRUE(WaitFor([this] { return WmState(frame->winId()) == "Normal"; }));
    // The frame already exists and has been minimized once without a tray, so an answer remembered
    // from either moment would fail the checks that follow.
    if (!StartTrayer())
        GTEST_SKIP() << "trayer is not installed";
    frame->showMinimized();
    ASSERT_TRUE(WaitFor([this] { return !frame->isVisible(); }));
    EXPECT_TRUE(frame->TrayIcon()->IsInTray());
    frame->TrayIcon()->LeftClick();
    ASSERT_TRUE(WaitFor([this] { return frame->isVisible(); }));
    EXPECT_TRUE(WaitFor([this] { return frame->isMaximized(); }));
}

TEST_F(TrayX11, MinimizeHidesIntoTheTrayAndAClickRestoresItMaximized)
{
    if (!StartTrayer())
        GTEST_SKIP() << "trayer is not installed";
    // Read before minimizing, as the reference for the icon's tooltip and the proxy's title.
    const QString title = frame->windowTitle();
    frame->showMinimized();
    ASSERT_TRUE(WaitFor([this] { return !frame->isVisible(); }));
    CTrayIcon* tray = frame->TrayIcon();
    ASSERT_TRUE(tray->IsInTray());
    EXPECT_EQ(tray->SystemTrayIcon()->toolTip(), title);
    EXPECT_TRUE(tray->SystemTrayIcon()->isVisible());

    QWidget* proxy = AltTabIconWnd::ProxyOf(frame.get());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->windowTitle(), title + QStringLiteral("  - Press ENTER"));
    EXPECT_TRUE(proxy->isVisible());
    // The proxy may be shown, but must not take the keyboard focus by appearing.
    EXPECT_NE(QApplication::focusWidget(), proxy);

    // The tray's menu: Restore in bold as its default item, Exit.
    std::unique_ptr<QMenu> menu(tray->CreatePopupMenu());
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->defaultAction());
    EXPECT_EQ(menu->defaultAction()->text(), QStringLiteral("Restore"));

    // A left click on the icon's own window in the tray (Qt acts on the press, which removes the
    // icon's window, so no release follows).
    QWidget* icon = nullptr;
    // The icon's widget class is private to Qt, so it can only be recognized by its class name
    // among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QString::fromLatin1(w->metaObject()->className()) ==
            QStringLiteral("QSystemTrayIconSys"))
            icon = w;
    ASSERT_TRUE(icon);
    QTest::mousePress(icon, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] { return frame->isVisible(); }));
    EXPECT_TRUE(WaitFor([this] { return frame->isMaximized(); }));
    EXPECT_FALSE(tray->IsInTray());
    EXPECT_EQ(AltTabIconWnd::ProxyOf(frame.get()), nullptr);
}

TEST_F(TrayX11, EnterOnTheAltTabEntryRestoresTheWindow)
{
    if (!StartTrayer())
        GTEST_SKIP() << "trayer is not installed";
    frame->showMinimized();
    ASSERT_TRUE(WaitFor([this] { return !frame->isVisible(); }));
    QWidget* proxy = AltTabIconWnd::ProxyOf(frame.get());
    ASSERT_TRUE(proxy);
    // Sent straight to the proxy, so the test does not depend on which window the window manager
    // has focused.
    QTest::keyClick(proxy, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([this] { return frame->isVisible(); }));
    EXPECT_TRUE(WaitFor([this] { return frame->isMaximized(); }));
    EXPECT_FALSE(frame->TrayIcon()->IsInTray());
    EXPECT_TRUE(WaitFor([this] { return AltTabIconWnd::ProxyOf(frame.get()) == nullptr; }));
}

TEST_F(TrayX11, OpenMenuShowsPicturesAndATooltip)
{
    QMenu* file = frame->menuBar()->actions().front()->menu();
    ASSERT_TRUE(file);
    file->popup(frame->mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QAction* kill = nullptr;
    // Found by command id, so the item's text and position do not matter.
    for (QAction* a : file->actions())
        if (CommandOf(a) == cmd::ID_KILL)
            kill = a;
    ASSERT_TRUE(kill);
    EXPECT_FALSE(kill->icon().isNull());
    // Highlights the item without moving the mouse; the tooltip has to follow from that alone,
    // within 2 seconds.
    file->setActiveAction(kill);
    ASSERT_TRUE(WaitFor([this] { return frame->MenuTip()->IsShown(); }, 2000));
    EXPECT_EQ(frame->MenuTip()->Window()->Title(), QStringLiteral("Kill"));
    EXPECT_EQ(frame->MenuTip()->Window()->Body(), QStringLiteral("Terminate selected item"));
    QTest::qWait(200);
    const QString shot = QDir::temp().filePath(QStringLiteral("kes-menu-tip.png"));
    // Window 0 means the whole screen. The menu is hidden only afterwards, so that it is still
    // open in the picture, which replaces that of an earlier run.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(shot));
    file->hide();
}

}  // namespace
