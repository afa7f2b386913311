// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process walk's shared parts: listing ids, the hung state, priority class and level names.
#include "sysinfo/ProcessEnum.h"

#include <algorithm>

#include "sysinfo/WindowServices.h"

// Gives the process walk its default answers, built on the members a platform's walker must
// supply, and maps priority numbers to names. The id lookup searches the id list, and the list
// runs the First()/Next() walk, so overriding the list alone changes the lookup too. The hung test
// hands the current entry's id to the window services.
CProcessEnum::~CProcessEnum() = default;

std::vector<ProcessId> CProcessEnum::ListProcessIds()
{
    std::vector<ProcessId> pids;
    // Moves the walker's own cursor, so a caller in the middle of a walk loses its place.
    for (ProcessId id = First(); id != kNoProcess; id = Next())
        pids.push_back(id);
    return pids;
}

const ProcessEntry& CProcessEnum::GetEntry()
{
    static const ProcessEntry none;
    return none;
}

bool CProcessEnum::IsProcessId(ProcessId pid)
{
    const std::vector<ProcessId> pids = ListProcessIds();
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

HungState CProcessEnum::GetHungState()
{
    // The leading :: is needed: the member of the same name would otherwise hide the two-argument
    // function.
    return ::GetHungState(Windows(), GetProcessId());
}

std::string PriorityClassName(std::uint32_t value)
{
    switch (value) {
    case kNormalPriorityClass: return "Normal";
    case kIdlePriorityClass: return "Idle";
    case kHighPriorityClass: return "High";
    case kRealtimePriorityClass: return "Real Time";
    default: return {};
    }
}

std::string ThreadPriorityName(std::int32_t level)
{
    switch (level) {
    case 0: return "Normal";
    case 1: return "Above Normal";
    case 2: return "Highest";
    case 15: return "Time Critical";
    case -1: return "Below Normal";
    case -2: return "Lowest";
    case -15: return "Idle";
    default: return {};
    }
}

PriorityClassEntry GetPriorityClassEntryAt(std::int32_t index)
{
    switch (index) {
    // Runs from highest to lowest priority, which the values do not follow: Normal is 32, Idle 64.
    case 0: return {kRealtimePriorityClass, "Real Time"};
    case 1: return {kHighPriorityClass, "High"};
    case 2: return {kNormalPriorityClass, "Normal"};
    case 3: return {kIdlePriorityClass, "Idle"};
    default: return {kRealtimePriorityClass, "Bad Stub"};
    }
}
