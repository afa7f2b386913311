// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the further columns' texts, names and sort values, and of the system summary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "processlist/ProcessColumns.h"
#include "processlist/SystemLoadText.h"
#include "sysinfo/SystemLoad.h"

namespace {

// Each size moves to the largest unit that leaves at least 1 and is then printed with one decimal:
// 12897280 / 1048576 is 12.2998 and prints as 12.3. Below 1024 the plain count is shown without a
// decimal.
TEST(ProcessColumnTexts, ByteSizes)
{
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {900 * 1024, "900.0 KiB"},
        {1024 * 1024 - 1, "1.0 MiB"},  // 1023.999 KiB rounds up into the next unit
        {12897280, "12.3 MiB"},
        {3435973837ull, "3.2 GiB"},
        {1ull << 40, "1.0 TiB"},
        {5000ull << 40, "5000.0 TiB"},  // no unit beyond TiB
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ByteSizeText(bytes), text) << bytes;
    // The exact text never changes unit; it groups the digits in threes from the right with
    // blanks, and zero still gets its digit.
    EXPECT_EQ(ExactBytesText(12897280), "12 897 280 bytes");
    EXPECT_EQ(ExactBytesText(0), "0 bytes");
}

TEST(ProcessColumnTexts, CpuStartedAndStates)
{
    // A negative share stands for "no reading" and gives an empty text, so it stays distinct from
    // a process that really used 0.0.
    EXPECT_EQ(CpuPercentText(-1), "");
    EXPECT_EQ(CpuPercentText(0), "0.0");
    EXPECT_EQ(CpuPercentText(12.49), "12.5");
    EXPECT_EQ(CpuPercentText(250), "250.0");  // several cores' worth

    const LocalDateTime started{2026, 12, 18, 9, 5, 7};
    // On the same calendar day the time alone is enough, with its seconds; otherwise the date
    // appears and the seconds go.
    EXPECT_EQ(StartedText(started, LocalDateTime{2026, 12, 18, 23, 0, 0}), "09:05:07");
    // What counts is the calendar day, not the hours passed: less than 15 hours lie between the
    // two, but midnight does too.
    EXPECT_EQ(StartedText(started, LocalDateTime{2026, 12, 19, 0, 0, 1}), "2026-12-18 09:05");
    // Day and month are equal here and only the year differs, so the year has to be part of the
    // comparison. It also shows that a start later than "now" gets its date.
    EXPECT_EQ(StartedText(started, LocalDateTime{2025, 12, 18, 9, 5, 7}), "2026-12-18 09:05");
    EXPECT_EQ(StartedText(0, 1700000000), "");  // unknown start

    // The letter matters only for the Unknown state, where it is shown as it is, "W" for 'W'; with
    // no letter at all the text falls back to "?".
    struct Case {
        ProcessState state;
        char letter;
        const char* text;
    } cases[] = {{ProcessState::Running, 'R', "Running"},
                 {ProcessState::Sleeping, 'S', "Sleeping"},
                 {ProcessState::DiskSleep, 'D', "Disk Sleep"},
                 {ProcessState::Stopped, 'T', "Stopped"},
                 {ProcessState::Traced, 't', "Traced"},
                 {ProcessState::Zombie, 'Z', "Zombie"},
                 {ProcessState::Idle, 'I', "Idle"},
                 {ProcessState::Dead, 'X', "Dead"},
                 {ProcessState::Unknown, 'W', "W"},
                 {ProcessState::Unknown, '\0', "?"}};
    for (const Case& c : cases)
        EXPECT_EQ(ProcessStateText(c.state, c.letter), c.text) << c.letter;
}

