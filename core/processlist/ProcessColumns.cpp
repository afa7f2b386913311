// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process list's headers, priority and state texts, row cells and one snapshot's rows.
#include "processlist/ProcessColumns.h"

#include <cstdio>

#include "res/StringTable.h"
#include "util/Format.h"
#include "util/NumberFormat.h"
#include "util/TextUtil.h"

namespace {

// Turns the process entry under an enumerator's cursor into display texts, typed values and sort
// values, with one table tying a column's index to its header id and command-line name. CellText
// alone picks the text of a cell; ProcessRowCells runs it over the full column set and
// ProcessRowValues over a chosen list, adding raw numbers. Both need the cursor already placed on
// an entry. TakeProcessSnapshot moves that cursor with First and Next and copies the accepted
// entries into rows, which ProcessSortValue can later read without the enumerator.
struct ColumnInfo {
    std::uint32_t headerId;
    const char* name;
};

// In column order.
constexpr ColumnInfo kColumns[ColumnIndex(ProcessColumn::ProcessColumnCount)] = {
    {ids::IDS_COL_MODULE, "module"},
    {ids::IDS_COL_PATH, "path"},
    {ids::IDS_COL_PARENT_PROCESS, "parent-process"},
    {ids::IDS_COL_THREADS_COUNT, "threads-count"},
    {ids::IDS_COL_PROCESS_PRIORITY, "process-priority"},
    {ids::IDS_COL_THREAD_BASE_PRIORITY, "thread-base-priority"},
    {ids::IDS_COL_REFERENCES, "references"},
    {ids::IDS_COL_STATE, "state"},
    {ids::IDS_COL_PID, "pid"},
    {ids::IDS_COL_USER, "user"},
    {ids::IDS_COL_CPU, "cpu"},
    {ids::IDS_COL_MEMORY, "memory"},
    {ids::IDS_COL_VIRTUAL, "virtual"},
    {ids::IDS_COL_COMMAND_LINE, "command-line"},
    {ids::IDS_COL_STARTED, "started"},
    {ids::IDS_COL_PROCESS_STATE, "process-state"},
};

}  // namespace

std::vector<std::string> ProcessColumnHeaders()
{
    std::vector<std::string> headers;
    for (const ColumnInfo& c : kColumns)
        headers.push_back(LoadString(c.headerId));
    return headers;
}

// The index is checked against the table's bounds because ProcessColumnCount is itself a valid
// enumerator: its index 16 is one past the last entry of kColumns and gives an empty text instead
// of a read beyond the array.
std::string ProcessColumnHeader(ProcessColumn column)
{
    const int i = ColumnIndex(column);
    return i >= 0 && i < ColumnIndex(ProcessColumn::ProcessColumnCount)
               ? LoadString(kColumns[i].headerId)
               : std::string();
}

std::string ProcessColumnName(ProcessColumn column)
{
    const int i = ColumnIndex(column);
    return i >= 0 && i < ColumnIndex(ProcessColumn::ProcessColumnCount) ? kColumns[i].name
                                                                        : std::string();
}

// The match is exact and case-sensitive, so "pid" is found at index 8 but "PID" is not. On failure
// out keeps the value the caller gave it.
bool FindProcessColumn(const std::string& name, ProcessColumn& out)
{
    for (int i = 0; i < ColumnIndex(ProcessColumn::ProcessColumnCount); ++i) {
        if (name == kColumns[i].name) {
            out = static_cast<ProcessColumn>(i);
            return true;
        }
    }
    return false;
}

std::string PriorityClassText(std::uint32_t priorityClass)
{
    const std::string name = PriorityClassName(priorityClass);
    const int value = static_cast<int>(priorityClass);
    // A cell of every row: no format string to interpret.
    return name.empty() ? std::to_string(value) : name + " (" + std::to_string(value) + ")";
}

std::string BasePriorityText(std::int32_t basePriority)
{
    const std::string name = ThreadPriorityName(basePriority);
    return name.empty() ? std::to_string(basePriority)
                        : name + " (" + std::to_string(basePriority) + ")";
}

// Any state other than the two named cases, even a value outside the enum, reads as not defined.
std::string HungStateText(HungState state)
{
    switch (state) {
    case HungState::Running: return LoadString(ids::IDS_STATE_RUNNING);
    case HungState::NotResponding: return LoadString(ids::IDS_STATE_NOT_RESPONDING);
    default: return LoadString(ids::IDS_STATE_NOT_DEFINED);
    }
}

