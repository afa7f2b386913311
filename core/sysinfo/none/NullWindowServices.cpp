// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The window services of a platform without a window-system backend: no windows anywhere.
#include "sysinfo/WindowServices.h"

// Platforms without a window-system backend yet.
CWindowServices& GetWindowServices()
{
    static CNullWindowServices services;
    return services;
}
