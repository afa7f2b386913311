// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// kestrum --help and --version as a user runs them: printed at once, exit 0, no display needed,
// no window, nothing on the error stream.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "E2eSupport.h"

namespace {

struct RunResult {
    std::string out;
    int status = -1;
};

// The program with the arguments, with no display of any kind and no runtime folder; its
// standard output, and its exit code with a marker line, from the shell.
RunResult RunWithoutDisplay(const std::string& args)
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
                                "-u XDG_RUNTIME_DIR '" KES_GUI_PATH "' " +
                                args + " 2>&1; echo \"exit=$?\"";
    RunResult run;
    run.out = Capture(command);
    const std::size_t at = run.out.rfind("exit=");
    if (at != std::string::npos) {
        run.status = std::stoi(run.out.substr(at + 5));
        run.out.erase(at);
    }
    return run;
}

TEST(StartupE2E, VersionPrintsTheVersionLineWithoutADisplay)
{
    for (const char* arg : {"--version", "-v", "unrelated --version"}) {
        const RunResult run = RunWithoutDisplay(arg);
        EXPECT_EQ(run.status, 0) << arg;
        EXPECT_EQ(run.out, "Kestrum 5.25 (build 459)\n") << arg;
    }
}

TEST(StartupE2E, HelpPrintsTheOptionsWithoutADisplay)
{
    for (const char* arg : {"--help", "-h"}) {
        const RunResult run = RunWithoutDisplay(arg);
        EXPECT_EQ(run.status, 0) << arg;
        EXPECT_EQ(run.out.rfind("Kestrum 5.25 (build 459)", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("Usage: kestrum [--help | --version]"), std::string::npos);
        EXPECT_NE(run.out.find("--version"), std::string::npos);
    }
}

}  // namespace
