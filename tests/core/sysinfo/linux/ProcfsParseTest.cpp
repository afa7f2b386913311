// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the stat, status and cmdline parsers of procfs: awkward names, older kernels.
#include <gtest/gtest.h>

#include <string>

#include "sysinfo/linux/ProcfsParse.h"

namespace {

// A stat line with the given name and the fields after it; the rest as the kernel writes them.
std::string StatLine(const std::string& comm, const std::string& tail41 = "0 0")
{
    // The name is field 2 and the text after the closing parenthesis starts at field 3, so utime 7
    // and stime 3 are fields 14 and 15, and the start time 98765 is field 22. The literal stops
    // after field 39, which makes tail41 supply fields 40 and 41; adding or dropping a number
    // before it would shift what the scheduling test reads.
    return "4242 (" + comm +
           ") S 17 4242 4242 0 -1 4194560 120 0 0 0 7 3 0 0 20 -5 4 0 98765 1000 10 "
           "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 2 " +
           tail41 + " 0 0 0 0 0 0 0 0 0 0 0\n";
}

TEST(ProcfsParse, StatFieldsAndAwkwardNames)
{
    // The kernel writes the name unescaped, so a parser has to end it at the last ")" of the line.
    // For "a) b (c" the line starts "4242 (a) b (c) S 17"; stopping at the first ")" would give
    // the name "a" and take "b" for the state. An empty name is valid too.
    struct Case {
        const char* comm;
    } cases[] = {{"sleep"}, {"Web Content"}, {"a) b (c"}, {"x)"}, {"(("}, {"two\nlines"}, {""}};
    for (const Case& c : cases) {
        ProcStat st;
        ASSERT_TRUE(ParseProcStat(StatLine(c.comm), st)) << c.comm;
        EXPECT_EQ(st.comm, c.comm);
        EXPECT_EQ(st.pid, 4242);
        EXPECT_EQ(st.state, 'S');
        EXPECT_EQ(st.ppid, 17);
        EXPECT_EQ(st.flags, 4194560u);
        EXPECT_EQ(st.utime, 7u);
        EXPECT_EQ(st.stime, 3u);
        // Nice can be below zero, so it has to be read as signed, unlike flags.
        EXPECT_EQ(st.nice, -5);
        EXPECT_EQ(st.numThreads, 4);
        EXPECT_EQ(st.startTime, 98765u);
    }
}

TEST(ProcfsParse, SchedulingFields)
{
    ProcStat st;
    // "9 2" lands in fields 40 and 41: real-time priority first, then policy.
    ASSERT_TRUE(ParseProcStat(StatLine("rt", "9 2"), st));
    EXPECT_EQ(st.rtPriority, 9u);
    EXPECT_EQ(st.policy, 2u);
}

TEST(ProcfsParse, RejectsBrokenStat)
{
    // The lines with a bad pid, a two-letter state or negative flags carry 20 numbers after the
    // state, enough to reach field 23, so it is the bad field and not a short line that gets them
    // refused. A minus sign itself is no error: the -1 in field 8 of StatLine parses.
    const char* bad[] = {
        "",
        "4242 sleep S 1",                                                  // no parentheses
        "4242 (sleep S 1 2 3",                                             // no closing parenthesis
        ") 4242 (x",                                                       // ")" before "("
        "x (sleep) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",  // pid not a number
        "4242 (sleep) S 1 2 3 4 5 6",                                      // cut before field 22
        "4242 (sleep) SS 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",
        "4242 (sleep) S 1 2 3 4 5 -6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",  // negative flags
    };
    for (const char* text : bad) {
        ProcStat st;
        EXPECT_FALSE(ParseProcStat(text, st)) << text;
    }
}

TEST(ProcfsParse, OlderKernelsWithoutSchedulingFields)
{
    ProcStat st;
    // The line ends exactly at field 22, the shortest form accepted; the policy it lacks reads as
    // 0.
    ASSERT_TRUE(ParseProcStat("7 (init) S 0 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 55\n", st));
    EXPECT_EQ(st.startTime, 55u);
    EXPECT_EQ(st.policy, 0u);
}

TEST(ProcfsParse, Status)
{
    ProcStatus st;
    // Tgid 300 and Pid 301 differ, as for a thread that is not the group leader, so mixing up the
    // two keys would show here.
    ASSERT_TRUE(ParseProcStatus("Name:\tsleep\nUmask:\t0022\nState:\tt (tracing stop)\n"
                                "Tgid:\t300\nNgid:\t0\nPid:\t301\nPPid:\t1\nTracerPid:\t999\n"
                                "Uid:\t1000\t1000\t1000\t1000\nThreads:\t3\n",
                                st));
    EXPECT_EQ(st.name, "sleep");
    EXPECT_EQ(st.state, 't');
    EXPECT_EQ(st.tgid, 300);
    EXPECT_EQ(st.ppid, 1);
    EXPECT_EQ(st.tracerPid, 999);
    EXPECT_EQ(st.realUid, 1000);
    EXPECT_EQ(st.threads, 3);

    ProcStatus partial;
    // A key without a value or with a non-number leaves its field at -1 and does not fail the
    // whole parse; the line without a colon is skipped.
    ASSERT_TRUE(ParseProcStatus("Name:\tx\nTgid:\nbogus line\nPPid:\tabc\n", partial));
    EXPECT_EQ(partial.tgid, -1);
    EXPECT_EQ(partial.ppid, -1);
    EXPECT_FALSE(ParseProcStatus("nothing here\n\n", partial));
}

TEST(ProcfsParse, FirstCmdlineArgument)
{
    using namespace std::string_literals;
    // The literal is split because "\01000" in one piece would be read as the octal escape \010
    // followed by "00". The s suffix keeps the embedded NULs, where a plain const char* would end
    // at the first.
    EXPECT_EQ(FirstCmdlineArgument("/usr/bin/sleep\0"
                                   "1000\0"s),
              "/usr/bin/sleep");
    EXPECT_EQ(FirstCmdlineArgument("no nul at all"), "no nul at all");
    EXPECT_EQ(FirstCmdlineArgument(""), "");
}

}  // namespace

