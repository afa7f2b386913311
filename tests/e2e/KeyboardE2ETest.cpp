// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program from the keyboard alone (xdotool key) on a real X server with a window manager:
// reaching the modules bar and selecting a module, and setting Idle on a child the test started.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "E2eSupport.h"
#include "TestChild.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Keys as the user types them, to the window that has the focus.
void Keys(const std::string& keys)
{
    Capture("xdotool key --clearmodifiers --delay 40 " + keys + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

bool WaitFor(const std::function<bool()>& pred, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

int NiceOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    return field.empty() ? -100 : std::stoi(field);
}

// The clipboard's text as another client reads it.
std::string ClipboardText()
{
    QApplication::processEvents();
    return QGuiApplication::clipboard()->text().toStdString();
}

}  // namespace

TEST(KeyboardE2E, ModulesBarAndIdlePriorityFromTheKeyboardAlone)
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        GTEST_SKIP() << "needs an X server";
    if (Capture("command -v xdotool").empty())
        GTEST_SKIP() << "needs xdotool";
    // A child with a name of its own, for the filter to find it alone.
    const fs::path dir = fs::temp_directory_path() / ("kes-kbd-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string name = "kbd" + std::to_string(::getpid() % 1000000);
    fs::create_symlink(TestChildPath(), dir / name);
    TestChild child = TestChild::Program({(dir / name).string()}, true);
    ASSERT_LT(NiceOf(child.pid()), 16);

    char* argv[] = {const_cast<char*>(KES_GUI_PATH), nullptr};
    pid_t gui = -1;
    ASSERT_EQ(posix_spawn(&gui, KES_GUI_PATH, nullptr, nullptr, argv, environ), 0);
    const std::string title = "Kestrum 5.25 - www.kestrum.example";
    ASSERT_TRUE(WaitFor(
        [&] {
            return Capture("xdotool getactivewindow getwindowname 2>/dev/null").find(title) !=
                   std::string::npos;
        },
        30000))
        << "the main window never became active";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    // The filter finds the child; F6 goes on to the list, Space selects its row.
    Keys("ctrl+l");
    std::string typed;
    for (char c : name)
        typed += std::string(1, c) + " ";
    Keys(typed);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Keys("F6 Home space");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // F6 on through the bars; in the modules bar End selects a module row (the program's own)
    // and Ctrl+C copies it.
    QGuiApplication::clipboard()->clear();
    bool module = false;
    int steps = 0;
    std::string copied;
    for (int pane = 0; pane < 4 && !module; ++pane) {
        ++steps;
        Keys("F6 End ctrl+c");
        // A module row names the module and its file; no thread or open file row does.
        module = WaitFor(
            [] {
                return ClipboardText().find("kes-testchild\t" + TestChildPath()) !=
                       std::string::npos;
            },
            1500);
        copied += "[" + ClipboardText() + "]";
    }
    EXPECT_TRUE(module) << "copied: " << copied;

    // Shift+F6 back to the process list, F2 opens the priority editor over the child, Down to
    // Idle (the last class), Enter.
    for (int i = 0; i < steps; ++i)
        Keys("shift+F6");
    Keys("F2");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keys("Down Down Down Return");
    EXPECT_TRUE(WaitFor([&] { return NiceOf(child.pid()) == 16; }, 5000))
        << "nice " << NiceOf(child.pid());

    ::kill(gui, SIGTERM);
    int status = 0;
    ::waitpid(gui, &status, 0);
    fs::remove_all(dir);
}
