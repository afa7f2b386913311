// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Ending the program as a user or the desktop session does, on a real X server with a window
// manager: every way out ends the process and writes the session's settings.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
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

struct WindowLine {
    std::string id;
    int width = 0, height = 0, x = 0, y = 0;  // x, y: on the screen
};

// The windows of the tree whose name and class part read exactly so ("\"Kestrum\": (\"kestrum\"
// \"Kestrum\")"), with their sizes and screen places.
std::vector<WindowLine> FindWindows(const std::string& nameAndClass)
{
    std::vector<WindowLine> found;
    std::istringstream tree(Capture("xwininfo -root -tree 2>/dev/null"));
    const std::regex geometry(R"((\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))");
    for (std::string line; std::getline(tree, line);) {
        const std::size_t at = line.find(nameAndClass);
        if (at == std::string::npos)
            continue;
        std::smatch m;
        const std::string rest = line.substr(at + nameAndClass.size());
        if (!std::regex_search(rest, m, geometry))
            continue;
        WindowLine w;
        const std::size_t id = line.find("0x");
        w.id = line.substr(id, line.find(' ', id) - id);
        w.width = std::stoi(m[1]);
        w.height = std::stoi(m[2]);
        w.x = std::stoi(m[3]);
        w.y = std::stoi(m[4]);
        found.push_back(w);
    }
    return found;
}

std::optional<WindowLine> MainWindow()
{
    const std::vector<WindowLine> w = FindWindows("\"" + kTitle + "\": (\"kestrum\"");
    if (w.empty())
        return std::nullopt;
    return w.front();
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program under a configuration folder of its own, holding a settings file as a previous
// session left it.
class ProgramExit : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X server";
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');  // parameterized: "Name/SIGTERM"
        m_home = std::filesystem::temp_directory_path() /
                 ("kes-exit-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(m_home);
        std::filesystem::create_directories(m_home / "Tarvelsoft");
        std::ofstream(StoreFile()) << "[General]\nGridLines=1\n";
        ::setenv("XDG_CONFIG_HOME", m_home.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
    }
    void TearDown() override
    {
        for (pid_t pid : {m_program, m_trayer})
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        if (!m_home.empty())
            std::filesystem::remove_all(m_home);
    }

    std::filesystem::path StoreFile() const { return m_home / "Tarvelsoft" / "Kestrum.conf"; }

    pid_t Spawn(const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        return pid;
    }

    void StartProgram()
    {
        m_program = Spawn({KES_GUI_PATH});
        ASSERT_GT(m_program, 0);
        ASSERT_TRUE(WaitFor([] { return MainWindow().has_value(); }, std::chrono::seconds(30)))
            << "no window titled " << kTitle;
        // Past start-up: the window is mapped and the list filled.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // The program's exit status once it ended within the limit; -1 while it still runs.
    int WaitForExit(std::chrono::seconds limit)
    {
        int status = 0;
        const bool ended =
            WaitFor([&] { return ::waitpid(m_program, &status, WNOHANG) == m_program; }, limit);
        if (!ended)
            return -1;
        m_program = -1;
        return status;
    }

    // The settings a session writes at its exit: the members, the process list's sort state,
    // the bar layout and the toolbar's layout, and the value the previous session left.
    void ExpectSessionSaved()
    {
        const std::string stored = ReadFile(StoreFile());
        for (const char* value : {"GridLines=1", "ProcessKillWait=5",
                                  "KesSortCol=", "BarState=", "ToolBarButtonsState="})
            EXPECT_NE(stored.find(value), std::string::npos) << value << " missing in\n"
                                                             << stored.substr(0, 400);
    }

    std::filesystem::path m_home;
    pid_t m_program = -1;
    pid_t m_trayer = -1;
};

// A settings file as years of use or a damage leave it: a toolbar layout of 1 MB, a thousand
// long entries in each history (2 KB ones, kept, and 8 KB ones, over the bound). The window is
// on the screen within 2 s, and the exit writes back what was kept.
TEST_F(ProgramExit, LargeDamagedSettingsOpenTheWindowQuickly)
{
    {
        std::ofstream out(StoreFile(), std::ios::binary | std::ios::trunc);
        out << "[General]\nToolBarButtonsState=\"@ByteArray(";
        for (int i = 0; i < 1024 * 1024 / 8; ++i)
            out << "0,32775,";
        out << "32774)\"\nProcessesCount=1000\nFindedModulesCount=1000\n";
        for (int i = 0; i < 1000; ++i) {
            out << "Processes" << i << "=" << i << std::string(2048, 'p') << "\n";
            out << "FindedModules" << i << "=" << i << std::string(8192, 'm') << "\n";
        }
    }
    const auto start = std::chrono::steady_clock::now();
    m_program = Spawn({KES_GUI_PATH});
    ASSERT_GT(m_program, 0);
    ASSERT_TRUE(WaitFor(
        [] {
            const std::optional<WindowLine> w = MainWindow();
            return w && Capture("xwininfo -id " + w->id).find("IsViewable") != std::string::npos;
        },
        std::chrono::seconds(60)))
        << "no window";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    ASSERT_EQ(::kill(m_program, SIGTERM), 0);
    ASSERT_NE(WaitForExit(std::chrono::seconds(15)), -1);
    const std::string stored = ReadFile(StoreFile());
    EXPECT_NE(stored.find("ToolBarButtonsState=\"@ByteArray(0,32775,0,0,0,0,0,0,0,32774)\""),
              std::string::npos);
    EXPECT_NE(stored.find("ProcessesCount=1000"), std::string::npos);
    EXPECT_NE(stored.find("FindedModulesCount=0"), std::string::npos);
    EXPECT_EQ(stored.find("FindedModules0="), std::string::npos);
    EXPECT_LT(stored.size(), 1000u * 2100u + 4096u);
}

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

class SessionEnd : public ProgramExit, public testing::WithParamInterface<SignalCase> {};

// A desktop session that ends sends SIGTERM, a terminal SIGINT: the program leaves through its
// normal exit and writes the session's settings.
TEST_P(SessionEnd, SignalEndsTheProgramThroughItsExitThatSavesTheSettings)
{
    StartProgram();
    ASSERT_EQ(::kill(m_program, GetParam().signal), 0);
    const int status = WaitForExit(std::chrono::seconds(15));
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    ExpectSessionSaved();
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM},
                                         SignalCase{"SIGINT", SIGINT}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.name);
                         });

