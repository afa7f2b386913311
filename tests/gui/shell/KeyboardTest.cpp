// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main window from the keyboard: moving between the panes, F5, the menus' mnemonics, the
// context menus on the menu key and Shift+F10, Enter on a process, focusable link labels, and
// the accessible names and descriptions.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

#include "CustomToolBar.h"
#include "FilesBar.h"
#include "KesDoc.h"
#include "LinkLabel.h"
#include "MainFrame.h"
#include "MainFrameFixture.h"
#include "ModulesBar.h"
#include "ProcessFilterEdit.h"
#include "ProcessView.h"
#include "Settings.h"
#include "ThreadsBar.h"

namespace {

struct KeyboardFixture : MainFrameFixture {
    // Shows a bar the way View does.
    void ShowBar(QWidget* bar, cmd::Id id)
    {
        if (!bar->isVisible())
            frame->Router().Execute(id);
        QApplication::processEvents();
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, mods);
        QApplication::processEvents();
    }
};

// The popup menu that `act` opens, closed again at once: its actions' texts and where it opened.
struct OpenedMenu {
    QStringList texts;
    QStringList names;
    QPoint at{-1, -1};
};
OpenedMenu MenuOpenedBy(const std::function<void()>& act)
{
    OpenedMenu seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            seen.texts << a->text();
            seen.names << a->objectName();
        }
        seen.at = menu->pos();
        menu->close();
    });
    poll.start();
    act();
    QApplication::processEvents();
    return seen;
}

}  // namespace

// F6 and Ctrl+Tab go through the filter field, the process list and each visible bar's list
// in screen order and round again; Shift+F6 and Ctrl+Shift+Tab go back the same way.
TEST_F(KeyboardFixture, PaneKeysVisitTheListFilterAndBarsInScreenOrder)
{
    ShowBar(frame->ModulesBar(), cmd::ID_VIEW_MODULES);
    ShowBar(frame->ThreadsBar(), cmd::ID_VIEW_THREADS);
    CProcessView* view = frame->FindProcessView();
    QWidget* modules = frame->ModulesBar()->List();
    QWidget* threads = frame->ThreadsBar()->List();
    ASSERT_TRUE(modules->isVisible());
    ASSERT_TRUE(threads->isVisible());
    // Every visible bar's list (the files bar may be shown too).
    auto panes = [&] {
        std::vector<QWidget*> out{frame->FilterEdit(), view};
        for (CListBar* bar : std::initializer_list<CListBar*>{
                 frame->ThreadsBar(), frame->ModulesBar(), frame->FilesBar()})
            if (bar->List()->isVisible())
                out.push_back(bar->List());
        return out;
    };
    std::vector<QWidget*> expected = panes();
    ASSERT_GE(expected.size(), 4u);
    std::sort(expected.begin(), expected.end(), [](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    EXPECT_EQ(expected[0], frame->FilterEdit());
    EXPECT_EQ(expected[1], view);

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool forward;
    };
    for (const Case& c : {Case{"F6", Qt::Key_F6, Qt::NoModifier, true},
                          Case{"Shift+F6", Qt::Key_F6, Qt::ShiftModifier, false},
                          Case{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, true},
                          Case{"Ctrl+Shift+Tab", Qt::Key_Backtab,
                               Qt::ControlModifier | Qt::ShiftModifier, false}}) {
        view->setFocus();
        QApplication::processEvents();
        std::vector<QWidget*> visited;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            Key(c.key, c.mods);
            visited.push_back(QApplication::focusWidget());
        }
        std::vector<QWidget*> want;
        const int n = static_cast<int>(expected.size());
        for (int i = 1; i <= n; ++i)
            want.push_back(expected[static_cast<std::size_t>((1 + (c.forward ? i : -i) + n) % n)]);
        EXPECT_EQ(visited, want) << c.name;
    }

    // A hidden bar is left out.
    frame->Router().Execute(cmd::ID_VIEW_THREADS);
    QApplication::processEvents();
    ASSERT_FALSE(threads->isVisible());
    view->setFocus();
    std::set<QWidget*> seen;
    for (int i = 0; i < 8; ++i) {
        Key(Qt::Key_F6);
        seen.insert(QApplication::focusWidget());
    }
    const std::vector<QWidget*> left = panes();
    EXPECT_EQ(seen, std::set<QWidget*>(left.begin(), left.end()));
    EXPECT_EQ(seen.count(threads), 0u);
    EXPECT_EQ(seen.count(modules), 1u);
}

// Tab leaves the process list for the next control instead of walking its cells.
TEST_F(KeyboardFixture, TabLeavesTheList)
{
    CProcessView* view = frame->FindProcessView();
    view->setFocus();
    QApplication::processEvents();
    const QModelIndex before = view->currentIndex();
    Key(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), view);
    EXPECT_EQ(view->currentIndex(), before);
}

// F5 refreshes as Ctrl+N does.
TEST_F(KeyboardFixture, F5Refreshes)
{
    CProcessView* view = frame->FindProcessView();
    view->setFocus();
    QSignalSpy refilled(view, &CProcessView::Refilled);
    Key(Qt::Key_F5);
    EXPECT_GE(refilled.count(), 1);
}

