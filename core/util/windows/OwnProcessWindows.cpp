// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program's own process id through GetCurrentProcessId.
#include "util/OwnProcess.h"

#include <windows.h>

std::uint32_t OwnProcessId()
{
    return static_cast<std::uint32_t>(::GetCurrentProcessId());
}
