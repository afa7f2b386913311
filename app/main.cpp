// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The entry point of kestrum: the application object runs the main window until it closes.
// The program takes no arguments of its own; whatever it is given is ignored.

#include "MainApp.h"

int main(int argc, char** argv)
{
    CMainApp app(argc, argv);
    return app.Run();
}