std::string ByteSizeText(std::uint64_t bytes)
{
    // Whole bytes are printed without a decimal: 1023 gives "1023 B", while 1024 goes on to the
    // division below and gives "1.0 KiB".
    if (bytes < 1024)
        return StrFormat("%llu B", static_cast<unsigned long long>(bytes));
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    // The index starts at KiB because value has already been divided once. The loop stops at the
    // last unit, so a size of 2048 TiB stays "2048.0 TiB" instead of running off the table.
    std::size_t unit = 0;
    // The unit is chosen on the rounded value, so 1023.96 KiB reads "1.0 MiB", not "1024.0 KiB".
    while (unit + 1 < std::size(kUnits) && value >= 1023.95) {
        value /= 1024.0;
        ++unit;
    }
    return StrFormat("%.1f %s", value, kUnits[unit]);
}

std::string ExactBytesText(std::uint64_t bytes)
{
    // FormatNumber is signed; sizes beyond 2^63 do not occur in a process.
    const std::int64_t v = bytes > static_cast<std::uint64_t>(INT64_MAX)
                               ? INT64_MAX
                               : static_cast<std::int64_t>(bytes);
    // The string table's text is used as the format itself, so it must hold exactly one string
    // placeholder, which receives the grouped number.
    return StrFormat(LoadString(ids::IDS_BYTES_FORMAT).c_str(), FormatNumber(v).c_str());
}

std::string CpuPercentText(double percent)
{
    return percent < 0 ? std::string() : StrFormat("%.1f", percent);
}

std::string StartedText(const LocalDateTime& started, const LocalDateTime& now)
{
    // Year, month and day must all match; comparing the day alone would show a bare time for a
    // process started on the same day of another month.
    if (started.year == now.year && started.month == now.month && started.day == now.day)
        return StrFormat("%02d:%02d:%02d", started.hour, started.minute, started.second);
    return StrFormat("%04d-%02d-%02d %02d:%02d", started.year, started.month, started.day,
                     started.hour, started.minute);
}

std::string StartedText(std::int64_t startedAt, std::int64_t now)
{
    LocalDateTime start;
    // Zero is tested before converting, since as a moment it is the epoch and would otherwise be
    // shown as a real date around 1970.
    if (startedAt == 0 || !ToLocalDateTime(startedAt, start))
        return {};
    LocalDateTime today;
    // A failed conversion may leave today partly filled, so it is reset before the dates are
    // compared.
    if (now == 0 || !ToLocalDateTime(now, today))
        today = {};
    return StartedText(start, today);
}

std::string ProcessStateText(ProcessState state, char letter)
{
    switch (state) {
    case ProcessState::Running: return LoadString(ids::IDS_PSTATE_RUNNING);
    case ProcessState::Sleeping: return LoadString(ids::IDS_PSTATE_SLEEPING);
    case ProcessState::DiskSleep: return LoadString(ids::IDS_PSTATE_DISK_SLEEP);
    case ProcessState::Stopped: return LoadString(ids::IDS_PSTATE_STOPPED);
    case ProcessState::Traced: return LoadString(ids::IDS_PSTATE_TRACED);
    case ProcessState::Zombie: return LoadString(ids::IDS_PSTATE_ZOMBIE);
    case ProcessState::Idle: return LoadString(ids::IDS_PSTATE_IDLE);
    case ProcessState::Dead: return LoadString(ids::IDS_PSTATE_DEAD);
    // A zero letter is replaced because a string built from it would hold one invisible NUL
    // character rather than be empty.
    default: return std::string(1, letter == '\0' ? '?' : letter);
    }
}

namespace {

// The name wins when there is one; otherwise the numeric id is shown, such as "1000", and kNoUser
// gives an empty cell.
std::string UserText(const ProcessEntry& e)
{
    if (!e.userName.empty())
        return e.userName;
    return e.userId == kNoUser ? std::string() : StrFormat("%u", e.userId);
}

std::string CellText(CProcessEnum& p, const ProcessEntry& e, ProcessColumn column)
{
    switch (column) {
    case ProcessColumn::ColModule: return p.GetName();
    case ProcessColumn::ColPath: return p.GetPath();
    case ProcessColumn::ColParentProcess: return std::to_string(p.GetParentProcessId());
    case ProcessColumn::ColThreadsCount: return std::to_string(p.GetThreadCount());
    case ProcessColumn::ColProcessPriority: return PriorityClassText(p.QueryPriorityClass());
    case ProcessColumn::ColThreadBasePriority: return BasePriorityText(p.GetBasePriority());
    case ProcessColumn::ColReferences: return std::to_string(p.GetUsageCount());
    case ProcessColumn::ColState: return HungStateText(p.GetHungState());
    case ProcessColumn::ColPid: return std::to_string(p.GetProcessId());
    case ProcessColumn::ColUser: return UserText(e);
    case ProcessColumn::ColCpu: return CpuPercentText(e.cpuPercent);
    case ProcessColumn::ColMemory: return ByteSizeText(e.residentBytes);
    case ProcessColumn::ColVirtual: return ByteSizeText(e.virtualBytes);
    // A command line is whatever its process made it: shown with visible escapes everywhere.
    case ProcessColumn::ColCommandLine: return EscapeControlText(e.commandLine);
    case ProcessColumn::ColStarted: return StartedText(e.startedAt, p.GetSnapshotTime());
    case ProcessColumn::ColProcessState: return ProcessStateText(e.state, e.stateLetter);
    default: return {};
    }
}

}  // namespace

