// Kestrum - process viewer and task manager.
// The program takes no arguments of its own; whatever it is given is ignored.

#include "MainApp.h"

int main(int argc, char** argv)
{
    CMainApp app(argc, argv);
    return app.Run();
}
