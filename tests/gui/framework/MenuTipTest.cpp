// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the tips of menu items: title and prompt after the delay, cancelled, default body.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include <memory>

#include "CommandRouter.h"
#include "MenuTip.h"
#include "res/MenuTables.h"

namespace {

// Claims every command, enabled, so that the menu's items are as in the running program.
class AllCommands : public CCommandTarget {
public:
    bool QueryCommand(cmd::Id, CCmdUI&) override { return true; }
    void RunCommand(cmd::Id) override {}
};

// Members are destroyed in reverse order of declaration: the menu goes first, then the tip, then
// the router that built the menu. Keep view last, so that nothing it refers to is gone before it.
struct MenuTipFixture : ::testing::Test {
    QWidget owner;
    AllCommands all;
    CCommandRouter router{&owner};
    CStringMenuTip tip;
    std::unique_ptr<QMenu> view;

    void SetUp() override
    {
        router.SetRoute([this] { return std::vector<CCommandTarget*>{&all}; });
        tip.Create(QStringLiteral("Tip Text"), QStringLiteral("Tip"));
        tip.InstallMenuHook();
        view.reset(router.BuildMenu(FindMenu(128)->popups[2].items, nullptr));
        view->popup(QPoint(100, 100));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can count on
        // a menu that is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Finds the menu's item by the command it carries, not by text or position; null when the menu
    // has no such item.
    QAction* Item(cmd::Id id)
    {
        for (QAction* a : view->actions())
            if (CommandOf(a) == id)
                return a;
        return nullptr;
    }
};

TEST_F(MenuTipFixture, RestingOnModulesShowsItsTitleAndPromptAfterTheDelay)
{
    QAction* modules = Item(cmd::ID_VIEW_MODULES);
    ASSERT_TRUE(modules);
    view->setActiveAction(modules);
    // The two waits bracket the delay: nothing may show 200 ms before it ends, and the tip must be
    // there 200 ms after. The first wait needs a delay above 200 ms.
    QTest::qWait(CMenuTip::kDelayMs - 200);
    EXPECT_FALSE(tip.IsShown());
    QTest::qWait(400);
    ASSERT_TRUE(tip.IsShown());
    EXPECT_EQ(tip.Window()->Title(), QStringLiteral("Modules"));
    EXPECT_EQ(tip.Window()->Body(), QStringLiteral("Show modules bar"));
    // Beside the item, to its right.
    const QRect item = view->actionGeometry(modules).translated(view->geometry().topLeft());
    // QRect::right() is the last column inside the rectangle: an item from x 100 with width 50
    // ends at 149, so the tip starts at 151, one free column away.
    EXPECT_EQ(tip.Window()->x(), item.right() + 2);
    EXPECT_EQ(tip.Window()->y(), item.top() + 1);

    // A separator or a submenu item takes the tip away; so does closing the menu.
    for (QAction* a : view->actions()) {
        if (a->isSeparator()) {
            tip.OnMenuSelect(view.get(), a);
            break;
        }
    }
    EXPECT_FALSE(tip.IsShown());
    view->setActiveAction(modules);
    QTest::qWait(CMenuTip::kDelayMs + 200);
    ASSERT_TRUE(tip.IsShown());
    for (QAction* a : view->actions())
        if (a->menu())
            view->setActiveAction(a);
    EXPECT_FALSE(tip.IsShown());
    view->setActiveAction(modules);
    QTest::qWait(CMenuTip::kDelayMs + 200);
    ASSERT_TRUE(tip.IsShown());
    view->hide();
    EXPECT_FALSE(tip.IsShown());
}

TEST_F(MenuTipFixture, LaterHighlightWithinTheDelayCancelsTheEarlierOne)
{
    // The times fit a delay between 300 and 600 ms. Modules is highlighted at 0 and Threads at
    // 300; at 600 only Modules' time is up, and at 950 Threads has rested for 650 ms. A changed
    // kDelayMs may need new waits here.
    view->setActiveAction(Item(cmd::ID_VIEW_MODULES));
    QTest::qWait(300);
    view->setActiveAction(Item(cmd::ID_VIEW_THREADS));
    QTest::qWait(300);  // Modules' delay has passed; its tip must not come
    EXPECT_FALSE(tip.IsShown());
    QTest::qWait(350);
    ASSERT_TRUE(tip.IsShown());
    EXPECT_EQ(tip.Window()->Title(), QStringLiteral("Threads"));
}

TEST_F(MenuTipFixture, CommandWithoutStringShowsTheDefaultBody)
{
    // A second menu, built after the hook was installed and not handed to the tip by the test. Its
    // command 31999 stands for one without a string: the body falls back to the text given to
    // Create, and the title stays empty although the item has a label.
    std::unique_ptr<QMenu> menu(
        router.BuildMenu({{MenuItem::Kind::Command, 31999, "Unknown", {}, false}}, nullptr));
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    menu->setActiveAction(menu->actions().front());
    QTest::qWait(CMenuTip::kDelayMs + 200);
    ASSERT_TRUE(tip.IsShown());
    EXPECT_EQ(tip.Window()->Body(), QStringLiteral("Tip Text"));
    EXPECT_EQ(tip.Window()->Title(), QString());
}

}  // namespace
