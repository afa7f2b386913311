// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A process's command line on Win32, read through a handle checked against the process's key.
#include "sysinfo/ProcessCommandLine.h"

#include "sysinfo/windows/WinHandles.h"
#include "sysinfo/windows/WinProcessInfo.h"

std::string ReadProcessCommandLine(const ProcessKey& process, const std::string& procRoot)
{
    (void)procRoot;  // procfs only
    // The checked handle is that very process's: its id cannot name another one while open.
    const UniqueHandle handle = OpenProcessChecked(process, 0);
    if (!handle)
        return {};
    return ReadProcessCommandLineText(process.pid, handle.Get());
}
