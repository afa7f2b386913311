// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process list's columns, the texts of its cells and the rows of one snapshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sysinfo/ProcessEnum.h"

// The columns of the process list and the texts of their cells.
enum class ProcessColumn : int {
    ColModule = 0,
    ColPath,
    ColParentProcess,
    ColThreadsCount,
    ColProcessPriority,
    ColThreadBasePriority,
    ColReferences,
    ColState,
    ColPid,            // "PID"
    ColUser,           // "User"
    ColCpu,            // "CPU %"
    ColMemory,         // "Memory"  (resident set, "12.3 MiB"; exact bytes in the tip)
    ColVirtual,        // "Virtual" (virtual size, same units)
    ColCommandLine,    // "Command Line"
    ColStarted,        // "Started"
    ColProcessState,   // "Process State" ("Running", "Sleeping", "Disk Sleep", "Stopped", "Zombie", "Idle", "Traced")
    ProcessColumnCount
};
// The seed's columns: the default of the CLI, and the saved-list format of the seed.
inline constexpr int kSeedProcessColumnCount = 8;

// The model column index of a column id.
constexpr int ColumnIndex(ProcessColumn column)
{
    return static_cast<int>(column);
}

// Header texts from the string table, in column order (the seed's columns).
std::vector<std::string> ProcessColumnHeaders();

// "Normal (32)" for a named class, the bare number otherwise ("16384", "0").
std::string PriorityClassText(std::uint32_t priorityClass);
// "Time Critical (15)" for a named level, the bare number otherwise ("8").
std::string BasePriorityText(std::int32_t basePriority);
std::string HungStateText(HungState state);

// The cells of the entry under the enumerator's cursor, in column order (the seed's columns).
std::vector<std::string> ProcessRowCells(CProcessEnum& processes);

// One row of the process list as a snapshot gives it.
struct ProcessRow {
    ProcessKey key;
    ProcessId parentPid = 0;
    std::vector<std::string> cells;   // in column order
    std::uint32_t priorityClass = 0;  // as read for the "Process Priority" cell; 0 unreadable
    bool hasWindow = false;           // the process owns a top-level window
    bool fileReplaced = false;        // its executable was replaced or removed since it started
};

// Walks the processes once, in snapshot order; with appsOnly, processes without a top-level
// window are left out.
std::vector<ProcessRow> TakeProcessSnapshot(CProcessEnum& processes, bool appsOnly);
