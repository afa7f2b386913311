// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The two start-up options of kestrum (--help, --version), read before any window exists.
#pragma once

#include <string>

// What the program does with its command line. Only --help (-h) and --version (-v) mean
// something; every other argument is ignored, as it always was, and the window opens.
enum class StartupAction {
    RunWindow,
    PrintHelp,
    PrintVersion,
};

// The first of --help/-h and --version/-v decides; an argument after "--" is never an option.
StartupAction ParseStartupOptions(int argc, const char* const* argv);
// The text --help prints, ending with a line break.
std::string StartupHelpText();
