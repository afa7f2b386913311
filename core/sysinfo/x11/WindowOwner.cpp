// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The owning process of an X window, and the breaking of cycles among transient windows.
#include "sysinfo/x11/WindowOwner.h"

#include <vector>

bool ClientMachineIsLocal(std::string_view value, std::string_view hostName)
{
    while (!value.empty() && value.back() == '\0')
        value.remove_suffix(1);
    return !value.empty() && value == hostName;
}

ProcessId ResolveWindowProcess(std::optional<std::uint32_t> resourcePid,
                               std::optional<std::uint32_t> netWmPid, bool clientIsLocal)
{
    if (resourcePid && *resourcePid != 0 && *resourcePid != kNoProcess)
        return *resourcePid;
    if (clientIsLocal && netWmPid && *netWmPid != 0 && *netWmPid != kNoProcess)
        return *netWmPid;
    return kNoProcess;
}

void BreakOwnerCycles(std::size_t count, std::size_t* owners)
{
    // Links are accepted in index order; a link is refused when the owner's chain of links
    // accepted so far reaches the window itself. Accepted links never form a cycle, so each
    // walk ends; windows not yet visited have no accepted link.
    std::vector<std::size_t> accepted(count, kNoIndex);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t owner = owners[i];
        if (owner >= count)
            continue;
        bool cycle = false;
        for (std::size_t j = owner; j != kNoIndex; j = accepted[j]) {
            if (j == i) {
                cycle = true;
                break;
            }
        }
        if (!cycle)
            accepted[i] = owner;
    }
    for (std::size_t i = 0; i < count; ++i)
        owners[i] = accepted[i];
}
