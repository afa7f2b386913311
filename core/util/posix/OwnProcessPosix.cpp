// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program's own process id through getpid.
#include "util/OwnProcess.h"

#include <unistd.h>

std::uint32_t OwnProcessId()
{
    return static_cast<std::uint32_t>(::getpid());
}
