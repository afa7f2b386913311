// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The table between priority classes and Linux scheduling policies and nice values.
#pragma once

#include <cstdint>

// Priority classes on Linux. Linux has no priority class: a thread has a scheduling policy
// and a nice value (nice is per thread, so a class is applied to every thread of a process and
// read back from the main thread). This is the one table between the two.
//
//   class (Windows value)   set as                     read back from the main thread as
//   Idle          64        nice 16                    SCHED_IDLE, or nice 12..19
//   Below Normal  16384     nice 8                     nice 4..11
//   Normal        32        nice 0                     nice -4..3
//   Above Normal  32768     nice -8                    nice -12..-5
//   High          128       nice -16                   nice -20..-13
//   Real Time     256       SCHED_RR priority 9        SCHED_FIFO, SCHED_RR or SCHED_DEADLINE
//
// Nice classes are set with SCHED_OTHER (a SCHED_BATCH thread keeps its policy).
//
// Base priorities follow the Windows levels: a process's base priority is its class base
// (Idle 4, Below Normal 6, Normal 8, Above Normal 10, High 13, Real Time 24). A thread's is the
// class base plus its level, level = clamp(class nice - thread nice, -2, 2); a thread at nice 19
// (or SCHED_IDLE) has the Idle level (base 1, 16 in the Real Time class) and one at nice -20 the
// Time Critical level (base 15, 31 in the Real Time class). A real-time thread has
// 15 + its real-time priority, at most 31.

struct SchedState {
    std::uint32_t policy = 0;      // SCHED_OTHER 0, FIFO 1, RR 2, BATCH 3, IDLE 5, DEADLINE 6
    std::uint32_t rtPriority = 0;  // 1..99 for FIFO and RR
    std::int32_t nice = 0;         // -20..19
};

// The class of a main thread's scheduling state.
std::uint32_t PriorityClassFromSched(const SchedState& s);
// The class's base priority level; 0 for a value that is not a class.
std::int32_t ClassBasePriority(std::uint32_t priorityClass);
// The nice value a class is set as (Real Time: 0, the nice its non-real-time threads keep).
std::int32_t ClassNice(std::uint32_t priorityClass);
// A thread's base priority in a process of the given class.
std::int32_t ThreadBasePriority(std::uint32_t processClass, const SchedState& thread);

// What a class is set as; false for a value that is not a class.
struct SchedTarget {
    bool realTime = false;  // SCHED_RR with rtPriority, else a nice class
    std::uint32_t rtPriority = 0;
    std::int32_t nice = 0;
};
bool SchedTargetForClass(std::uint32_t priorityClass, SchedTarget& out);
