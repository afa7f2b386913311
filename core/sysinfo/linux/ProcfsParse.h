// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Parsers of procfs files (stat, status, cmdline) on the bytes as read, with no file access.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sysinfo/ProcessEnum.h"

// Parsers of procfs files, on the bytes as read (no file access here, so they can be fuzzed).

// /proc/PID/stat (and /proc/PID/task/TID/stat). Field numbers as in proc(5).
struct ProcStat {
    std::int32_t pid = 0;          // 1
    std::string comm;              // 2, without the parentheses; may hold any byte
    char state = '?';              // 3
    std::int32_t ppid = 0;         // 4
    std::uint32_t flags = 0;       // 9, PF_* of the kernel
    std::uint64_t utime = 0;       // 14, clock ticks
    std::uint64_t stime = 0;       // 15, clock ticks
    std::int32_t priority = 0;     // 18
    std::int32_t nice = 0;         // 19
    std::int32_t numThreads = 0;   // 20
    std::uint64_t startTime = 0;   // 22, clock ticks since boot
    std::uint64_t vsize = 0;       // 23, bytes of virtual memory
    std::int64_t rss = 0;          // 24, resident pages (the kernel prints it signed)
    std::uint32_t rtPriority = 0;  // 40
    std::uint32_t policy = 0;      // 41, SCHED_*
};

inline constexpr std::uint32_t kPfKthread = 0x00200000;  // PF_KTHREAD

// The name runs from the first "(" to the last ")": a name may hold spaces, parentheses and
// newlines, but the fields after it cannot hold ")". False when the text is not a stat line
// with at least the fields up to 22; fields 40 and 41 are optional (older kernels).
bool ParseProcStat(std::string_view text, ProcStat& out);

// The state of field 3 of stat: R running, S sleeping, D disk sleep, T stopped, t traced,
// Z zombie, I idle, X and x dead; any other letter is Unknown.
ProcessState ProcessStateFromLetter(char letter);

// /proc/PID/status: the "Key:\tvalue" lines the program uses.
struct ProcStatus {
    std::string name;             // Name: (the kernel escapes "\n" and "\\" in it)
    char state = '?';             // State: first letter
    std::int32_t tgid = -1;       // Tgid:
    std::int32_t ppid = -1;       // PPid:
    std::int32_t tracerPid = -1;  // TracerPid:
    std::int32_t threads = -1;    // Threads:
    std::int64_t realUid = -1;    // Uid: first value
};

// Unknown lines are skipped; a line without a value leaves its field at its initial value.
// False when no line was recognised.
bool ParseProcStatus(std::string_view text, ProcStatus& out);

// The arguments of a /proc/PID/cmdline text joined by single spaces: the NUL after each argument
// becomes a space, the last one is dropped. A process that rewrote its command line may leave
// no NULs (one argument) or runs of them (empty arguments, each giving its space).
std::string JoinCmdlineArguments(std::string_view cmdline);

// "btime" of /proc/stat: the boot time in seconds since the epoch; false without one.
bool ParseBootTime(std::string_view procStat, std::int64_t& out);

// The aggregate "cpu" line of /proc/stat, clock ticks: busy is every field but idle and iowait
// (guest time is already counted in user and nice, so fields 9 and 10 are left out).
struct CpuTimes {
    std::uint64_t busy = 0;
    std::uint64_t total = 0;
};
// False without a "cpu " line of at least four numbers.
bool ParseCpuTimes(std::string_view procStat, CpuTimes& out);

// /proc/meminfo: MemTotal and MemAvailable, in bytes (the file gives kB). False without
// MemTotal; without MemAvailable (kernels before 3.14) it is MemFree + Buffers + Cached.
struct MemInfo {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};
bool ParseMemInfo(std::string_view text, MemInfo& out);

// The first argument of a /proc/PID/cmdline text (arguments separated by NUL bytes).
std::string_view FirstCmdlineArgument(std::string_view cmdline);

// The file name of a Linux path: Linux file names may hold "\", so only "/" separates here.
std::string_view LinuxFileName(std::string_view path);

// Whether a procfs entry name is a process (or thread) id: digits only.
bool IsPidName(const char* name);
