// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of priority names, the process list's cell texts, and the window queries (close order,
// main window, hung state) on a desktop made of a table.
#include <gtest/gtest.h>

#include <map>

#include "processlist/ProcessColumns.h"
#include "sysinfo/ProcessEnum.h"
#include "sysinfo/WindowServices.h"

namespace {

// Checks the names and cell texts of priorities, then the queries that ask CWindowServices about a
// process's windows. The query tests enter rows into FakeWindows with Add and hand it to
// BuildCloseList, FindMainWindow, GetHungState and HasTopLevelWindow, which see the desktop
// through its overridden methods. The order of the Add calls is the order in which top-level
// windows are walked, so it is part of each test's input. The last test runs the same kind of
// query without a window system.
TEST(ProcessNames, PriorityClassNames)
{
    // Names belong to exact values. Any value without one gives an empty text, which
    // PriorityClassText below turns into the bare number.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {32, "Normal"}, {64, "Idle"}, {128, "High"}, {256, "Real Time"},
        {16384, ""},    {32768, ""},  {0, ""},       {1, ""},
    };
    for (const auto& [value, name] : cases)
        EXPECT_EQ(PriorityClassName(value), name) << value;
}

TEST(ProcessNames, ThreadPriorityNames)
{
    // Single levels have names, not ranges: 2 is "Highest" and 15 is "Time Critical", but 3, 8 and
    // 13 have none.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "Normal"},
        {1, "Above Normal"},
        {2, "Highest"},
        {15, "Time Critical"},
        {-1, "Below Normal"},
        {-2, "Lowest"},
        {-15, "Idle"},
        {8, ""},
        {13, ""},
        {3, ""},
        {-3, ""},
        {24, ""},
    };
    for (const auto& [level, name] : cases)
        EXPECT_EQ(ThreadPriorityName(level), name) << level;
}

