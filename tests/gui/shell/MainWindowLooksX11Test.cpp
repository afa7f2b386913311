// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main window on a real X server under the default palette and a dark Fusion palette: its
// toolbar pictures stand out from the toolbar, and the View menu's ticks from the menu. With
// KES_SHOT_DIR set, a screenshot of the whole screen (import -window root) is saved there as
// main-window-<palette>.png, with the View menu open.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "CommandRouter.h"
#include "CustomToolBar.h"
#include "KesDoc.h"
#include "MainFrame.h"
#include "ProcessView.h"
#include "TestPalettes.h"

int qInitResources_kestrum();

namespace {

class NoApplication : public CCommandTarget {
public:
    bool QueryCommand(cmd::Id, CCmdUI&) override { return false; }
    void RunCommand(cmd::Id) override {}
};

bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (done())
            return true;
        QTest::qWait(50);
    }
    return done();
}

struct PaletteCase {
    const char* name;
    QPalette (*palette)();
};

void PrintTo(const PaletteCase& c, std::ostream* out)
{
    *out << c.name;
}

// A rectangle in a widget's coordinates as pixels of its grabbed image (2 per unit at 2x scale).
QRect InPixels(const QRect& r, const QImage& image)
{
    const qreal ratio = image.devicePixelRatio();
    return QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect();
}
QRgb PixelAt(const QImage& image, const QPoint& p)
{
    return image.pixel((QPointF(p) * image.devicePixelRatio()).toPoint());
}

QPalette DefaultPalette()
{
    return QApplication::style()->standardPalette();
}

class MainWindowLooks : public testing::TestWithParam<PaletteCase> {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server";
        qInitResources_kestrum();
        m_saved = QApplication::palette();
        frame = std::make_unique<CMainFrame>(document, application);
        frame->FindProcessView()->InitialUpdate();
        QApplication::setPalette(GetParam().palette());
        frame->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_TRUE(WaitFor([this] { return frame->isMaximized(); }));
        QTest::qWait(300);
    }
    void TearDown() override
    {
        frame.reset();
        QApplication::setPalette(m_saved);
    }

    CKesDoc document;
    NoApplication application;
    std::unique_ptr<CMainFrame> frame;
    QPalette m_saved;
};

TEST_P(MainWindowLooks, ToolbarPicturesAndMenuTicksStandOut)
{
    // The Find Module button's picture against the toolbar around it.
    QAction* find = frame->Router().Action(cmd::ID_FIND_MODULE);
    auto* button = qobject_cast<QToolButton*>(frame->ToolBar()->widgetForAction(find));
    ASSERT_TRUE(button);
    const QImage bar = frame->ToolBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect at = button->geometry();
    const QRgb ground = PixelAt(bar, at.topLeft() + QPoint(1, 1));
    const QRect picture(at.center() - QPoint(8, 8), QSize(16, 16));
    EXPECT_GE(MaxContrast(bar, InPixels(picture.adjusted(10, 10, 0, 0), bar), ground), 4.5)
        << "the magnifier's handle";

    // The View menu with the two bars shown: "Modules" and "Threads" are ticked.
    QMenu* view = nullptr;
    for (QAction* a : frame->menuBar()->actions())
        if (a->menu() && a->text().remove(QLatin1Char('&')) == QStringLiteral("View"))
            view = a->menu();
    ASSERT_TRUE(view);
    // Opened clear of the toolbar, so that the screenshot shows both.
    view->popup(frame->mapToGlobal(QPoint(420, 140)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::qWait(200);
    const QImage menu = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QAction* a : view->actions()) {
        if (CommandOf(a) != cmd::ID_VIEW_MODULES && CommandOf(a) != cmd::ID_VIEW_THREADS)
            continue;
        ASSERT_TRUE(a->isChecked()) << a->text().toStdString();
        const QRect item = view->actionGeometry(a);
        const QRgb background = PixelAt(menu, QPoint(item.right() - 3, item.center().y()));
        const QRect column(item.left() + 5, item.top() + 3, item.height() - 6, item.height() - 6);
        EXPECT_GE(MaxContrast(menu, InPixels(column, menu), background), 4.5)
            << a->text().toStdString();
    }

    const QString shots = qEnvironmentVariable("KES_SHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
        const QString name = QStringLiteral("main-window-%1%2.png")
                                 .arg(QString::fromLatin1(GetParam().name).toLower(),
                                      scale.isEmpty() ? QString() : QStringLiteral("-x") + scale);
        QProcess import;
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                QDir(shots).filePath(name)});
        // The menu stays open, and painted, while the screenshot is taken.
        ASSERT_TRUE(import.waitForStarted());
        EXPECT_TRUE(WaitFor([&import] { return import.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(import.exitCode(), 0);
    }
    view->hide();
}

INSTANTIATE_TEST_SUITE_P(Palettes, MainWindowLooks,
                         testing::Values(PaletteCase{"Default", DefaultPalette},
                                         PaletteCase{"DarkFusion", DarkFusionPalette}),
                         [](const testing::TestParamInfo<PaletteCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
