// Kestrum - process viewer and task manager.
#include "sysinfo/WindowServices.h"

// Platforms without a window-system backend yet.
CWindowServices& GetWindowServices()
{
    static CNullWindowServices services;
    return services;
}
