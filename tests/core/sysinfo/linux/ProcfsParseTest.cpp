// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the stat, status and cmdline parsers of procfs: awkward names, older kernels.
#include <gtest/gtest.h>

#include <string>

#include "sysinfo/linux/ProcfsParse.h"

namespace {

// A stat line with the given name and the fields after it; the rest as the kernel writes them.
std::string StatLine(const std::string& comm, const std::string& tail41 = "0 0")
{
    return "4242 (" + comm +
           ") S 17 4242 4242 0 -1 4194560 120 0 0 0 7 3 0 0 20 -5 4 0 98765 1000 10 "
           "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 2 " +
           tail41 + " 0 0 0 0 0 0 0 0 0 0 0\n";
}

TEST(ProcfsParse, StatFieldsAndAwkwardNames)
{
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
        EXPECT_EQ(st.nice, -5);
        EXPECT_EQ(st.numThreads, 4);
        EXPECT_EQ(st.startTime, 98765u);
    }
}

TEST(ProcfsParse, SchedulingFields)
{
    ProcStat st;
    ASSERT_TRUE(ParseProcStat(StatLine("rt", "9 2"), st));
    EXPECT_EQ(st.rtPriority, 9u);
    EXPECT_EQ(st.policy, 2u);
}

TEST(ProcfsParse, RejectsBrokenStat)
{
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
    ASSERT_TRUE(ParseProcStat("7 (init) S 0 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 55\n", st));
    EXPECT_EQ(st.startTime, 55u);
    EXPECT_EQ(st.policy, 0u);
}

TEST(ProcfsParse, Status)
{
    ProcStatus st;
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
    ASSERT_TRUE(ParseProcStatus("Name:\tx\nTgid:\nbogus line\nPPid:\tabc\n", partial));
    EXPECT_EQ(partial.tgid, -1);
    EXPECT_EQ(partial.ppid, -1);
    EXPECT_FALSE(ParseProcStatus("nothing here\n\n", partial));
}

TEST(ProcfsParse, FirstCmdlineArgument)
{
    using namespace std::string_literals;
    EXPECT_EQ(FirstCmdlineArgument("/usr/bin/sleep\0"
                                   "1000\0"s),
              "/usr/bin/sleep");
    EXPECT_EQ(FirstCmdlineArgument("no nul at all"), "no nul at all");
    EXPECT_EQ(FirstCmdlineArgument(""), "");
}

}  // namespace
