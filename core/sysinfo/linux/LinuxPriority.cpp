// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Priority classes and base priorities from scheduling policy and nice values, and back.
#include "sysinfo/linux/LinuxPriority.h"

#include <algorithm>

#include "sysinfo/ProcessEnum.h"

namespace {

// Maps scheduling policy and nice values to priority classes and back by fixed rules, with no
// system calls. Reading turns a SchedState into a class or a thread's base priority; setting turns
// a class into a SchedTarget for the caller to apply. ClassNice serves both directions, so
// changing a value there also shifts thread levels.
constexpr std::uint32_t kSchedFifo = 1;
constexpr std::uint32_t kSchedRr = 2;
constexpr std::uint32_t kSchedIdle = 5;
constexpr std::uint32_t kSchedDeadline = 6;

bool IsRealTimePolicy(std::uint32_t policy)
{
    return policy == kSchedFifo || policy == kSchedRr || policy == kSchedDeadline;
}

}  // namespace

std::uint32_t PriorityClassFromSched(const SchedState& s)
{
    // Policy goes first: a real-time thread has a nice value too, which must not pick its class.
    if (IsRealTimePolicy(s.policy))
        return kRealtimePriorityClass;
    if (s.policy == kSchedIdle || s.nice >= 12)
        return kIdlePriorityClass;
    if (s.nice >= 4)
        return kBelowNormalPriorityClass;
    if (s.nice >= -4)
        return kNormalPriorityClass;
    if (s.nice >= -12)
        return kAboveNormalPriorityClass;
    return kHighPriorityClass;
}

std::int32_t ClassBasePriority(std::uint32_t priorityClass)
{
    switch (priorityClass) {
    case kIdlePriorityClass: return 4;
    case kBelowNormalPriorityClass: return 6;
    case kNormalPriorityClass: return 8;
    case kAboveNormalPriorityClass: return 10;
    case kHighPriorityClass: return 13;
    case kRealtimePriorityClass: return 24;
    default: return 0;
    }
}

std::int32_t ClassNice(std::uint32_t priorityClass)
{
    switch (priorityClass) {
    case kIdlePriorityClass: return 16;
    case kBelowNormalPriorityClass: return 8;
    case kAboveNormalPriorityClass: return -8;
    case kHighPriorityClass: return -16;
    // Normal, Real Time and unknown values share this 0, so it cannot show whether a class is
    // valid.
    default: return 0;
    }
}

std::int32_t ThreadBasePriority(std::uint32_t processClass, const SchedState& thread)
{
    if (IsRealTimePolicy(thread.policy))
        return std::min<std::int32_t>(31, 15 + static_cast<std::int32_t>(thread.rtPriority));
    const bool rtClass = processClass == kRealtimePriorityClass;
    // Tested before the clamp, which would give an Idle class thread at nice 19 base 4 - 2 = 2,
    // not 1.
    if (thread.policy == kSchedIdle || thread.nice >= 19)
        return rtClass ? 16 : 1;
    if (thread.nice <= -20)
        return rtClass ? 31 : 15;
    // Below Normal with a thread at nice 5: 8 - 5 = 3, clamped to 2, giving 6 + 2 = 8.
    const std::int32_t level = std::clamp(ClassNice(processClass) - thread.nice, -2, 2);
    const std::int32_t base = ClassBasePriority(processClass);
    // An unknown class counts as Normal.
    return (base != 0 ? base : 8) + level;
}

bool SchedTargetForClass(std::uint32_t priorityClass, SchedTarget& out)
{
    if (priorityClass == kRealtimePriorityClass) {
        // Priority 9 reads back as 15 + 9 = 24, the Real Time base.
        out = {true, 9, 0};
        return true;
    }
    // On failure out stays unchanged.
    if (ClassBasePriority(priorityClass) == 0)
        return false;
    out = {false, 0, ClassNice(priorityClass)};
    return true;
}
