// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the priority classes on Linux scheduling: class of a process, round trip, thread base.
#include <gtest/gtest.h>

#include "sysinfo/linux/LinuxPriority.h"
#include "sysinfo/ProcessEnum.h"

namespace {

// Pins down how Linux scheduling settings translate to priority classes and back, and how a
// thread's base level follows from its class and its own settings. The policy numbers are the
// kernel's. One table goes from settings to class, a loop sends each class to settings and back,
// and a last table covers single threads.
constexpr std::uint32_t OTHER = 0, FIFO = 1, RR = 2, BATCH = 3, IDLE = 5, DEADLINE = 6;

TEST(LinuxPriority, ClassFromMainThread)
{
    // The nice values sit on both edges of each band: 12 to 19 is idle, 4 to 11 below normal, -4
    // to 3 normal, -12 to -5 above normal, -20 to -13 high. The idle and real-time policies decide
    // the class whatever the nice value.
    struct Case {
        SchedState s;
        std::uint32_t cls;
        std::int32_t base;
    } cases[] = {
        {{OTHER, 0, 19}, kIdlePriorityClass, 4},
        {{OTHER, 0, 12}, kIdlePriorityClass, 4},
        {{IDLE, 0, 0}, kIdlePriorityClass, 4},
        {{OTHER, 0, 11}, kBelowNormalPriorityClass, 6},
        {{OTHER, 0, 4}, kBelowNormalPriorityClass, 6},
        {{OTHER, 0, 3}, kNormalPriorityClass, 8},
        {{BATCH, 0, 0}, kNormalPriorityClass, 8},
        {{OTHER, 0, -4}, kNormalPriorityClass, 8},
        {{OTHER, 0, -5}, kAboveNormalPriorityClass, 10},
        {{OTHER, 0, -12}, kAboveNormalPriorityClass, 10},
        {{OTHER, 0, -13}, kHighPriorityClass, 13},
        {{OTHER, 0, -20}, kHighPriorityClass, 13},
        {{RR, 9, 0}, kRealtimePriorityClass, 24},
        {{FIFO, 50, 0}, kRealtimePriorityClass, 24},
        {{DEADLINE, 0, 0}, kRealtimePriorityClass, 24},
    };
    for (const Case& c : cases) {
        const std::uint32_t cls = PriorityClassFromSched(c.s);
        EXPECT_EQ(cls, c.cls) << "policy " << c.s.policy << " nice " << c.s.nice;
        EXPECT_EQ(ClassBasePriority(cls), c.base);
    }
}

TEST(LinuxPriority, EveryClassReadsBackAsItself)
{
    for (std::uint32_t cls :
         {kIdlePriorityClass, kBelowNormalPriorityClass, kNormalPriorityClass,
          kAboveNormalPriorityClass, kHighPriorityClass, kRealtimePriorityClass}) {
        SchedTarget t;
        ASSERT_TRUE(SchedTargetForClass(cls, t));
        // The target holds no policy number, so one is rebuilt here from its real-time flag before
        // reading the class back.
        const SchedState s{t.realTime ? RR : OTHER, t.rtPriority, t.nice};
        EXPECT_EQ(PriorityClassFromSched(s), cls);
    }
    SchedTarget t;
    // Values that are not a class must be refused, not mapped to a near one.
    EXPECT_FALSE(SchedTargetForClass(0, t));
    EXPECT_FALSE(SchedTargetForClass(33, t));
}

TEST(LinuxPriority, ThreadBasePriority)
{
    // One nice step from the class's own value moves the base one level: high sits at -16, so -17
    // gives 13 + 1 = 14. Real-time priority counts from 9, so FIFO 1 gives 24 - 8 = 16 even in the
    // normal class.
    struct Case {
        std::uint32_t cls;
        SchedState thread;
        std::int32_t base;
    } cases[] = {
        {kNormalPriorityClass, {OTHER, 0, 0}, 8},
        {kNormalPriorityClass, {OTHER, 0, -1}, 9},
        {kNormalPriorityClass, {OTHER, 0, -7}, 10},  // clamped at Highest
        {kNormalPriorityClass, {OTHER, 0, 5}, 6},    // clamped at Lowest
        {kNormalPriorityClass, {OTHER, 0, 19}, 1},   // Idle level
        {kNormalPriorityClass, {IDLE, 0, 0}, 1},
        {kNormalPriorityClass, {OTHER, 0, -20}, 15},  // Time Critical
        {kHighPriorityClass, {OTHER, 0, -16}, 13},
        {kHighPriorityClass, {OTHER, 0, -17}, 14},
        {kIdlePriorityClass, {OTHER, 0, 16}, 4},
        {kIdlePriorityClass, {OTHER, 0, 17}, 3},
        {kRealtimePriorityClass, {RR, 9, 0}, 24},
        {kRealtimePriorityClass, {FIFO, 99, 0}, 31},  // at most 31
        {kRealtimePriorityClass, {OTHER, 0, 19}, 16},
        {kRealtimePriorityClass, {OTHER, 0, -20}, 31},
        {kNormalPriorityClass, {FIFO, 1, 0}, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreadBasePriority(c.cls, c.thread), c.base)
            << "class " << c.cls << " policy " << c.thread.policy << " nice " << c.thread.nice;
}

}  // namespace
