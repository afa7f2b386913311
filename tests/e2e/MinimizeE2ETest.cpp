// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Minimizing the program as the window manager does it (xdotool windowminimize), on a real X
// server with openbox: without a tray host the window is iconic; with one (trayer, started and
// stopped here) it goes to the tray.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "E2eSupport.h"

extern char** environ;

namespace {

const std::string kTitle = "Kestrum 5.25 - www.kestrum.example";

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// The id of the first window titled exactly so and of the program's class; empty when none.
std::string FindMainWindow()
{
    const std::string tree = Capture("xwininfo -root -tree 2>/dev/null");
    const std::size_t at = tree.find("\"" + kTitle + "\": (\"kestrum\"");
    if (at == std::string::npos)
        return {};
    const std::size_t lineStart = tree.rfind('\n', at) + 1;
    const std::size_t i = tree.find("0x", lineStart);
    std::size_t j = i;
    while (j < tree.size() &&
           (std::isxdigit(static_cast<unsigned char>(tree[j])) || tree[j] == 'x'))
        ++j;
    return tree.substr(i, j - i);
}

// WM_STATE as xprop reads it: "Normal", "Iconic", "Withdrawn"; empty without one.
std::string WmState(const std::string& window)
{
    const std::string out = Capture("xprop -id " + window + " WM_STATE 2>/dev/null");
    const std::string key = "window state: ";
    const std::size_t at = out.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + key.size();
    return out.substr(begin, out.find('\n', begin) - begin);
}

bool IsMapped(const std::string& window)
{
    return Capture("xwininfo -id " + window + " 2>/dev/null").find("IsViewable") !=
           std::string::npos;
}

class Minimize : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X server";
        if (Capture("command -v xdotool").empty())
            GTEST_SKIP() << "needs xdotool";
        m_home =
            std::filesystem::temp_directory_path() / ("kes-minimize-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_home);
        ::setenv("XDG_CONFIG_HOME", m_home.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
    }
    void TearDown() override
    {
        for (pid_t pid : {m_program, m_trayer})
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        if (!m_home.empty())
            std::filesystem::remove_all(m_home);
    }

    pid_t Spawn(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        return pid;
    }

    std::string StartProgram()
    {
        m_program = Spawn({KES_GUI_PATH});
        std::string window;
        WaitFor([&] { return !(window = FindMainWindow()).empty() && IsMapped(window); },
                std::chrono::seconds(30));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return window;
    }

    std::filesystem::path m_home;
    pid_t m_program = -1;
    pid_t m_trayer = -1;
};

TEST_F(Minimize, WithoutATrayTheWindowIsIconicAndWithOneItGoesToTheTray)
{
    const std::string window = StartProgram();
    ASSERT_FALSE(window.empty()) << "no window titled " << kTitle;
    ASSERT_EQ(WmState(window), "Normal");

    Capture("xdotool windowminimize " + window);
    ASSERT_TRUE(WaitFor([&] { return WmState(window) == "Iconic"; }, std::chrono::seconds(5)));
    // And it stays so: nothing brings it back or hides it.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(WmState(window), "Iconic");

    // Back, then a tray host comes up: the next minimize takes the window to the tray.
    Capture("xdotool windowactivate " + window + " 2>/dev/null");
    ASSERT_TRUE(WaitFor([&] { return WmState(window) == "Normal" && IsMapped(window); },
                        std::chrono::seconds(5)));
    if (Capture("command -v trayer").empty())
        GTEST_SKIP() << "trayer is not installed";
    m_trayer = Spawn(
        {"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "100"});
    ASSERT_GT(m_trayer, 0);
    ASSERT_TRUE(
        WaitFor([] { return !Capture("xdotool search --class '^trayer$' 2>/dev/null").empty(); },
                std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Capture("xdotool windowminimize " + window);
    ASSERT_TRUE(WaitFor([&] { return !IsMapped(window); }, std::chrono::seconds(5)));
    EXPECT_NE(WmState(window), "Iconic");
    // Its Alt+Tab entry stands in for it.
    EXPECT_TRUE(WaitFor(
        [] {
            return Capture("xwininfo -root -tree 2>/dev/null").find(kTitle + "  - Press ENTER") !=
                   std::string::npos;
        },
        std::chrono::seconds(5)));
}

}  // namespace
