// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of kestrum's start-up options and of the version texts both front ends print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/ProgramVersion.h"
#include "shell/StartupOptions.h"

namespace {

// Calls the parser as main would: the program name goes in front, so {"--help"} arrives as a count
// of 2 with the option at index 1. The vector is a copy, so the caller's list stays unchanged.
StartupAction Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "kestrum");
    return ParseStartupOptions(static_cast<int>(args.size()), args.data());
}

TEST(StartupOptions, OnlyHelpAndVersionMeanSomething)
{
    // An option counts by exact spelling and the earliest match wins: -style and fusion are passed
    // over, then --version decides before --help is reached. A bare -- ends the search, so the
    // --help after it still opens the window.
    struct Case {
        std::vector<const char*> args;
        StartupAction action;
    } cases[] = {
        {{}, StartupAction::RunWindow},
        {{"--help"}, StartupAction::PrintHelp},
        {{"-h"}, StartupAction::PrintHelp},
        {{"--version"}, StartupAction::PrintVersion},
        {{"-v"}, StartupAction::PrintVersion},
        // Anything else is ignored, as it always was; the first of the two decides.
        {{"somefile.txt", "--geometry", "10x10"}, StartupAction::RunWindow},
        {{"--helpme", "-version", "--Version"}, StartupAction::RunWindow},
        {{"-style", "fusion", "--version", "--help"}, StartupAction::PrintVersion},
        {{"--help", "--version"}, StartupAction::PrintHelp},
        {{"--", "--help"}, StartupAction::RunWindow},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* a : c.args)
            shown += std::string(a) + " ";
        EXPECT_EQ(Parse(c.args), c.action) << shown;
    }
}

// These numbers move with the project version. In the texts minor and build stand together without
// a dot, so 5, 2, 5 reads 5.25, and 459 appears only in the longer line.
TEST(ProgramVersion, ComesFromTheProjectVersion)
{
    const ProgramVersionNumbers v = GetProgramVersionNumbers();
    EXPECT_EQ(v.major, 5);
    EXPECT_EQ(v.minor, 2);
    EXPECT_EQ(v.build, 5);
    EXPECT_EQ(v.revision, 459);
    EXPECT_EQ(ProgramVersionText(), "5.25");
    EXPECT_EQ(ProgramVersionLine(), "Kestrum 5.25 (build 459)");
}

TEST(StartupOptions, HelpNamesBothOptionsAndTheVersion)
{
    const std::string help = StartupHelpText();
    // A backward search from position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(help.rfind("Kestrum 5.25 (build 459)", 0), 0u);
    EXPECT_NE(help.find("--help"), std::string::npos);
    EXPECT_NE(help.find("--version"), std::string::npos);
    EXPECT_EQ(help.back(), '\n');
}

}  // namespace