TEST(ProcessNames, EditableClassesAndBadStub)
{
    const std::pair<std::uint32_t, const char*> expected[] = {
        {256, "Real Time"}, {128, "High"}, {32, "Normal"}, {64, "Idle"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(GetPriorityClassEntryAt(i).value, expected[i].first);
        EXPECT_EQ(GetPriorityClassEntryAt(i).name, expected[i].second);
    }
    // An index outside 0 to 3 gives a fallback entry instead of failing. Its value, 256, is also
    // that of entry 0, so only the name tells the two apart.
    for (int i : {4, -1, 100}) {
        EXPECT_EQ(GetPriorityClassEntryAt(i).value, 256u);
        EXPECT_EQ(GetPriorityClassEntryAt(i).name, "Bad Stub");
    }
}

TEST(ProcessColumns, CellTexts)
{
    // A value with a name shows the name with the number in brackets; one without shows the number
    // alone.
    EXPECT_EQ(PriorityClassText(32), "Normal (32)");
    EXPECT_EQ(PriorityClassText(16384), "16384");
    EXPECT_EQ(PriorityClassText(0), "0");
    EXPECT_EQ(BasePriorityText(8), "8");
    EXPECT_EQ(BasePriorityText(13), "13");
    EXPECT_EQ(BasePriorityText(15), "Time Critical (15)");
    EXPECT_EQ(HungStateText(HungState::Running), "Running");
    EXPECT_EQ(HungStateText(HungState::NotResponding), "Not Responding");
    EXPECT_EQ(HungStateText(HungState::NotDefined), "Not Defined");
    const std::vector<std::string> headers = {"Module",
                                              "Path",
                                              "Parent Process",
                                              "Threads Count",
                                              "Process Priority",
                                              "Thread Base Priority",
                                              "References",
                                              "State",
                                              "PID",
                                              "User",
                                              "CPU %",
                                              "Memory",
                                              "Virtual",
                                              "Command Line",
                                              "Started",
                                              "Process State"};
    // Whole vectors are compared, so a missing, added or moved header fails here.
    EXPECT_EQ(ProcessColumnHeaders(), headers);
}

// A desktop made of a table: window -> (process, owner, descendants).
class FakeWindows : public CWindowServices {
public:
    // The owner and the descendants are independent entries: naming an owner does not put the
    // window into that owner's descendants, so a test has to fill in both.
    struct Win {
        ProcessId pid;
        WindowId owner;
        std::vector<WindowId> descendants;
        // Empty means that the system cannot tell, which is a different answer from false.
        std::optional<bool> hung;
    };
    // Kept apart from wins because the map sorts by id and also holds windows that are not
    // top-level.
    std::vector<WindowId> order;
    std::map<WindowId, Win> wins;
    bool walkFails = false;
    std::vector<WindowId> closed;

    // With topLevel false the window is known by its id but stays out of the walk, so a query can
    // reach it only as a descendant of another window.
    void Add(WindowId id, ProcessId pid, WindowId owner = kNoWindow, std::vector<WindowId> d = {},
             std::optional<bool> hung = false, bool topLevel = true)
    {
        if (topLevel)
            order.push_back(id);
        wins[id] = {pid, owner, std::move(d), hung};
    }
    void Refresh() override {}
    bool TopLevelWindows(std::vector<WindowId>& out) override
    {
        // Filled even when the walk is set to fail, so a caller that kept the output in spite of
        // the false result would be noticed.
        out = order;
        return !walkFails;
    }
    ProcessId WindowProcessId(WindowId w) override
    {
        auto it = wins.find(w);
        // An unknown window belongs to no process. The lookups below use at() instead, which
        // throws for an id that was never added.
        return it == wins.end() ? kNoProcess : it->second.pid;
    }
    bool HasOwner(WindowId w) override { return wins.at(w).owner != kNoWindow; }
    std::vector<WindowId> DescendantWindows(WindowId w) override { return wins.at(w).descendants; }
    bool IsWindow(WindowId w) override { return wins.count(w) != 0; }
    std::optional<bool> IsHungWindow(WindowId w) override { return wins.at(w).hung; }
    bool SendCloseRequest(WindowId w, std::uint32_t) override
    {
        closed.push_back(w);
        return true;
    }
};

TEST(WindowQueries, CloseListOrderSkipsOtherProcesses)
{
    // Three top-level windows of process 7, the first with two dialogs; another process's
    // window in between and a descendant of another process under process 7's window.
    FakeWindows w;
    w.Add(1, 7, kNoWindow, {11, 12});
    w.Add(11, 7, 1, {}, false, false);
    w.Add(12, 7, 1, {}, false, false);
    w.Add(2, 9, kNoWindow, {});
    w.Add(3, 7, kNoWindow, {31});
    w.Add(31, 9, 3, {}, false, false);
    w.Add(4, 7, kNoWindow, {});
    std::vector<WindowId> list;
    ASSERT_TRUE(BuildCloseList(w, 7, list));
    // Each window is followed by its own descendants before the next top-level one. Windows 2 and
    // 31 belong to process 9 and drop out, although 31 hangs below a window of process 7.
    EXPECT_EQ(list, (std::vector<WindowId>{1, 11, 12, 3, 4}));

    w.walkFails = true;
    EXPECT_FALSE(BuildCloseList(w, 7, list));
    // A failed walk must leave the list empty, neither with the five ids from the first call nor
    // with those the fake has just supplied.
    EXPECT_TRUE(list.empty());
}

TEST(WindowQueries, MainWindowAndHungState)
{
    FakeWindows w;
    // Also marked as hung, so taking this window for the main one would turn process 7 into
    // NotResponding below.
    w.Add(1, 7, /*owner*/ 5, {}, true);  // owned: not the main window
    w.Add(2, 7, kNoWindow, {}, false);
    w.Add(3, 8, kNoWindow, {}, true);
    w.Add(4, 9, kNoWindow, {}, std::nullopt);
    w.Add(5, 10, kNoWindow, {}, false);
    w.Add(6, 11, 5, {}, false);  // only an owned window

    EXPECT_EQ(FindMainWindow(w, 7), 2u);
    EXPECT_EQ(GetHungState(w, 7), HungState::Running);
    EXPECT_EQ(GetHungState(w, 8), HungState::NotResponding);
    EXPECT_EQ(GetHungState(w, 9), HungState::NotDefined);   // the system cannot tell
    EXPECT_EQ(GetHungState(w, 11), HungState::NotDefined);  // no window without an owner
    EXPECT_EQ(GetHungState(w, 12), HungState::NotDefined);  // no window at all
    // Owned windows count here, though GetHungState passes them over: process 11 has a top-level
    // window and still no defined state.
    EXPECT_TRUE(HasTopLevelWindow(w, 11));
    EXPECT_FALSE(HasTopLevelWindow(w, 12));
}

TEST(WindowQueries, NoWindowSystem)
{
    CNullWindowServices none;
    // Starts with an entry to show that the list is emptied even when there is nothing to walk;
    // having no windows counts as success.
    std::vector<WindowId> list{1};
    EXPECT_TRUE(BuildCloseList(none, 1, list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(HasTopLevelWindow(none, 1));
    EXPECT_EQ(GetHungState(none, 1), HungState::NotDefined);
}

}  // namespace
