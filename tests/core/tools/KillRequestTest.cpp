// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the kill request and its worker on children the test starts, of screen placement and
// of file dialog names and filters.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "TestChild.h"
#include "sysinfo/linux/LinuxProcessEnum.h"
#include "tools/KillRequest.h"
#include "tools/ProcessActs.h"
#include "util/FileDialogName.h"
#include "util/ScreenPlacement.h"

namespace {

// Records what a request asked of its windows; the report box answers as told.
class RecordingHost : public CKillRequestHost {
public:
    // Both flags are read without the lock, so a test sets them before it starts the request.
    bool dialogExists = false;
    bool keepReports = true;

    bool DialogExists() override { return dialogExists; }
    void RefreshList() override { Note(refreshes); }
    void Beep() override { Note(beeps); }
    bool ReportFailure(const std::string& text) override
    {
        {
            // The inner block frees the mutex before Note takes it again; a std::mutex is not
            // recursive, so holding it across the call would deadlock. The text is also stored
            // before the count goes up, so a test woken by the count finds it in place.
            std::lock_guard<std::mutex> lock(m_mutex);
            reportText = text;
        }
        Note(reports);
        return keepReports;
    }
    void DisableReports() override { Note(disables); }

    // Waits until the request has told something (a worker's request).
    bool WaitForAny(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is checked before the first wait, so a worker that was done before this
        // call is not missed. False means that ms milliseconds passed with all three counts still
        // at zero; disables does not count as an answer.
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return refreshes + beeps + reports > 0; });
    }

    int refreshes = 0, beeps = 0, reports = 0, disables = 0;
    std::string reportText;

private:
    // The count changes under the mutex that the waiting test holds while it checks the sum, so no
    // wake-up falls between its check and its sleep.
    void Note(int& counter)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++counter;
        m_cv.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

CLinuxProcessEnum& Processes()
{
    // Built at the first call and kept until the program ends, so it outlives the body of every
    // test that hands it to a request.
    static CLinuxProcessEnum e;
    return e;
}

// A hard kill of the process whose failure is reported naming path, or only beeps.
KillRequestParams HardKill(const ProcessKey& process, bool report, std::string path)
{
    // The fields not set here, among them polite and end, keep their defaults; the tests of End
    // set theirs afterwards.
    KillRequestParams params;
    params.process = process;
    params.report = report;
    params.path = std::move(path);
    return params;
}

KillRequestParams Notify(const ProcessKey& process, bool report, std::string path)
{
    KillRequestParams params = HardKill(process, report, std::move(path));
    params.polite = true;
    return params;
}

}  // namespace

TEST(KillRequest, MakeCarriesIdentityFixedWaitAndReportText)
{
    // The pid 1234 and start time 99 are invented. The request is only built and never started,
    // which is also why a null host will do.
    const ProcessKey key{1234, 99};
    KillRequest r = MakeKillRequest(Notify(key, true, "/usr/bin/sleep"), Processes(), nullptr);
    EXPECT_TRUE(r.polite);
    EXPECT_EQ(r.process, key);
    EXPECT_EQ(r.waitSeconds, 5);
    EXPECT_EQ(r.reportText, "/usr/bin/sleep");
    // With reports off the path "/x" is dropped, and the text stays empty.
    EXPECT_EQ(MakeKillRequest(HardKill(key, false, "/x"), Processes(), nullptr).reportText, "");
}

TEST(KillRequest, WorkerEndsTheProcessAndRefreshesTheListOnceTheDialogHasGone)
{
    TestChild child;
    auto host = std::make_shared<RecordingHost>();
    // The false at the end puts the request on a worker, so the outcome is known only through the
    // host, not through the return value or an exit code.
    ASSERT_TRUE(StartKillRequest(
        MakeKillRequest(HardKill(KeyOf(child.pid()), true, "/bin/sleep"), Processes(), host),
        false));
    // The counts mean nothing before this wait has succeeded: until then a refresh count of 0
    // could just be a worker that is still busy.
    ASSERT_TRUE(host->WaitForAny(10000));
    EXPECT_EQ(host->refreshes, 1);
    EXPECT_EQ(host->beeps + host->reports, 0);
    EXPECT_TRUE(child.Reap(2000));
}

