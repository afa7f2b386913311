// Kestrum - process viewer and task manager.
#include <gtest/gtest.h>

#include "sysinfo/linux/LinuxPriority.h"
#include "sysinfo/ProcessEnum.h"

namespace {

constexpr std::uint32_t OTHER = 0, FIFO = 1, RR = 2, BATCH = 3, IDLE = 5, DEADLINE = 6;

TEST(LinuxPriority, ClassFromMainThread)
{
    struct Case {
        SchedState s;
        std::uint32_t cls;
        std::int32_t base;
    } cases[] = {
        {{OTHER, 0, 19}, IDLE_PRIORITY_CLASS, 4},
        {{OTHER, 0, 12}, IDLE_PRIORITY_CLASS, 4},
        {{IDLE, 0, 0}, IDLE_PRIORITY_CLASS, 4},
        {{OTHER, 0, 11}, BELOW_NORMAL_PRIORITY_CLASS, 6},
        {{OTHER, 0, 4}, BELOW_NORMAL_PRIORITY_CLASS, 6},
        {{OTHER, 0, 3}, NORMAL_PRIORITY_CLASS, 8},
        {{BATCH, 0, 0}, NORMAL_PRIORITY_CLASS, 8},
        {{OTHER, 0, -4}, NORMAL_PRIORITY_CLASS, 8},
        {{OTHER, 0, -5}, ABOVE_NORMAL_PRIORITY_CLASS, 10},
        {{OTHER, 0, -12}, ABOVE_NORMAL_PRIORITY_CLASS, 10},
        {{OTHER, 0, -13}, HIGH_PRIORITY_CLASS, 13},
        {{OTHER, 0, -20}, HIGH_PRIORITY_CLASS, 13},
        {{RR, 9, 0}, REALTIME_PRIORITY_CLASS, 24},
        {{FIFO, 50, 0}, REALTIME_PRIORITY_CLASS, 24},
        {{DEADLINE, 0, 0}, REALTIME_PRIORITY_CLASS, 24},
    };
    for (const Case& c : cases) {
        const std::uint32_t cls = PriorityClassFromSched(c.s);
        EXPECT_EQ(cls, c.cls) << "policy " << c.s.policy << " nice " << c.s.nice;
        EXPECT_EQ(ClassBasePriority(cls), c.base);
    }
}

TEST(LinuxPriority, EveryClassReadsBackAsItself)
{
    for (std::uint32_t cls : {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                              ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS,
                              REALTIME_PRIORITY_CLASS}) {
        SchedTarget t;
        ASSERT_TRUE(SchedTargetForClass(cls, t));
        const SchedState s{t.realTime ? RR : OTHER, t.rtPriority, t.nice};
        EXPECT_EQ(PriorityClassFromSched(s), cls);
    }
    SchedTarget t;
    EXPECT_FALSE(SchedTargetForClass(0, t));
    EXPECT_FALSE(SchedTargetForClass(33, t));
}

TEST(LinuxPriority, ThreadBasePriority)
{
    struct Case {
        std::uint32_t cls;
        SchedState thread;
        std::int32_t base;
    } cases[] = {
        {NORMAL_PRIORITY_CLASS, {OTHER, 0, 0}, 8},
        {NORMAL_PRIORITY_CLASS, {OTHER, 0, -1}, 9},
        {NORMAL_PRIORITY_CLASS, {OTHER, 0, -7}, 10},     // clamped at Highest
        {NORMAL_PRIORITY_CLASS, {OTHER, 0, 5}, 6},       // clamped at Lowest
        {NORMAL_PRIORITY_CLASS, {OTHER, 0, 19}, 1},      // Idle level
        {NORMAL_PRIORITY_CLASS, {IDLE, 0, 0}, 1},
        {NORMAL_PRIORITY_CLASS, {OTHER, 0, -20}, 15},    // Time Critical
        {HIGH_PRIORITY_CLASS, {OTHER, 0, -16}, 13},
        {HIGH_PRIORITY_CLASS, {OTHER, 0, -17}, 14},
        {IDLE_PRIORITY_CLASS, {OTHER, 0, 16}, 4},
        {IDLE_PRIORITY_CLASS, {OTHER, 0, 17}, 3},
        {REALTIME_PRIORITY_CLASS, {RR, 9, 0}, 24},
        {REALTIME_PRIORITY_CLASS, {FIFO, 99, 0}, 31},    // at most 31
        {REALTIME_PRIORITY_CLASS, {OTHER, 0, 19}, 16},
        {REALTIME_PRIORITY_CLASS, {OTHER, 0, -20}, 31},
        {NORMAL_PRIORITY_CLASS, {FIFO, 1, 0}, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreadBasePriority(c.cls, c.thread), c.base)
            << "class " << c.cls << " policy " << c.thread.policy << " nice " << c.thread.nice;
}

}  // namespace
