// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The entry point of kestrum: --help and --version answer at once, without a display; otherwise
// the application object runs the main window until it closes. Other arguments are ignored.

#include <cstdio>
#include <string>

#include "MainApp.h"
#include "res/ProgramVersion.h"
#include "shell/StartupOptions.h"
#include "util/RuntimeFolder.h"

int main(int argc, char** argv)
{
    switch (ParseStartupOptions(argc, argv)) {
    case StartupAction::PrintHelp: std::fputs(StartupHelpText().c_str(), stdout); return 0;
    case StartupAction::PrintVersion:
        std::fputs((ProgramVersionLine() + "\n").c_str(), stdout);
        return 0;
    case StartupAction::RunWindow: break;
    }
    // A session without XDG_RUNTIME_DIR (root, su, ssh) would have the toolkit warn at start.
    EnsureRuntimeFolder();
    CMainApp app(argc, argv);
    return app.Run();
}