TEST(KillRequest, WaitedRequestWithOpenDialogSendsNoRefresh)
{
    TestChild child;
    auto host = std::make_shared<RecordingHost>();
    // Apart from the waited start, this is the only difference from the test above, where the same
    // kill led to one refresh.
    host->dialogExists = true;
    // Starts at a value that is neither of the two expected results, so the 0 below must have been
    // written by the request.
    int exitCode = -1;
    ASSERT_TRUE(StartKillRequest(
        MakeKillRequest(HardKill(KeyOf(child.pid()), true, "/bin/sleep"), Processes(), host), true,
        &exitCode));
    // A waited request has finished when the call returns, so the exit code and the counts can be
    // read without WaitForAny.
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(host->refreshes, 0);
    EXPECT_TRUE(child.Reap(2000));
}

TEST(KillRequest, FailuresReportOrBeepAndNeverHitAnotherProcess)
{
    TestChild child;
    // The same id with another start time: a process that was replaced. Nothing is done to
    // the one that has the id now.
    ProcessKey stale = KeyOf(child.pid());
    // The child still runs under this pid. A request that compared the pid alone would end it, and
    // the Alive checks below would fail.
    stale.startTime += 1;
    // The last three numbers are the calls the host must have seen. In the third row the box is
    // shown once and answers false, so there is one report, one DisableReports and no beep.
    struct Case {
        const char* name;
        bool report;
        bool keepReports;
        int beeps, reports, disables;
    } cases[] = {
        {"no report: beep", false, true, 1, 0, 0},
        {"report kept", true, true, 0, 1, 0},
        {"report switched off in the box", true, false, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each row, so the counts start from zero.
        auto host = std::make_shared<RecordingHost>();
        host->keepReports = c.keepReports;
        int exitCode = -1;
        ASSERT_TRUE(StartKillRequest(
            MakeKillRequest(HardKill(stale, c.report, "/opt/a b/sleep"), Processes(), host), true,
            &exitCode));
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(host->beeps, c.beeps);
        EXPECT_EQ(host->reports, c.reports);
        EXPECT_EQ(host->disables, c.disables);
        EXPECT_EQ(host->refreshes, 0);
        if (c.report) {
            // The path goes into the text as it is, without quotes around its space, and the
            // system's reason follows after an empty line.
            EXPECT_EQ(host->reportText, "Cant kill\n/opt/a b/sleep.\n\nNo such process.");
        }
    }
    EXPECT_TRUE(child.Alive());

    // The same on a worker.
    auto host = std::make_shared<RecordingHost>();
    // Reports are off, so the beep is the sign that WaitForAny wakes on. The polite request has to
    // respect the start time just as the hard kill does.
    ASSERT_TRUE(
        StartKillRequest(MakeKillRequest(Notify(stale, false, "/x"), Processes(), host), false));
    ASSERT_TRUE(host->WaitForAny(10000));
    EXPECT_EQ(host->beeps, 1);
    EXPECT_TRUE(child.Alive());
}

// Runs body in a child process as user nobody; what it returns comes back as text.
std::string AsNobody(const std::function<std::string()>& body)
{
    // The pipe carries the result because a forked child works on its own copy of the memory:
    // whatever body changes there is lost to the parent.
    int fds[2];
    if (::pipe(fds) != 0)
        return "(no pipe)";
    // The child leaves through _exit, which runs no destructors and no exit handlers. A normal
    // return would let it carry on with the test and clean up objects, such as a TestChild, that
    // belong to the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Sent back unchanged when one of the id changes fails, so the caller's comparison shows
        // the cause.
        std::string out = "(cannot become nobody)";
        // The group goes first, since a process that has given up root may no longer change it
        // freely. Setting the real, effective and saved ids together leaves no way back to root.
        if (::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0)
            out = body();
        ::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its own write end by now. While a write end stays open anywhere, read
    // waits for more data instead of returning 0, and the loop below would not end.
    std::string out;
    char buf[256];
    // Takes up to 256 bytes at a time and stops at 0, the end of the data, or at a negative
    // result, an error.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    // The child has been waited for, so it leaves no zombie. Its exit status is ignored; a failure
    // shows only in the text.
    return out;
}

TEST(KillRequest, RefusedKillReportsTheReasonWithThePathOrTheName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process another user may not touch";
    // Started with root's ids, so a signal from the process that became nobody is refused with
    // EPERM.
    TestChild child;
    const ProcessKey key = KeyOf(child.pid());
    ProcessKey stale = key;
    stale.startTime += 1;
    // An empty path makes the text fall back to the name. The last row expects "No such process"
    // although nobody could not signal the child either: the stale start time decides before the
    // permission does.
    struct Case {
        ProcessKey process;
        const char* path;
        const char* text;
    } cases[] = {
        {key, "/usr/bin/sleep", "Cant kill\n/usr/bin/sleep.\n\nPermission denied."},
        {key, "", "Cant kill\nsleep.\n\nPermission denied."},  // a row without a path
        {stale, "", "Cant kill\nsleep.\n\nNo such process."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string shown = AsNobody([&] {
            // The host is made inside the forked child because its counts would not be visible
            // from the parent.
            auto host = std::make_shared<RecordingHost>();
            int exitCode = -1;
            KillRequestParams params = HardKill(c.process, true, c.path);
            params.name = "sleep";
            // The explicit std::string matters: every return of this lambda must have the same
            // type, and a bare literal would not.
            if (!StartKillRequest(MakeKillRequest(params, Processes(), host), true, &exitCode))
                return std::string("(not started)");
            // A wrong outcome is returned as text, since a gtest failure recorded in the forked
            // child would not reach the parent's results.
            if (exitCode != 1 || host->beeps != 0 || host->reports != 1)
                return "(exit " + std::to_string(exitCode) + ", beeps " +
                       std::to_string(host->beeps) + ")";
            return host->reportText;
        });
        EXPECT_EQ(shown, c.text);
    }
    EXPECT_TRUE(child.Alive());
}

// A request for several processes: each is ended by its own key, one that was replaced is
// skipped, and one report sums up the failures.
TEST(KillRequest, SeveralProcessesOneSummaryAndAStaleKeySkipped)
{
    // These two are left alone by the loop and are ended by the last part of the test. The
    // survivor lends its pid to the stale key and must outlive every request.
    TestChild first;
    TestChild second;
    TestChild survivor;
    ProcessKey stale = KeyOf(survivor.pid());
    stale.startTime += 1;
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end ? "End" : "Kill");
        // Each round ends its children, so the next one needs new ones.
        TestChild a;
        TestChild b;
        KillRequestParams params;
        params.end = end;
        params.report = true;
        // The stale target stands in the middle, so ending b shows that a failure does not stop
        // the rest. Its name holds a real escape byte, which the report must show as the four
        // characters \x1b rather than send to a terminal.
        params.targets = {{KeyOf(a.pid()), "a"}, {stale, "sleep\x1b[2J"}, {KeyOf(b.pid()), "b"}};
        auto host = std::make_shared<RecordingHost>();
        int exitCode = -1;
        ASSERT_TRUE(StartKillRequest(MakeKillRequest(params, Processes(), host), true, &exitCode));
        // One failure among three is enough for exit code 1, even though the other two processes
        // ended.
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(host->reports, 1);
        EXPECT_EQ(host->beeps, 0);
        EXPECT_EQ(host->refreshes, 1);  // two of them ended: the list shows it
        EXPECT_EQ(host->reportText, "1 of 3 processes could not be ended:\nsleep\\x1b[2J (" +
                                        std::to_string(survivor.pid()) + "): no such process.");
        EXPECT_TRUE(a.Reap(2000));
        EXPECT_TRUE(b.Reap(2000));
        EXPECT_TRUE(survivor.Alive());
    }
    // All ended: no report; without the report flag a failure only beeps.
    KillRequestParams params;
    params.targets = {{KeyOf(first.pid()), "first"}, {KeyOf(second.pid()), "second"}};
    auto host = std::make_shared<RecordingHost>();
    ASSERT_TRUE(StartKillRequest(MakeKillRequest(params, Processes(), host), false));
    ASSERT_TRUE(host->WaitForAny(10000));
    EXPECT_EQ(host->refreshes, 1);
    EXPECT_EQ(host->reports + host->beeps, 0);
    EXPECT_TRUE(first.Reap(2000));
    EXPECT_TRUE(second.Reap(2000));
    // The same parameters with only the stale key left. The new host is needed because the old one
    // already counted a refresh.
    params.targets = {{stale, "sleep"}};
    host = std::make_shared<RecordingHost>();
    ASSERT_TRUE(StartKillRequest(MakeKillRequest(params, Processes(), host), true));
    EXPECT_EQ(host->beeps, 1);
    EXPECT_EQ(host->reports, 0);
    EXPECT_TRUE(survivor.Alive());
}