namespace {

TEST(ProcfsParse, MemoryFieldsOfStat)
{
    ProcStat st;
    ASSERT_TRUE(ParseProcStat(StatLine("mem"), st));
    EXPECT_EQ(st.vsize, 1000u);  // field 23, bytes
    EXPECT_EQ(st.rss, 10);       // field 24, pages
}

TEST(ProcfsParse, ProcessStateLetters)
{
    // Case matters: 'T' is stopped but 't' is traced. Letters without a state of their own, such
    // as 'W', map to Unknown.
    const std::pair<char, ProcessState> cases[] = {
        {'R', ProcessState::Running}, {'S', ProcessState::Sleeping}, {'D', ProcessState::DiskSleep},
        {'T', ProcessState::Stopped}, {'t', ProcessState::Traced},   {'Z', ProcessState::Zombie},
        {'I', ProcessState::Idle},    {'X', ProcessState::Dead},     {'x', ProcessState::Dead},
        {'W', ProcessState::Unknown}, {'?', ProcessState::Unknown}};
    for (const auto& [letter, state] : cases)
        EXPECT_EQ(ProcessStateFromLetter(letter), state) << letter;
}

TEST(ProcfsParse, JoinedCommandLines)
{
    // The explicit lengths keep the NULs in the string: "sleep", NUL, "100", NUL makes 10 bytes.
    // The final NUL ends the last argument and adds no trailing space. Spaces inside an argument
    // are not quoted, so "a b" and "c" join to the same text as three arguments would.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("sleep\0"
                     "100\0",
                     10),
         "sleep 100"},
        {std::string("a b\0c\0", 6), "a b c"},
        {std::string("rewritten title", 15), "rewritten title"},  // no NUL at all
        {std::string("x\0\0y\0", 5), "x  y"},                     // an empty argument
        {"", ""},                                                 // zombie, kernel thread
    };
    for (const auto& [raw, joined] : cases)
        EXPECT_EQ(JoinCmdlineArguments(raw), joined);
}

TEST(ProcfsParse, BootTimeAndCpuLineOfProcStat)
{
    // The "cpu0" line has other numbers than the "cpu" line, so picking the wrong one changes the
    // sums.
    const std::string stat = "cpu  100 20 30 400 50 6 7 8 9 10\n"
                             "cpu0 50 10 15 200 25 3 3 4 0 0\n"
                             "intr 12345 0 0\n"
                             "btime 1700000000\n"
                             "processes 4242\n";
    std::int64_t boot = 0;
    ASSERT_TRUE(ParseBootTime(stat, boot));
    EXPECT_EQ(boot, 1700000000);
    CpuTimes cpu;
    ASSERT_TRUE(ParseCpuTimes(stat, cpu));
    // user nice system idle iowait irq softirq steal; guest time is inside user and nice.
    EXPECT_EQ(cpu.total, 100u + 20 + 30 + 400 + 50 + 6 + 7 + 8);
    // Busy is the total without idle and iowait: 621 - 400 - 50 = 171.
    EXPECT_EQ(cpu.busy, 100u + 20 + 30 + 6 + 7 + 8);

    // Each text has to fail in both parsers: the cpu lines hold no btime, and the bare "btime" has
    // neither a value nor a cpu line.
    const char* bad[] = {"", "cpu0 1 2 3 4\n", "cpu 1 2\n", "cpu 1 2 x 4\n", "btime\n"};
    for (const char* text : bad) {
        CpuTimes c;
        EXPECT_FALSE(ParseCpuTimes(text, c)) << text;
        std::int64_t b = 0;
        EXPECT_FALSE(ParseBootTime(text, b)) << text;
    }
}

TEST(ProcfsParse, MemInfo)
{
    MemInfo m;
    ASSERT_TRUE(ParseMemInfo("MemTotal:       16000000 kB\n"
                             "MemFree:         1000000 kB\n"
                             "MemAvailable:    9000000 kB\n"
                             "Buffers:          100000 kB\n",
                             m));
    EXPECT_EQ(m.totalBytes, 16000000ull * 1024);
    EXPECT_EQ(m.availableBytes, 9000000ull * 1024);
    // Kernels before MemAvailable: free, buffers and page cache.
    ASSERT_TRUE(
        ParseMemInfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 30 kB\n", m));
    // 100 + 20 + 30 = 150 kB. m still held the 9000000 kB of the parse before, so the fallback has
    // to overwrite it.
    EXPECT_EQ(m.availableBytes, 150u * 1024);
    // Never more available than there is.
    ASSERT_TRUE(ParseMemInfo("MemTotal: 10 kB\nMemAvailable: 20 kB\n", m));
    EXPECT_EQ(m.availableBytes, 10u * 1024);
    EXPECT_FALSE(ParseMemInfo("MemFree: 100 kB\n", m));
    EXPECT_FALSE(ParseMemInfo("MemTotal: many kB\n", m));
    // Twenty nines exceed the 64-bit maximum of about 1.8e19, so the number is refused and not
    // wrapped or clamped.
    EXPECT_FALSE(ParseMemInfo("MemTotal: 99999999999999999999 kB\n", m));
}

}  // namespace
