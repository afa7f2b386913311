// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the live list controller: stored sort states, independent timers, no ticks while hidden.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTableView>
#include <QTest>

#include <functional>

#include "LiveListController.h"
#include "res/CommandIds.h"
#include "res/MenuTables.h"

namespace {

const SortStateCodec kListCodec{QStringLiteral("KesSortCol"), QStringLiteral("KesSortOrder"),
                                SortStateCodec::Order::Direction, 0, 1};
const SortStateCodec kBarCodec{QStringLiteral("ThreadsBar"), QStringLiteral("ThreadsBarORDER"),
                               SortStateCodec::Order::DescendingFlag, 0xFFFFFFFFu, 0};

// Runs the event loop until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QTest::qWait(20);
    return condition();
}

}  // namespace

// The stored dwords of both forms, as settings files written before hold them.
TEST(LiveListControllerTest, SortStateCodecsKeepTheStoredValues)
{
    struct Case {
        const SortStateCodec* codec;
        int column;
        int direction;
        SortStateCodec::Stored stored;
    };
    const Case cases[] = {
        {&kListCodec, 3, 1, {3, 1}},
        {&kListCodec, 3, -1, {3, 0xFFFFFFFFu}},
        {&kBarCodec, 2, 1, {2, 0}},
        {&kBarCodec, 2, -1, {2, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.codec->Encode(c.column, c.direction), c.stored)
            << c.column << " " << c.direction;
        const auto state = c.codec->Decode(c.stored, 5);
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(*state, (SortStateCodec::State{c.column, c.direction}));
    }
    // The bars store an unsorted column (direction 0) as descending.
    EXPECT_EQ(kBarCodec.Encode(2, 0), (SortStateCodec::Stored{2, 1}));
    // A stored direction of 0 keeps the column without a direction; the bars' defaults and a
    // column past the list's are no sort state.
    EXPECT_EQ(kListCodec.Decode({4, 0}, 5), (SortStateCodec::State{4, 0}));
    EXPECT_FALSE(kBarCodec.Decode({kBarCodec.defaultColumn, kBarCodec.defaultOrder}, 5));
    EXPECT_FALSE(kListCodec.Decode({5, 1}, 5));
}

// Each list's controller keeps its own timer and rate: switching one list's rate or auto
// update leaves the other's ticking as it was.
TEST(LiveListControllerTest, TwoListsTickIndependently)
{
    QTableView fastList;
    QTableView slowList;
    CLiveListController fast(fastList, kListCodec);
    CLiveListController slow(slowList, kBarCodec);
    int fastTicks = 0;
    int slowTicks = 0;
    fast.SetRefresh([&] { ++fastTicks; });
    slow.SetRefresh([&] { ++slowTicks; });

    ASSERT_TRUE(fast.RunCommand(cmd::ID_RATE_HIGHEST));
    ASSERT_TRUE(slow.RunCommand(cmd::ID_RATE_LOWEST));
    EXPECT_EQ(fast.Interval(), 1000);
    EXPECT_EQ(slow.Interval(), 10000);
    CCmdUI ui;
    ASSERT_TRUE(slow.QueryCommand(cmd::ID_RATE_HIGHEST, ui));
    EXPECT_EQ(ui.Check(), 0);
    ASSERT_TRUE(fast.QueryCommand(cmd::ID_RATE_HIGHEST, ui = CCmdUI()));
    EXPECT_EQ(ui.Check(), 1);

    // Within the slow list's ten seconds the fast one ticks twice.
    EXPECT_TRUE(WaitUntil([&] { return fastTicks >= 2; }));
    EXPECT_EQ(slowTicks, 0);

    // Auto Update off on the fast list stops its ticks; the slow one keeps its timer.
    ASSERT_TRUE(fast.RunCommand(cmd::ID_AUTO_UPDATE));
    EXPECT_FALSE(fast.AutoUpdate());
    EXPECT_TRUE(slow.AutoUpdate());
    const int stoppedAt = fastTicks;
    ASSERT_TRUE(slow.RunCommand(cmd::ID_RATE_HIGHEST));
    EXPECT_TRUE(WaitUntil([&] { return slowTicks >= 2; }));
    EXPECT_EQ(fastTicks, stoppedAt);
}

// A list that refreshes only while its window is shown does not tick into a hidden window;
// another one does.
TEST(LiveListControllerTest, VisibleWindowTestHoldsBackOnlyItsList)
{
    QTableView hidden;
    CLiveListController held(hidden, kListCodec);
    CLiveListController free(hidden, kBarCodec);
    held.SetTickNeedsVisibleWindow(true);
    int heldTicks = 0;
    int freeTicks = 0;
    held.SetRefresh([&] { ++heldTicks; });
    free.SetRefresh([&] { ++freeTicks; });
    held.RunCommand(cmd::ID_RATE_HIGHEST);
    free.RunCommand(cmd::ID_RATE_HIGHEST);
    EXPECT_TRUE(WaitUntil([&] { return freeTicks >= 2; }));
    EXPECT_EQ(heldTicks, 0);
    // Refresh itself always refreshes.
    held.RunCommand(cmd::ID_REFRESH);
    EXPECT_EQ(heldTicks, 1);
}
