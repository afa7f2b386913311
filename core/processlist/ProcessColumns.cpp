// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process list's headers, priority and state texts, row cells and one snapshot's rows.
#include "processlist/ProcessColumns.h"

#include "res/StringTable.h"
#include "util/Format.h"

std::vector<std::string> ProcessColumnHeaders()
{
    static constexpr std::uint32_t kHeaderIds[kSeedProcessColumnCount] = {
        ids::IDS_COL_MODULE,           ids::IDS_COL_PATH,
        ids::IDS_COL_PARENT_PROCESS,   ids::IDS_COL_THREADS_COUNT,
        ids::IDS_COL_PROCESS_PRIORITY, ids::IDS_COL_THREAD_BASE_PRIORITY,
        ids::IDS_COL_REFERENCES,       ids::IDS_COL_STATE,
    };
    std::vector<std::string> headers;
    for (std::uint32_t id : kHeaderIds)
        headers.push_back(LoadString(id));
    return headers;
}

std::string PriorityClassText(std::uint32_t priorityClass)
{
    const std::string name = PriorityClassName(priorityClass);
    const int value = static_cast<int>(priorityClass);
    return name.empty() ? StrFormat("%d", value) : StrFormat("%s (%d)", name.c_str(), value);
}

std::string BasePriorityText(std::int32_t basePriority)
{
    const std::string name = ThreadPriorityName(basePriority);
    return name.empty() ? StrFormat("%d", basePriority)
                        : StrFormat("%s (%d)", name.c_str(), basePriority);
}

std::string HungStateText(HungState state)
{
    switch (state) {
    case HungState::Running: return LoadString(ids::IDS_STATE_RUNNING);
    case HungState::NotResponding: return LoadString(ids::IDS_STATE_NOT_RESPONDING);
    default: return LoadString(ids::IDS_STATE_NOT_DEFINED);
    }
}

std::vector<std::string> ProcessRowCells(CProcessEnum& p)
{
    return {
        p.GetName(),
        p.GetPath(),
        StrFormat("%u", p.GetParentProcessId()),
        StrFormat("%d", p.GetThreadCount()),
        PriorityClassText(p.QueryPriorityClass()),
        BasePriorityText(p.GetBasePriority()),
        StrFormat("%d", p.GetUsageCount()),
        HungStateText(p.GetHungState()),
    };
}

std::vector<ProcessRow> TakeProcessSnapshot(CProcessEnum& processes, bool appsOnly)
{
    std::vector<ProcessRow> rows;
    for (ProcessId id = processes.First(); id != kNoProcess; id = processes.Next()) {
        const bool hasWindow = processes.HasTopLevelWindow(id);
        if (appsOnly && !hasWindow)
            continue;
        ProcessRow row;
        row.key = processes.GetProcessKey();
        row.parentPid = processes.GetParentProcessId();
        row.cells = ProcessRowCells(processes);
        // Every column has a cell; the ones not read yet stay empty.
        row.cells.resize(ColumnIndex(ProcessColumn::ProcessColumnCount));
        row.cells[ColumnIndex(ProcessColumn::ColPid)] = StrFormat("%u", row.key.pid);
        row.priorityClass = processes.QueryPriorityClass();
        row.hasWindow = hasWindow;
        row.fileReplaced = processes.IsFileReplaced();
        rows.push_back(std::move(row));
    }
    return rows;
}