std::vector<std::string> ProcessRowCells(CProcessEnum& p)
{
    const ProcessEntry& e = p.GetEntry();
    std::vector<std::string> cells;
    cells.reserve(ColumnIndex(ProcessColumn::ProcessColumnCount));
    // Cells are pushed in enum order, so the cell of column c is found at ColumnIndex(c). Skipping
    // a column here would shift the ones after it.
    for (int i = 0; i < ColumnIndex(ProcessColumn::ProcessColumnCount); ++i)
        cells.push_back(CellText(p, e, static_cast<ProcessColumn>(i)));
    return cells;
}

// The result runs parallel to columns: same order and length, with a repeated column giving a
// repeated value and an empty list giving no values.
std::vector<ListValue> ProcessRowValues(CProcessEnum& p, const std::vector<ProcessColumn>& columns)
{
    const ProcessEntry& e = p.GetEntry();
    std::vector<ListValue> values;
    values.reserve(columns.size());
    for (ProcessColumn c : columns) {
        // The text is moved into the value by whichever case runs, so it must not be used after
        // the switch. Numbers are taken from their source and not parsed back from this text,
        // which may be rounded.
        std::string text = CellText(p, e, c);
        switch (c) {
        case ProcessColumn::ColPid:
            values.push_back(ListValue::Unsigned(std::move(text), p.GetProcessId()));
            break;
        case ProcessColumn::ColParentProcess:
            values.push_back(ListValue::Unsigned(std::move(text), p.GetParentProcessId()));
            break;
        case ProcessColumn::ColThreadsCount:
            values.push_back(ListValue::Integer(std::move(text), p.GetThreadCount()));
            break;
        case ProcessColumn::ColReferences:
            values.push_back(ListValue::Integer(std::move(text), p.GetUsageCount()));
            break;
        case ProcessColumn::ColCpu:
            // An unmeasured share becomes a null, so that the negative marker is not put out as a
            // number.
            values.push_back(e.cpuPercent < 0 ? ListValue::Null(std::move(text))
                                              : ListValue::Decimal(std::move(text), e.cpuPercent));
            break;
        case ProcessColumn::ColMemory:
            values.push_back(ListValue::Unsigned(std::move(text), e.residentBytes));
            break;
        case ProcessColumn::ColVirtual:
            values.push_back(ListValue::Unsigned(std::move(text), e.virtualBytes));
            break;
        // The remaining columns carry text only, including the priorities, whose cells can mix a
        // name and a number, and the start time.
        default: values.push_back(ListValue::Text(std::move(text))); break;
        }
    }
    return values;
}

// Size texts would sort wrongly as strings: "900.0 KiB" would come after "12.3 MiB" because 9 is
// greater than 1. Their byte counts compare correctly across units.
std::optional<double> ProcessSortValue(const ProcessRow& row, ProcessColumn column)
{
    switch (column) {
    // Negative shares all collapse to -1, so unmeasured rows tie with each other and stay below a
    // measured 0.0.
    case ProcessColumn::ColCpu: return row.cpuPercent < 0 ? -1.0 : row.cpuPercent;
    case ProcessColumn::ColMemory: return static_cast<double>(row.rssBytes);
    case ProcessColumn::ColVirtual: return static_cast<double>(row.virtualBytes);
    // An unknown start is 0 and therefore sorts before every later moment.
    case ProcessColumn::ColStarted: return static_cast<double>(row.startedAt);
    default: return std::nullopt;
    }
}

std::vector<ProcessRow> TakeProcessSnapshot(CProcessEnum& processes, bool appsOnly)
{
    std::vector<ProcessRow> rows;
    for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next()) {
        const bool hasWindow = processes.HasTopLevelWindow(id);
        // The window test comes before the cells are built, so a process that is left out costs no
        // text formatting.
        if (appsOnly && !hasWindow)
            continue;
        // The entry belongs to the current cursor position, so everything the row needs is copied
        // before Next moves on.
        const ProcessEntry& e = processes.GetEntry();
        ProcessRow row;
        row.key = processes.GetProcessKey();
        row.parentPid = processes.GetParentProcessId();
        // The texts are kept beside the raw numbers below: the cells are for display, the numbers
        // for sorting and exact tips.
        row.cells = ProcessRowCells(processes);
        row.priorityClass = processes.QueryPriorityClass();
        row.hasWindow = hasWindow;
        row.fileReplaced = processes.IsFileReplaced();
        row.rssBytes = e.residentBytes;
        row.virtualBytes = e.virtualBytes;
        row.cpuPercent = e.cpuPercent;
        row.startedAt = e.startedAt;
        rows.push_back(std::move(row));
    }
    return rows;
}
