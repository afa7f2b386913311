// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Find Module over the process list: which rows' processes load a module matching a template.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "sysinfo/ProcessEnum.h"

class CModuleEnum;
class QAbstractItemView;

// The module search over a list of processes: for each row, in display order, whether its
// process has a module matching the template (CModuleEnum::MatchesModule); mark(row, matched)
// records the answer. Returns the number of marked rows and, in first, the first marked row
// (-1 when none).
int MatchProcessRows(CModuleEnum& modules, const std::vector<ProcessId>& rowPids,
                     const std::string& pattern, const std::function<void(int, bool)>& mark,
                     int* first = nullptr);

// The search as the process list runs it: marks the rows, scrolls the first marked row into
// view, redraws the list at once, and returns the number of marked rows.
int FindModuleInProcesses(QAbstractItemView& list, CModuleEnum& modules,
                          const std::vector<ProcessId>& rowPids, const QString& pattern,
                          const std::function<void(int, bool)>& mark);