// Minimized into the tray (a tray host runs), the program ends by "Exit" in the tray icon's
// menu: the process, its icon and its Alt+Tab entry go, and the settings are written.
TEST_F(ProgramExit, TrayMenuExitEndsTheProgramAndSavesTheSettings)
{
    if (Capture("command -v trayer").empty() || Capture("command -v xdotool").empty())
        GTEST_SKIP() << "needs trayer and xdotool";
    m_trayer = Spawn(
        {"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "100"});
    ASSERT_GT(m_trayer, 0);
    ASSERT_TRUE(WaitFor([] { return !FindWindows("\"panel\": (\"panel\" \"trayer\")").empty(); },
                        std::chrono::seconds(10)));
    StartProgram();
    const std::optional<WindowLine> window = MainWindow();
    ASSERT_TRUE(window);

    Capture("xdotool windowminimize " + window->id);
    const std::string iconLine = "\"Kestrum\": (\"kestrum\" \"Kestrum\")";
    const std::string proxyLine = "\"" + kTitle + "  - Press ENTER\": (\"kestrum\"";
    ASSERT_TRUE(WaitFor([&] { return !FindWindows(proxyLine).empty(); }, std::chrono::seconds(10)))
        << "no Alt+Tab entry: the window did not go into the tray";
    std::optional<WindowLine> icon;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The tray icon's window sits inside the tray host, at the screen's top.
            for (const WindowLine& w : FindWindows(iconLine))
                if (w.y >= 0 && w.y < 40 && w.width < 64)
                    icon = w;
            return icon.has_value();
        },
        std::chrono::seconds(10)))
        << "no tray icon";

    const int x = icon->x + icon->width / 2;
    const int y = icon->y + icon->height / 2;
    Capture("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 3");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Capture("xdotool key x");  // "E&xit"

    const int status = WaitForExit(std::chrono::seconds(15));
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(FindWindows(proxyLine).empty());
    ExpectSessionSaved();
}

}  // namespace