// The End of one process: a TERM, and the kill after the time-out for one that ignores it.
TEST(KillRequest, EndAsksTheProcessToExitAndKillsItAfterTheTimeOut)
{
    TestChild plain;
    KillRequestParams params = HardKill(KeyOf(plain.pid()), true, "/bin/testchild");
    params.end = true;
    auto host = std::make_shared<RecordingHost>();
    int exitCode = -1;
    ASSERT_TRUE(StartKillRequest(MakeKillRequest(params, Processes(), host), true, &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(plain.Reap(2000));

    // This program ignores TERM, so only the kill that follows can end it.
    TestChild stubborn = TestChild::Program({SignalChildPath(), "--ignore-term"}, true);
    params = HardKill(KeyOf(stubborn.pid()), true, "/bin/testchild");
    params.end = true;
    // One second keeps the test short. A process that had to be killed still counts as ended: exit
    // code 0 and no report.
    params.killAfterSeconds = 1;
    host = std::make_shared<RecordingHost>();
    ASSERT_TRUE(StartKillRequest(MakeKillRequest(params, Processes(), host), true, &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(host->reports, 0);
    EXPECT_TRUE(stubborn.Reap(2000));
}

TEST(ProcessActs, ListAndSummaryTexts)
{
    std::vector<ActTarget> targets;
    // Seventeen targets, 101 to 117. The list shows the first fifteen, up to 115, and sums up the
    // other two in "and 2 more". The tab in the first name must come out as a backslash and a t,
    // so that each target stays readable on its line.
    for (ProcessId pid = 101; pid <= 117; ++pid)
        targets.push_back({{pid, 1}, pid == 101 ? "tab\there" : "sleep"});
    std::string expected = "tab\\there (101)";
    for (ProcessId pid = 102; pid <= 115; ++pid)
        expected += "\nsleep (" + std::to_string(pid) + ")";
    expected += "\nand 2 more";
    EXPECT_EQ(TargetListText(targets), expected);
    // Exactly as many targets as the list has lines: all fit, and no closing line is added.
    targets.resize(kActListLines);
    EXPECT_EQ(TargetListText(targets).find("more"), std::string::npos);
    EXPECT_EQ(TargetListText({{{7, 1}, "one"}}), "one (7)");

    // With a total of one the heading names "The process" instead of a count.
    EXPECT_EQ(FailureSummaryText("suspended", 1, {{{{7, 1}, "one"}, EPERM}}),
              "The process could not be suspended:\none (7): permission denied.");
    std::vector<ActFailure> failures;
    // Sixteen failures are one more than the list shows, hence "and 1 more". The total of 20
    // appears only in the heading.
    for (ProcessId pid = 1; pid <= 16; ++pid)
        failures.push_back({{{pid, 1}, "x"}, ESRCH});
    const std::string many = FailureSummaryText("sent TERM (15)", 20, failures);
    EXPECT_EQ(many.substr(0, many.find('\n')), "16 of 20 processes could not be sent TERM (15):");
    EXPECT_EQ(many.substr(many.rfind('\n') + 1), "and 1 more");
}

// The acts run side by side: a hundred acts of 50 ms each take far less than five seconds, and
// each failure carries its own act's errno.
TEST(ProcessActs, ActOnEachRunsEveryActWithItsOwnResult)
{
    std::vector<ActTarget> targets;
    for (ProcessId pid = 1; pid <= 100; ++pid)
        targets.push_back({{pid, 1}, "p"});
    const auto t = std::chrono::steady_clock::now();
    const std::vector<ActFailure> failures = ActOnEach(targets, [](const ProcessKey& key) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set after the sleep and directly before the return, because a call in between could
        // change errno. Each thread has its own errno, so acts running at the same time do not
        // overwrite each other's value.
        errno = static_cast<int>(key.pid);
        // True is success, so the pids divisible by 3 fail: 3, 6 and so on up to 99, which makes
        // 33.
        return key.pid % 3 != 0;
    });
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count(), 2.0);
    ASSERT_EQ(failures.size(), 33u);
    for (std::size_t i = 0; i < failures.size(); ++i) {
        // The failures come in the order of the targets, whichever act finished first: index 0 is
        // pid 3 and index 32 is pid 99.
        EXPECT_EQ(failures[i].target.process.pid, 3 * (i + 1));
        EXPECT_EQ(failures[i].error, static_cast<int>(3 * (i + 1)));
    }
    // The act would fail every time, so an empty result shows that it was not called for an empty
    // list.
    EXPECT_TRUE(ActOnEach({}, [](const ProcessKey&) { return false; }).empty());
}

TEST(ScreenPlacement, KeepsTheWindowOnTheArea)
{
    // The window is 200 by 100 in an area of 800 by 600, so its corner may go no further than 800
    // - 200 = 600 across and 600 - 100 = 500 down. A wanted 790 therefore becomes 600, while the
    // other coordinate stays as it was.
    struct Case {
        ScreenPoint wanted;
        ScreenPoint placed;
    } cases[] = {
        {{100, 50}, {100, 50}},    // fits
        {{-20, -5}, {0, 0}},       // negative coordinates become 0
        {{790, 100}, {600, 100}},  // pulled in from the right edge
        {{100, 590}, {100, 500}},  // and from the bottom
        {{2000, 2000}, {600, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampToArea(c.wanted, 200, 100, 800, 600), c.placed)
            << c.wanted.x << "," << c.wanted.y;
    // A window larger than the area would have a negative limit, 800 - 900 = -100. The 0 wins, so
    // the top left corner stays visible.
    EXPECT_EQ(ClampToArea({50, 50}, 900, 700, 800, 600), (ScreenPoint{0, 0}));
}

TEST(FileDialogName, ReplacesCharactersThatCannotStandInAName)
{
    // Each character is replaced by itself: the colon and the backslash give two underscores, not
    // one.
    EXPECT_EQ(FileDialogInitialName("D:\\x.txt"), "D__x.txt");
    EXPECT_EQ(FileDialogInitialName("a/b?c\"d>e<f|g"), "a_b_c_d_e_f_g");
    EXPECT_EQ(FileDialogInitialName("sleep - Modules.txt"), "sleep - Modules.txt");
}

TEST(FileDialogName, ParsesTheFilterText)
{
    // Names and patterns alternate between the bars, and the double bar ends the text without
    // adding an empty entry. "*.*" turns into "*", since as a plain wildcard it would leave out
    // files without a dot.
    const auto f = ParseFileDialogFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].name, "Text Files (*.txt)");
    EXPECT_EQ(f[0].patterns, std::vector<std::string>{"*.txt"});
    EXPECT_EQ(f[1].patterns, std::vector<std::string>{"*"});
    const auto two = ParseFileDialogFilter("Programs|*.exe;*.com||");
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].patterns, (std::vector<std::string>{"*.exe", "*.com"}));
    EXPECT_TRUE(ParseFileDialogFilter("").empty());
}
