// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Reading kestrum's start-up options and the text of --help.
#include "shell/StartupOptions.h"

#include <string_view>

#include "res/ProgramVersion.h"

// Turns the command line into one action by a single scan from left to right that returns at the
// first option it knows, and supplies the help text. Neither function prints or exits; acting on
// the result is left to the caller.
StartupAction ParseStartupOptions(int argc, const char* const* argv)
{
    // Index 0 is the program's own name.
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view arg(argv[i]);
        // Ends the scan, so "-- --help" still opens the window.
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return StartupAction::PrintHelp;
        if (arg == "--version" || arg == "-v")
            return StartupAction::PrintVersion;
    }
    return StartupAction::RunWindow;
}

std::string StartupHelpText()
{
    return ProgramVersionLine() +
           " - a process viewer and task manager\n"
           "\n"
           "Usage: kestrum [--help | --version]\n"
           "\n"
           "Opens the main window with the live list of the running processes. Other\n"
           "arguments are ignored. The command-line tool kestrum-cli works on the same lists.\n"
           "\n"
           "  -h, --help     print this text and exit\n"
           "  -v, --version  print the version and exit\n";
}
