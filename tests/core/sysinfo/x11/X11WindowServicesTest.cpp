// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The X11 window services against a real X server: the display of DISPLAY (scripts/test starts
// Xvfb, with openbox and once without a window manager), and for the server-loss test an Xvfb
// of the test's own. Every test acts only on the clients it started.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>

#include "TestChild.h"
#include "X11Process.h"
#include "sysinfo/linux/LinuxProcessControl.h"
#include "sysinfo/linux/LinuxProcessEnum.h"
#include "sysinfo/WindowServices.h"
#include "sysinfo/x11/X11WindowServices.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

#define REQUIRE_DISPLAY()                                                                          \
    do {                                                                                           \
        if (!HaveDisplay())                                                                        \
            GTEST_SKIP() << "no DISPLAY: the X11 tests run under scripts/test";                    \
    } while (0)

// Refreshes until the process shows `windows` client windows (a window manager takes a moment
// to manage new windows); false after timeoutMs.
bool WaitForWindows(CWindowServices& services, pid_t pid, int windows, int timeoutMs = 5000)
{
    const auto start = Clock::now();
    do {
        services.Refresh();
        const ProcessId p = static_cast<ProcessId>(pid);
        if (services.CountThreadWindows(p, p) == windows)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (SecondsSince(start) * 1000 < timeoutMs);
    return false;
}

std::unique_ptr<X11Process> StartClient(std::vector<std::string> args)
{
    args.insert(args.begin(), HelperPath("kes-x11client"));
    auto p = std::make_unique<X11Process>(args);
    EXPECT_TRUE(p->WaitFor("ready", 5000));
    return p;
}

std::vector<WindowId> WindowsOf(CWindowServices& services, pid_t pid)
{
    std::vector<WindowId> top, mine;
    services.TopLevelWindows(top);
    for (WindowId w : top)
        if (services.WindowProcessId(w) == static_cast<ProcessId>(pid))
            mine.push_back(w);
    return mine;
}

// -- listing (runs with and without a window manager)

TEST(X11Listing, WindowsDialogsOwnersAndCounts)
{
    REQUIRE_DISPLAY();
    CX11WindowServices services;
    auto client = StartClient({"--windows", "3", "--dialogs", "2"});
    ASSERT_TRUE(WaitForWindows(services, client->pid(), 5));
    EXPECT_TRUE(services.Connected());
    const ProcessId pid = static_cast<ProcessId>(client->pid());

    // The dialogs are the first window's descendants, not top-level windows of their own.
    const std::vector<WindowId> top = WindowsOf(services, client->pid());
    ASSERT_EQ(top.size(), 3u);
    for (WindowId w : top) {
        EXPECT_FALSE(services.HasOwner(w));
        EXPECT_TRUE(services.IsWindow(w));
    }
    const std::vector<WindowId> dialogs = services.DescendantWindows(top[0]);
    ASSERT_EQ(dialogs.size(), 2u);
    for (WindowId d : dialogs) {
        EXPECT_TRUE(services.HasOwner(d));
        EXPECT_EQ(services.WindowProcessId(d), pid);
    }
    EXPECT_TRUE(services.DescendantWindows(top[1]).empty());
    EXPECT_EQ(FindMainWindow(services, pid), top[0]);
    EXPECT_TRUE(HasTopLevelWindow(services, pid));

    std::vector<WindowId> closeList;
    ASSERT_TRUE(BuildCloseList(services, pid, closeList));
    EXPECT_EQ(closeList, (std::vector<WindowId>{top[0], dialogs[0], dialogs[1], top[1], top[2]}));

    // Windows belong to the client: the main thread has them all, other ids none.
    EXPECT_EQ(services.CountThreadWindows(pid, pid), 5);
    EXPECT_EQ(services.CountThreadWindows(pid, pid + 1), -1);
    const ProcessId self = static_cast<ProcessId>(::getpid());
    EXPECT_EQ(services.CountThreadWindows(self, self), -1);
    EXPECT_FALSE(HasTopLevelWindow(services, self));
    EXPECT_EQ(GetHungState(services, self), HungState::NotDefined);
    EXPECT_EQ(GetHungState(services, pid), HungState::Running);
}

// -- polite close

TEST(X11Close, OrderTopWindowDialogsNextWindowThenExit)
{
    REQUIRE_DISPLAY();
    CX11WindowServices services;
    CLinuxProcessControl control("/proc", services);
    auto client = StartClient({"--windows", "3", "--dialogs", "2"});
    ASSERT_TRUE(WaitForWindows(services, client->pid(), 5));
    const auto start = Clock::now();
    EXPECT_TRUE(control.RequestClose(KeyOf(client->pid()), 5));
    EXPECT_LT(SecondsSince(start), 3.0);
    std::vector<std::string> log;
    while (auto line = client->ReadLine(2000))
        log.push_back(*line);
    EXPECT_EQ(log, (std::vector<std::string>{"close top0", "close dialog0.0", "close dialog0.1",
                                             "close top1", "close top2", "exit"}));
    EXPECT_TRUE(client->Reap(2000));
}

TEST(X11Close, WindowsThatCannotBeAskedOrRefuse)
{
    REQUIRE_DISPLAY();
    struct Case {
        std::vector<std::string> args;
        const char* expectedFirstLine;  // nullptr: the client hears nothing
    };
    const Case cases[] = {
        {{"--windows", "2", "--no-delete"}, nullptr},
        {{"--windows", "2", "--ignore-close"}, "ignore top0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        CX11WindowServices services;
        CLinuxProcessControl control("/proc", services);
        auto client = StartClient(c.args);
        ASSERT_TRUE(WaitForWindows(services, client->pid(), 2));
        const auto start = Clock::now();
        EXPECT_FALSE(control.RequestClose(KeyOf(client->pid()), 2));
        EXPECT_GE(SecondsSince(start), 1.9);
        const std::optional<std::string> line = client->ReadLine(300);
        if (c.expectedFirstLine)
            EXPECT_EQ(line.value_or(""), c.expectedFirstLine);
        else
            EXPECT_FALSE(line.has_value()) << *line;
        EXPECT_TRUE(client->Alive());
    }
}

TEST(X11Close, WithoutAWaitAWindowlessRequestIsAFailure)
{
    REQUIRE_DISPLAY();
    struct Case {
        std::vector<std::string> args;
        bool takes;  // a window takes the request
    };
    const Case cases[] = {
        {{"--windows", "2", "--dialogs", "1", "--no-delete"}, false},
        {{"--windows", "1", "--ignore-close"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        CX11WindowServices services;
        CLinuxProcessControl control("/proc", services);
        CLinuxProcessEnum processes("/proc", CLinuxProcessEnum::DefaultSystemDirs(), services);
        auto client = StartClient(c.args);
        const int windows = c.takes ? 1 : 3;
        ASSERT_TRUE(WaitForWindows(services, client->pid(), windows));
        const ProcessId pid = static_cast<ProcessId>(client->pid());
        EXPECT_TRUE(HasTopLevelWindow(services, pid));
        // Notify is offered only for a process one of whose windows can be asked.
        EXPECT_EQ(processes.CanRequestClose(pid), c.takes);
        errno = 0;
        EXPECT_EQ(control.RequestClose(KeyOf(client->pid()), 0), c.takes);
        if (!c.takes) {
            EXPECT_EQ(errno, EDESTADDRREQ);
        }
        const std::optional<std::string> line = client->ReadLine(500);
        if (c.takes)
            EXPECT_EQ(line.value_or(""), "ignore top0");
        else
            EXPECT_FALSE(line.has_value()) << *line;
        EXPECT_TRUE(client->Alive());
    }
}

// -- the command-line tool

std::string RunCli(const std::string& args, int& exitCode, double& seconds)
{
    const auto start = Clock::now();
    FILE* p = ::popen((std::string(KES_CLI_PATH) + " " + args + " 2>/dev/null").c_str(), "r");
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    const int status = ::pclose(p);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    seconds = SecondsSince(start);
    return out;
}

// The "State" cell of the row of pid in `kestrum-cli processes --pid`.
std::string CliState(pid_t pid)
{
    int code = 0;
    double seconds = 0;
    std::istringstream lines(RunCli("processes --pid", code, seconds));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(std::to_string(pid) + "\t", 0) != 0)
            continue;
        std::vector<std::string> cells;
        std::istringstream row(line);
        std::string cell;
        while (std::getline(row, cell, '\t'))
            cells.push_back(cell);
        return cells.empty() ? "" : cells.back();
    }
    return "(no row)";
}

TEST(X11Cli, StateColumnAndPoliteKill)
{
    REQUIRE_DISPLAY();
    CX11WindowServices services;
    auto healthy = StartClient({"--windows", "3", "--dialogs", "2"});
    auto stubborn = StartClient({"--windows", "2", "--ignore-close"});
    auto deaf = StartClient({"--windows", "1"});
    ASSERT_TRUE(WaitForWindows(services, healthy->pid(), 5));
    ASSERT_TRUE(WaitForWindows(services, stubborn->pid(), 2));
    ASSERT_TRUE(WaitForWindows(services, deaf->pid(), 1));
    deaf->Signal(SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    EXPECT_EQ(CliState(healthy->pid()), "Running");
    // One snapshot with its short watch: a client that read nothing meanwhile is not responding.
    EXPECT_EQ(CliState(deaf->pid()), "Not Responding");

    int code = 0;
    double seconds = 0;
    RunCli("kill --polite --wait " + std::to_string(stubborn->pid()), code, seconds);
    EXPECT_NE(code, 0);
    EXPECT_GE(seconds, 4.9);
    EXPECT_LT(seconds, 8.0);
    EXPECT_TRUE(stubborn->Alive());

    RunCli("kill --polite --wait " + std::to_string(healthy->pid()), code, seconds);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(healthy->Reap(2000));
}

// The one-shot watch of `kestrum-cli processes` ends as soon as every client has read what the
// snapshot sent it, and watches a client that does not read for the whole time given. It needs
// a display where its own clients are the only ones (scripts/test gives it one): a client of
// another test that stops reading rightly keeps the watch going.
TEST(X11Cli, OneShotWatchEndsOnceTheClientsRead)
{
    REQUIRE_DISPLAY();
    CX11WindowServices services;
    auto reader = StartClient({"--windows", "2"});
    auto deaf = StartClient({"--windows", "1"});
    ASSERT_TRUE(WaitForWindows(services, reader->pid(), 2));
    ASSERT_TRUE(WaitForWindows(services, deaf->pid(), 1));
    const auto reads = static_cast<ProcessId>(reader->pid());
    double fastest = 1e9;
    for (int i = 0; i < 5; ++i) {
        // Past the ping interval, so that each snapshot pings the client again.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        CX11WindowServices once;
        once.Refresh();
        const auto start = Clock::now();
        once.Settle(1000);
        fastest = std::min(fastest, SecondsSince(start));
        EXPECT_EQ(GetHungState(once, reads), HungState::Running);
    }
    EXPECT_LT(fastest, 0.015) << "no fixed wait for a client that reads at once";

    deaf->Signal(SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CX11WindowServices once;
    once.Refresh();
    const auto start = Clock::now();
    once.Settle(300);
    EXPECT_GE(SecondsSince(start), 0.29);
    EXPECT_EQ(GetHungState(once, static_cast<ProcessId>(deaf->pid())), HungState::NotResponding);
    EXPECT_EQ(GetHungState(once, reads), HungState::Running);
}

// -- the not-responding test

// The tracker can only date unread data from a sample: a client that a loaded machine kept from
// reading the ping of the sample before the stop is rightly dated from that sample, one snapshot
// period before the stop, so seen from the stop the judgement may come that much earlier.
constexpr double kEarliestHungAfterStop = 5.0 - 1.0 - 0.1;

// Snapshots every second until `until` seconds have passed; the times (seconds since start)
// at which the process read NotResponding.
std::vector<double> HungTimes(CWindowServices& services, pid_t pid, double until,
                              Clock::time_point start, std::vector<HungState>* states = nullptr)
{
    std::vector<double> hung;
    auto next = Clock::now();
    while (SecondsSince(start) < until) {
        services.Refresh();
        const HungState s = GetHungState(services, static_cast<ProcessId>(pid));
        if (states)
            states->push_back(s);
        if (s == HungState::NotResponding)
            hung.push_back(SecondsSince(start));
        next += std::chrono::seconds(1);
        std::this_thread::sleep_until(next);
    }
    return hung;
}

TEST(X11Hung, ClientThatStopsReading)
{
    REQUIRE_DISPLAY();
    CX11WindowServices services;
    auto client = StartClient({"--windows", "1"});
    ASSERT_TRUE(WaitForWindows(services, client->pid(), 1));
    EXPECT_TRUE(HungTimes(services, client->pid(), 2.0, Clock::now()).empty());
    client->Signal(SIGUSR1);
    const auto stopped = Clock::now();
    const std::vector<double> hung = HungTimes(services, client->pid(), 6.5, stopped);
    ASSERT_FALSE(hung.empty());
    EXPECT_GE(hung.front(), kEarliestHungAfterStop);
    EXPECT_LE(hung.front(), 6.5);
}

TEST(X11Hung, QtWindowStoppedThenContinued)
{
    REQUIRE_DISPLAY();
    if (::access(HelperPath("kes-qtwindow").c_str(), X_OK) != 0)
        GTEST_SKIP() << "kes-qtwindow was not built (no Qt Widgets)";
    CX11WindowServices services;
    X11Process qt({HelperPath("kes-qtwindow")});
    ASSERT_TRUE(qt.WaitFor("ready", 10000));
    ASSERT_TRUE(WaitForWindows(services, qt.pid(), 1));
    EXPECT_TRUE(HungTimes(services, qt.pid(), 2.0, Clock::now()).empty());

    qt.Signal(SIGSTOP);
    const auto stopped = Clock::now();
    std::vector<HungState> states;
    const std::vector<double> hung = HungTimes(services, qt.pid(), 6.5, stopped, &states);
    ASSERT_FALSE(hung.empty());
    EXPECT_GE(hung.front(), kEarliestHungAfterStop);
    EXPECT_LE(hung.front(), 6.5);
    for (std::size_t i = 0; i + hung.size() < states.size(); ++i)
        EXPECT_EQ(states[i], HungState::Running) << "snapshot " << i;

    qt.Signal(SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    services.Refresh();
    EXPECT_EQ(GetHungState(services, static_cast<ProcessId>(qt.pid())), HungState::Running);
}

TEST(X11Hung, IdleQtWindowNeverReadsNotRespondingForAMinute)
{
    REQUIRE_DISPLAY();
    if (::access(HelperPath("kes-qtwindow").c_str(), X_OK) != 0)
        GTEST_SKIP() << "kes-qtwindow was not built (no Qt Widgets)";
    CX11WindowServices services;
    X11Process qt({HelperPath("kes-qtwindow")});
    ASSERT_TRUE(qt.WaitFor("ready", 10000));
    ASSERT_TRUE(WaitForWindows(services, qt.pid(), 1));
    std::vector<HungState> states;
    const std::vector<double> hung = HungTimes(services, qt.pid(), 60.0, Clock::now(), &states);
    EXPECT_TRUE(hung.empty()) << "first at " << hung.front() << " s";
    EXPECT_GE(states.size(), 55u);
    for (HungState s : states)
        EXPECT_EQ(s, HungState::Running);
}

// -- losing the server

// An Xvfb of the test's own; the display number it picked comes back through -displayfd.
class OwnXvfb {
public:
    explicit OwnXvfb(const std::string& display = {})
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::vector<std::string> argv = {"/usr/bin/Xvfb"};
        if (!display.empty())
            argv.push_back(display);
        argv.insert(argv.end(), {"-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                 "-noreset", "-screen", "0", "640x480x24"});
        m_proc = std::make_unique<X11Process>(argv);
        ::close(fds[1]);
        std::string number;
        char ch;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        ::close(fds[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    const std::string& display() const { return m_display; }
    void Kill()
    {
        m_proc->Signal(SIGKILL);
        m_proc->Reap(5000);
    }

private:
    std::unique_ptr<X11Process> m_proc;
    std::string m_display;
};

TEST(X11Server, KilledUnderASnapshotLoopThenBack)
{
    if (::access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "no Xvfb";
    auto server = std::make_unique<OwnXvfb>();
    ASSERT_FALSE(server->display().empty());
    const std::string display = server->display();
    CX11WindowServices services(display);
    {
        X11Process client({HelperPath("kes-x11client"), "--windows", "2"}, {{"DISPLAY", display}});
        ASSERT_TRUE(client.WaitFor("ready", 5000));
        ASSERT_TRUE(WaitForWindows(services, client.pid(), 2));
        const ProcessId pid = static_cast<ProcessId>(client.pid());

        std::atomic<bool> stop{false};
        std::atomic<int> loops{0};
        std::atomic<double> longest{0};
        std::thread loop([&] {
            while (!stop) {
                const auto t = Clock::now();
                services.Refresh();
                HasTopLevelWindow(services, pid);
                GetHungState(services, pid);
                longest = std::max(longest.load(), SecondsSince(t));
                ++loops;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        server->Kill();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int before = loops;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_GT(loops.load(), before) << "the snapshot loop stopped";
        stop = true;
        loop.join();
        EXPECT_LT(longest.load(), 1.5);

        services.Refresh();
        std::vector<WindowId> top{1};
        EXPECT_TRUE(services.TopLevelWindows(top));
        EXPECT_TRUE(top.empty());
        EXPECT_FALSE(services.Connected());
        EXPECT_FALSE(HasTopLevelWindow(services, pid));
        EXPECT_EQ(GetHungState(services, pid), HungState::NotDefined);
        EXPECT_EQ(services.CountThreadWindows(pid, pid), -1);
        services.SendCloseRequest(1, 1000);
        services.Settle(100);
    }

    // A server on the same display again: the next snapshots connect to it.
    server = std::make_unique<OwnXvfb>(display);
    ASSERT_EQ(server->display(), display);
    X11Process client({HelperPath("kes-x11client"), "--windows", "1"}, {{"DISPLAY", display}});
    ASSERT_TRUE(client.WaitFor("ready", 5000));
    EXPECT_TRUE(WaitForWindows(services, client.pid(), 1));
    EXPECT_TRUE(services.Connected());
    server->Kill();
}

TEST(X11Server, NoDisplayMeansNoWindows)
{
    // A display nobody serves: every query answers "no windows" at once.
    CX11WindowServices services(":4242");
    const auto start = Clock::now();
    for (int i = 0; i < 3; ++i)
        services.Refresh();
    EXPECT_LT(SecondsSince(start), 1.0);
    std::vector<WindowId> top{1};
    EXPECT_TRUE(services.TopLevelWindows(top));
    EXPECT_TRUE(top.empty());
    EXPECT_FALSE(services.Connected());
    const ProcessId self = static_cast<ProcessId>(::getpid());
    EXPECT_EQ(GetHungState(services, self), HungState::NotDefined);
    std::vector<WindowId> list;
    EXPECT_TRUE(BuildCloseList(services, self, list));
    EXPECT_TRUE(list.empty());
}

}  // namespace
