// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process list's columns, the texts of its cells and the rows of one snapshot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sysinfo/ProcessEnum.h"
#include "tools/ListOutput.h"
#include "util/LocalTime.h"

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
    ColPid,          // "PID"
    ColUser,         // "User"
    ColCpu,          // "CPU %"
    ColMemory,       // "Memory"  (resident set, "12.3 MiB"; exact bytes in the tip)
    ColVirtual,      // "Virtual" (virtual size, same units)
    ColCommandLine,  // "Command Line"
    ColStarted,      // "Started"
    ColProcessState,  // "Process State" ("Running", "Sleeping", "Disk Sleep", "Stopped", "Zombie", "Idle", "Traced")
    ProcessColumnCount
};
// The classic eight columns: the CLI's default, and the columns of the classic saved list.
inline constexpr int kClassicProcessColumnCount = 8;

// The model column index of a column id.
constexpr int ColumnIndex(ProcessColumn column)
{
    return static_cast<int>(column);
}

// Header texts from the string table, in column order.
std::vector<std::string> ProcessColumnHeaders();
// The header text of one column.
std::string ProcessColumnHeader(ProcessColumn column);
// The column's name on the command line and its JSON key: lower-case with dashes ("pid",
// "command-line", "process-state").
std::string ProcessColumnName(ProcessColumn column);
// The column of such a name; false for an unknown one.
bool FindProcessColumn(const std::string& name, ProcessColumn& out);

// "Normal (32)" for a named class, the bare number otherwise ("16384", "0").
std::string PriorityClassText(std::uint32_t priorityClass);
// "Time Critical (15)" for a named level, the bare number otherwise ("8").
std::string BasePriorityText(std::int32_t basePriority);
std::string HungStateText(HungState state);

// A size in the units of the Memory and Virtual columns: bytes below 1 KiB ("900 B"), then the
// largest binary unit that keeps the value below 1024 with one decimal ("900.0 KiB",
// "12.3 MiB", "1.5 GiB", "2.0 TiB").
std::string ByteSizeText(std::uint64_t bytes);
// The exact bytes of a tip: "12 897 280 bytes" (groups of three digits).
std::string ExactBytesText(std::uint64_t bytes);
// "12.5", one decimal; empty for a share below 0 (none measured).
std::string CpuPercentText(double percent);
// The "Started" cell: "HH:MM:SS" when the process started on the day of `now` (both in local
// time), "YYYY-MM-DD HH:MM" otherwise.
std::string StartedText(const LocalDateTime& started, const LocalDateTime& now);
// The same from seconds since the epoch: empty when the start is unknown (0); a `now` of 0
// (unknown) gives the long form.
std::string StartedText(std::int64_t startedAt, std::int64_t now);
// "Running", "Sleeping", "Disk Sleep", "Stopped", "Traced", "Zombie", "Idle", "Dead"; for an
// unknown state the system's letter itself ("?" when there is none).
std::string ProcessStateText(ProcessState state, char letter);

// The cells of the entry under the enumerator's cursor, in column order (all columns).
std::vector<std::string> ProcessRowCells(CProcessEnum& processes);
// The values of the given columns of the entry under the cursor: the cells' texts, and the
// numbers of the numeric columns (ids, counts, bytes of Memory and Virtual, CPU % or null).
std::vector<ListValue> ProcessRowValues(CProcessEnum& processes,
                                        const std::vector<ProcessColumn>& columns);

// One row of the process list as a snapshot gives it.
struct ProcessRow {
    ProcessKey key;
    ProcessId parentPid = 0;
    std::vector<std::string> cells;   // in column order
    std::uint32_t priorityClass = 0;  // as read for the "Process Priority" cell; 0 unreadable
    bool hasWindow = false;           // the process owns a top-level window
    bool fileReplaced = false;        // its executable was replaced or removed since it started
    std::uint64_t rssBytes = 0;       // the exact values of Memory and Virtual, for the tips
    std::uint64_t virtualBytes = 0;
    double cpuPercent = -1;      // < 0: none measured
    std::int64_t startedAt = 0;  // seconds since the epoch; 0 unknown
};

// The value a column sorts by when its text does not sort right: CPU % (blank below every
// share), Memory, Virtual (bytes) and Started (the moment). Other columns have none and sort
// by their cells' texts.
std::optional<double> ProcessSortValue(const ProcessRow& row, ProcessColumn column);

// Walks the processes once, in snapshot order; with appsOnly, processes without a top-level
// window are left out.
std::vector<ProcessRow> TakeProcessSnapshot(CProcessEnum& processes, bool appsOnly);
