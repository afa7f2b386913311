// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the command router: which target runs a command, disabled ones, menu states.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <map>
#include <set>

#include "CommandRouter.h"
#include "res/MenuTables.h"

namespace {

// A target that claims a set of commands, each enabled or not, and records what it ran.
class FakeTarget : public CCommandTarget {
public:
    std::map<cmd::Id, bool> handles;  // id -> enabled
    std::set<cmd::Id> checked;
    std::vector<cmd::Id> ran;

    bool QueryCommand(cmd::Id id, CCmdUI& ui) override
    {
        auto it = handles.find(id);
        if (it == handles.end())
            return false;
        ui.Enable(it->second);
        if (checked.count(id))
            ui.SetCheck(true);
        return true;
    }
    void RunCommand(cmd::Id id) override { ran.push_back(id); }
};

struct RouterFixture : ::testing::Test {
    QWidget window;
    CCommandRouter router{&window};
    FakeTarget bar, view, frame;
    bool barHasFocus = true;

    void SetUp() override
    {
        router.SetRoute([this] {
            std::vector<CCommandTarget*> route;
            if (barHasFocus)
                route.push_back(&bar);
            route.insert(route.end(), {&view, &frame});
            return route;
        });
    }
};

TEST_F(RouterFixture, FirstTargetThatClaimsACommandRunsIt)
{
    bar.handles = {{cmd::ID_REFRESH, true}};
    view.handles = {{cmd::ID_REFRESH, true}, {cmd::ID_FILE_SAVE, true}};
    frame.handles = {{cmd::ID_GRID_LINES, true}};

    EXPECT_TRUE(router.Execute(cmd::ID_REFRESH));
    EXPECT_EQ(bar.ran, std::vector<cmd::Id>{cmd::ID_REFRESH});
    EXPECT_TRUE(view.ran.empty());

    barHasFocus = false;  // the focus left the bar: the view refreshes
    EXPECT_TRUE(router.Execute(cmd::ID_REFRESH));
    EXPECT_EQ(view.ran, std::vector<cmd::Id>{cmd::ID_REFRESH});

    EXPECT_TRUE(router.Execute(cmd::ID_FILE_SAVE));
    EXPECT_TRUE(router.Execute(cmd::ID_GRID_LINES));
    EXPECT_EQ(frame.ran, std::vector<cmd::Id>{cmd::ID_GRID_LINES});
}

TEST_F(RouterFixture, DisabledOrUnhandledCommandsNeverRun)
{
    view.handles = {{cmd::ID_KILL, false}};
    frame.handles = {{cmd::ID_KILL, true}};  // later on the route: never asked
    EXPECT_FALSE(router.QueryState(cmd::ID_KILL).Enabled());
    EXPECT_FALSE(router.Execute(cmd::ID_KILL));
    EXPECT_FALSE(router.QueryState(cmd::ID_CUSTOMIZE_KEYBOARD).Enabled());
    EXPECT_FALSE(router.Execute(cmd::ID_CUSTOMIZE_KEYBOARD));

    // From the keyboard as well.
    router.InstallAccelerators();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Delete);
    view.handles[cmd::ID_REFRESH] = true;
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(frame.ran.empty());
    EXPECT_EQ(view.ran, std::vector<cmd::Id>{cmd::ID_REFRESH});

    // And from an action triggered directly (a toolbar button).
    router.Action(cmd::ID_KILL)->trigger();
    EXPECT_EQ(view.ran.size(), 1u);
}

TEST_F(RouterFixture, MenusTakeTheirStateBeforeOpening)
{
    view.handles = {{cmd::ID_AUTO_UPDATE, true}, {cmd::ID_KILL, false}};
    view.checked = {cmd::ID_AUTO_UPDATE};
    const Menu* menu = FindMenu(137);
    ASSERT_NE(menu, nullptr);
    QMenu* popup = router.BuildMenu(menu->popups[0].items, &window);
    emit popup->aboutToShow();
    std::map<cmd::Id, QAction*> byId;
    for (QAction* a : popup->actions())
        if (CommandOf(a))
            byId[CommandOf(a)] = a;
    EXPECT_TRUE(byId.at(cmd::ID_AUTO_UPDATE)->isEnabled());
    EXPECT_TRUE(byId.at(cmd::ID_AUTO_UPDATE)->isChecked());
    EXPECT_FALSE(byId.at(cmd::ID_KILL)->isEnabled());
    EXPECT_FALSE(byId.at(cmd::ID_REFRESH)->isEnabled());  // nobody handles it here
    EXPECT_EQ(byId.at(cmd::ID_REFRESH)->text(), "Refresh\tCtrl+N");
    EXPECT_EQ(byId.at(cmd::ID_REFRESH)->statusTip(), "Refresh list");
    // The shared action carries the tip and the prompt.
    EXPECT_EQ(router.Action(cmd::ID_KILL)->toolTip(), "Kill");
    EXPECT_EQ(router.Action(cmd::ID_KILL)->statusTip(), "Terminate selected item");
}

}  // namespace
