// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program as a user starts it, on a real X server with a window manager.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "E2eSupport.h"

// Starts the program as a separate process and judges it from outside, by what xwininfo and xprop
// print, its error stream and its exit status. Each test makes a settings folder of its own, polls
// the window tree by title for up to 30 seconds, then sends SIGTERM and reaps the process before
// deleting the folder. The environment is shared state: the tests change their own process's
// variables and pass environ to the child, so the changes must come before the spawn and last
// beyond the test unless undone.
extern char** environ;

namespace {

// The id of the first window titled exactly so; empty when none.
std::string FindWindow(const std::string& title)
{
    const std::string tree = Capture("xwininfo -root -tree 2>/dev/null");
    // The quotes belong to the search, so a longer title that merely contains this one does not
    // match.
    const std::size_t at = tree.find("\"" + title + "\"");
    if (at == std::string::npos)
        return {};
    // The id stands before the title on the same line. On the first line rfind gives npos, and
    // adding 1 wraps it to 0, the start of the text.
    const std::size_t lineStart = tree.rfind('\n', at) + 1;
    std::size_t i = tree.find("0x", lineStart);
    std::size_t j = i;
    while (j < tree.size() &&
           (std::isxdigit(static_cast<unsigned char>(tree[j])) || tree[j] == 'x'))
        ++j;
    return tree.substr(i, j - i);
}

TEST(MainWindowE2E, OpensMaximizedWithItsTitle)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server";
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("kes-e2e-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");

    char* argv[] = {const_cast<char*>(KES_GUI_PATH), const_cast<char*>("--ignored-argument"),
                    nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, KES_GUI_PATH, nullptr, nullptr, argv, environ), 0);

    const std::string title = "Kestrum 5.25 - www.kestrum.example";
    std::string window;
    bool maximized = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Finding the window is not enough to stop: the window manager may set the state later, so
    // both are read afresh on each pass.
    while (std::chrono::steady_clock::now() < deadline && !maximized) {
        window = FindWindow(title);
        if (!window.empty()) {
            const std::string state = Capture("xprop -id " + window + " _NET_WM_STATE 2>/dev/null");
            // Maximizing is two separate states; a window stretched in one direction only does not
            // count.
            maximized = state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
                        state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_FALSE(window.empty()) << "no window titled " << title;
    EXPECT_TRUE(maximized);
    const std::string name = Capture("xprop -id " + window + " _NET_WM_NAME 2>/dev/null");
    EXPECT_NE(name.find("\"" + title + "\""), std::string::npos) << name;

    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::filesystem::remove_all(home);
}

// A session without XDG_RUNTIME_DIR (root, su, ssh): the program starts and ends without a word
// on its error stream.
TEST(MainWindowE2E, StartsQuietlyWithoutARuntimeFolder)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server";
    // Taken before TMPDIR is redirected below, because temp_directory_path reads that variable.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("kes-e2e-quiet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", home.c_str(), 1);
    const std::string errors = (home / "stderr").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens the file as descriptor 2 in the child only; the test's own error stream stays as it
    // was.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    char* argv[] = {const_cast<char*>(KES_GUI_PATH), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, KES_GUI_PATH, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    const std::string title = "Kestrum 5.25 - www.kestrum.example";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && FindWindow(title).empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(FindWindow(title).empty()) << "no window titled " << title;
    // Leaves time for late start-up messages to reach the file before the program is told to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Read only after waitpid, so anything written while shutting down counts too.
    EXPECT_EQ(Capture("cat '" + errors + "'"), "");
    // The private runtime folder it made for itself.
    EXPECT_TRUE(std::filesystem::is_directory(home / ("runtime-" + std::to_string(::getuid()))));
    ::unsetenv("TMPDIR");
    std::filesystem::remove_all(home);
}

}  // namespace