TEST(ProcessColumnTexts, StartedInTheLocalTimeZone)
{
    // 2023-11-14 22:13:20 UTC; UTC+2 (POSIX "EET-2" has no DST rules here) puts it on the 15th.
    const char* old = std::getenv("TZ");
    // The value is copied before setenv, which may overwrite or move the text getenv pointed to.
    // After that, the old pointer serves only to tell a variable that was unset from one that was
    // empty.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // One hour after the start it is 23:13:20, still the 14th; two hours after, it is 00:13:20 on
    // the 15th, so the next line expects the date.
    EXPECT_EQ(StartedText(1700000000, 1700000000 + 3600), "22:13:20");
    EXPECT_EQ(StartedText(1700000000, 1700000000 + 7200), "2023-11-14 22:13");
    ::setenv("TZ", "XYZ-2", 1);
    ::tzset();
    // POSIX counts the offset westwards, so "-2" means two hours ahead of UTC and the start falls
    // at 00:13:20 on the 15th.
    EXPECT_EQ(StartedText(1700000000, 1700000000 + 3600), "00:13:20");
    // Two hours before the start is 22:13:20 on the 14th in this zone, another local day, though
    // in UTC both moments share the 14th.
    EXPECT_EQ(StartedText(1700000000, 1700000000 - 7200), "2023-11-15 00:13");
    // TZ belongs to the whole process, so it is put back for the tests that follow. The checks
    // above are EXPECT and not ASSERT, so a failed one doesn't skip this.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(ProcessColumnNames, EveryColumnHasANameThatFindsIt)
{
    // The position in this list is the column's number in the enum, so a new column needs its name
    // at the same place here.
    const char* names[] = {"module",
                           "path",
                           "parent-process",
                           "threads-count",
                           "process-priority",
                           "thread-base-priority",
                           "references",
                           "state",
                           "pid",
                           "user",
                           "cpu",
                           "memory",
                           "virtual",
                           "command-line",
                           "started",
                           "process-state"};
    // This has to be an ASSERT: the loop below indexes names by column number and would run past
    // the end if a name were absent.
    ASSERT_EQ(std::size(names),
              static_cast<std::size_t>(ColumnIndex(ProcessColumn::ProcessColumnCount)));
    for (int i = 0; i < ColumnIndex(ProcessColumn::ProcessColumnCount); ++i) {
        const auto c = static_cast<ProcessColumn>(i);
        EXPECT_EQ(ProcessColumnName(c), names[i]);
        ProcessColumn found{};
        ASSERT_TRUE(FindProcessColumn(names[i], found)) << names[i];
        EXPECT_EQ(found, c);
        EXPECT_FALSE(ProcessColumnHeader(c).empty());
    }
    ProcessColumn none{};
    // Names match exactly, in lower case and with hyphens; the empty text finds no column.
    for (const char* bad : {"", "PID", "Pid", "cpu%", "command line", "process_state"})
        EXPECT_FALSE(FindProcessColumn(bad, none)) << bad;
    EXPECT_EQ(kClassicProcessColumnCount, 8);
}

TEST(ProcessSortValues, SizesSharesAndTimesSortByValue)
{
    // The values are picked so that sorting by text would give the wrong order: "1.2 MiB" comes
    // before "900.0 KiB" and "10.0" before "9.5", while 921600 < 1258291 and 9.5 < 10.0.
    ProcessRow small, large, blank, idle;
    idle.cpuPercent = 0;
    small.rssBytes = 900 * 1024;  // "900.0 KiB"
    large.rssBytes = 1258291;     // "1.2 MiB"
    small.cpuPercent = 9.5;
    large.cpuPercent = 10.0;
    blank.cpuPercent = -1;
    small.startedAt = 100;
    large.startedAt = 200;
    EXPECT_LT(*ProcessSortValue(small, ProcessColumn::ColMemory),
              *ProcessSortValue(large, ProcessColumn::ColMemory));
    EXPECT_LT(*ProcessSortValue(small, ProcessColumn::ColCpu),
              *ProcessSortValue(large, ProcessColumn::ColCpu));
    // A process without a reading (-1) sorts below one that is idle at 0, although its cell is
    // blank.
    EXPECT_LT(*ProcessSortValue(blank, ProcessColumn::ColCpu),
              *ProcessSortValue(idle, ProcessColumn::ColCpu));
    EXPECT_LT(*ProcessSortValue(small, ProcessColumn::ColStarted),
              *ProcessSortValue(large, ProcessColumn::ColStarted));
    // The classic columns and the plain numbers sort by their texts as before.
    for (ProcessColumn c : {ProcessColumn::ColModule, ProcessColumn::ColParentProcess,
                            ProcessColumn::ColState, ProcessColumn::ColPid})
        EXPECT_FALSE(ProcessSortValue(small, c).has_value());
}

TEST(SystemLoad, SamplesAndSummaryText)
{
    namespace fs = std::filesystem;
    // The process id in the folder's name keeps test runs at the same time out of each other's
    // files.
    const fs::path root = fs::temp_directory_path() / ("kes-load-" + std::to_string(::getpid()));
    fs::create_directories(root);
    auto write = [&](const char* name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the sampler reads it; each call replaces the former content.
        std::ofstream(root / name) << text;
    };
    write("stat", "cpu  100 0 100 800 0 0 0 0 0 0\ncpu0 100 0 100 800 0 0 0 0 0 0\n");
    write("meminfo", "MemTotal: 16252928 kB\nMemFree: 1 kB\nMemAvailable: 12897280 kB\n");
    CSystemLoadSampler sampler(root.string());
    const SystemLoad first = sampler.Sample();
    // A share needs two readings, so the first sample has none and reports a negative value; the
    // summary then leaves the CPU part out.
    EXPECT_LT(first.cpuPercent, 0);
    ASSERT_TRUE(first.haveMemory);
    EXPECT_EQ(first.memoryTotalBytes, 16252928ull * 1024);
    // Used memory is the total less MemAvailable: 3355648 kB, or 3.2 GiB. The MemFree of 1 kB
    // would show up at once if it were taken instead.
    EXPECT_EQ(first.memoryUsedBytes, (16252928ull - 12897280) * 1024);
    EXPECT_EQ(SystemLoadText(first), "Memory 3.2 GiB of 15.5 GiB");
    // 250 of the next 1000 ticks busy.
    write("stat", "cpu  300 0 150 1550 0 0 0 0 0 0\n");
    const SystemLoad second = sampler.Sample();
    // The total went from 1000 to 2000 ticks and the idle time from 800 to 1550, which leaves 250
    // of 1000 busy.
    EXPECT_NEAR(second.cpuPercent, 25.0, 1e-9);
    EXPECT_EQ(SystemLoadText(second), "CPU 25.0%  Memory 3.2 GiB of 15.5 GiB");
    // Counters that went back start over.
    write("stat", "cpu  10 0 10 100 0 0 0 0 0 0\n");
    EXPECT_LT(sampler.Sample().cpuPercent, 0);
    fs::remove_all(root);
    // With the folder gone neither file can be read, and the summary is empty rather than a row of
    // zeros.
    EXPECT_EQ(SystemLoadText(CSystemLoadSampler(root.string()).Sample()), "");
}

// Two readings of Windows' system times (100 ns units, all processors): the kernel time holds
// the idle time, so a nearly idle system reads nearly 0 %, not nearly 100 %.
TEST(SystemLoad, CpuShareOfTwoKernelUserIdleReadings)
{
    struct Case {
        std::uint64_t idle1, kernel1, user1, idle2, kernel2, user2;
        double percent;
    } cases[] = {
        // 1000 more, 990 of it idle: 1 % busy.
        {800, 900, 100, 1790, 1895, 105, 1.0},
        // 1000 more, 250 busy (150 kernel, 100 user).
        {800, 900, 100, 1550, 1800, 200, 25.0},
        // All busy, none idle.
        {0, 500, 500, 0, 1000, 1000, 100.0},
        // No time passed, and an idle counter that went back: cannot be told.
        {800, 900, 100, 800, 900, 100, -1},
        {800, 900, 100, 700, 1900, 100, -1},
    };
    for (const Case& c : cases) {
        // Total is kernel + user and busy is that less idle. In the first case busy goes from 200
        // to 210 and total from 1000 to 2000, so 10 / 1000 gives 1 %.
        const CpuTimeSplit before = SplitKernelUserIdle(c.idle1, c.kernel1, c.user1);
        const CpuTimeSplit after = SplitKernelUserIdle(c.idle2, c.kernel2, c.user2);
        // In the last case busy would grow by 1100 while the total grows by 1000, a share of 110
        // %; -1 is expected instead.
        EXPECT_NEAR(CpuPercentBetween(before, after), c.percent, 1e-9) << c.idle2;
    }
    const CpuTimeSplit split = SplitKernelUserIdle(800, 900, 100);
    EXPECT_EQ(split.busy, 200u);
    EXPECT_EQ(split.total, 1000u);
}

}  // namespace