// Every menu of the menu bar has a mnemonic, and no two share one.
TEST_F(KeyboardFixture, EveryTopLevelMenuHasItsOwnMnemonic)
{
    std::set<QChar> letters;
    const QList<QAction*> menus = frame->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    for (QAction* a : menus) {
        const QString text = a->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << text.toStdString();
        const QChar letter = text.at(amp + 1).toLower();
        EXPECT_TRUE(letters.insert(letter).second) << text.toStdString();
    }
    EXPECT_TRUE(std::any_of(menus.begin(), menus.end(),
                            [](QAction* a) { return a->text() == QStringLiteral("&Tools"); }));
}

// The menu key and Shift+F10 open the focused list's context menu at its current row: the
// process list's and a bar's.
TEST_F(KeyboardFixture, MenuKeyAndShiftF10OpenTheFocusedListsContextMenu)
{
    ShowBar(frame->ModulesBar(), cmd::ID_VIEW_MODULES);
    CProcessView* view = frame->FindProcessView();
    QTableView* modules = frame->ModulesBar()->List();
    for (auto [key, mods] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                             std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        view->setFocus();
        ASSERT_TRUE(view->currentIndex().isValid());
        const QRect row = view->visualRect(view->currentIndex());
        const OpenedMenu processMenu = MenuOpenedBy([&] { Key(key, mods); });
        EXPECT_TRUE(processMenu.texts.contains(QStringLiteral("Notify"))) << key;
        EXPECT_LE(
            std::abs(processMenu.at.y() - view->viewport()->mapToGlobal(row.bottomLeft()).y()), 2)
            << key;

        QApplication::processEvents();
        modules->setFocus();
        QApplication::processEvents();
        const OpenedMenu barMenu = MenuOpenedBy([&] { Key(key, mods); });
        EXPECT_TRUE(barMenu.texts.contains(QStringLiteral("All Modules"))) << key;
    }
}

// Enter on a process opens its file menu under the row, as a double-click does.
TEST_F(KeyboardFixture, EnterOnAProcessOpensItsFileMenu)
{
    CProcessView* view = frame->FindProcessView();
    // This test's own process: it has a file (a kernel thread at the top would have none).
    int own = -1;
    for (int r = 0; r < view->Model().rowCount(); ++r)
        if (view->Model().RowAt(r).record.key.pid == static_cast<ProcessId>(::getpid()))
            own = r;
    ASSERT_GE(own, 0);
    view->selectionModel()->setCurrentIndex(view->Model().index(own, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    view->scrollTo(view->currentIndex());
    view->setFocus();
    ASSERT_TRUE(view->currentIndex().isValid());
    const OpenedMenu menu = MenuOpenedBy([&] { Key(Qt::Key_Return); });
    EXPECT_TRUE(menu.names.contains(QStringLiteral("properties")))
        << menu.names.join(',').toStdString();
    const QRect row = view->visualRect(view->currentIndex());
    EXPECT_LE(std::abs(menu.at.y() - view->viewport()->mapToGlobal(row.bottomLeft()).y()), 2);
}

// Link labels take the focus and open their address on Enter and on Space.
TEST(LinkLabelKeys, FocusedLinksOpenOnEnterAndSpace)
{
    QStringList opened;
    SetLinkOpener([&](const QString& address) {
        opened << address;
        return true;
    });
    CLinkStatic link(QStringLiteral("www.example.org"));
    link.setText(QStringLiteral("www.example.org"));
    CLinkLabel label(0, 0, 0, 0);
    label.SetTexts(QStringLiteral("See "), QStringLiteral("here"), QString(),
                   QStringLiteral("www.example.com"));
    for (QWidget* w : std::initializer_list<QWidget*>{&link, &label}) {
        EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus);
        QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClick(w, Qt::Key_Space);
        QTest::keyClick(w, Qt::Key_A);
    }
    SetLinkOpener({});
    EXPECT_EQ(opened.join(' ').toStdString(),
              "http://www.example.org http://www.example.org http://www.example.com "
              "http://www.example.com");
}

// Every focusable widget of the main window, and each list, bar and field, has an accessible
// name and the panes a description, as a screen reader reads them.
TEST_F(KeyboardFixture, EveryFocusableWidgetHasAnAccessibleName)
{
    ShowBar(frame->ModulesBar(), cmd::ID_VIEW_MODULES);
    ShowBar(frame->ThreadsBar(), cmd::ID_VIEW_THREADS);
    ShowBar(frame->FilesBar(), cmd::ID_VIEW_FILES);
    auto text = [](QWidget* w, QAccessible::Text which) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a ? a->text(which) : QString();
    };
    int checked = 0;
    for (QWidget* w : frame->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus)
            continue;
        ++checked;
        EXPECT_FALSE(text(w, QAccessible::Name).isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    EXPECT_GE(checked, 5);
    std::vector<QWidget*> panes{frame->FindProcessView(), frame->FilterEdit(), frame->ToolBar(),
                                frame->CountPane()};
    for (CListBar* bar : std::initializer_list<CListBar*>{frame->ThreadsBar(), frame->ModulesBar(),
                                                          frame->FilesBar()}) {
        // The bar itself is named by its title; its list carries the description.
        EXPECT_FALSE(text(bar, QAccessible::Name).isEmpty()) << bar->metaObject()->className();
        panes.push_back(bar->List());
    }
    for (QWidget* w : panes) {
        EXPECT_FALSE(text(w, QAccessible::Name).isEmpty()) << w->metaObject()->className();
        EXPECT_FALSE(text(w, QAccessible::Description).isEmpty()) << w->metaObject()->className();
    }
    EXPECT_EQ(text(frame->ModulesBar()->List(), QAccessible::Name), QStringLiteral("Modules"));
}
