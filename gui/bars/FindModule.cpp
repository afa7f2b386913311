// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Find Module over the process list: matching each row's modules, marking, scrolling the first.
#include "FindModule.h"

#include <QAbstractItemView>

#include "sysinfo/ModuleEnum.h"

// Finds which listed processes load a matching module and passes the result on row by row.
// MatchProcessRows gets all answers from one call, in the order of rowPids, so index i is both the
// process and its row. FindModuleInProcesses adds the view's part: scrolling and an immediate
// repaint.
int MatchProcessRows(CModuleEnum& modules, const std::vector<ProcessId>& rowPids,
                     const std::string& pattern, const std::function<void(int, bool)>& mark,
                     int* first)
{
    int count = 0;
    int firstRow = -1;
    const std::vector<bool> matches = modules.MatchesModuleInEach(pattern, rowPids);
    for (std::size_t i = 0; i < rowPids.size(); ++i) {
        const bool matched = matches[i];
        // Unmatched rows are reported too, so the callback can clear a mark left by an earlier
        // search.
        mark(static_cast<int>(i), matched);
        if (matched) {
            ++count;
            if (firstRow < 0)
                firstRow = static_cast<int>(i);
        }
    }
    if (first)
        *first = firstRow;
    return count;
}

int FindModuleInProcesses(QAbstractItemView& list, CModuleEnum& modules,
                          const std::vector<ProcessId>& rowPids, const QString& pattern,
                          const std::function<void(int, bool)>& mark)
{
    int first = -1;
    const int count = MatchProcessRows(modules, rowPids, pattern.toStdString(), mark, &first);
    // Without a match first stays -1 and the scroll position is kept.
    if (first >= 0 && list.model())
        list.scrollTo(list.model()->index(first, 0), QAbstractItemView::EnsureVisible);
    list.viewport()->repaint();
    return count;
}
