// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The status bar's summary of the system's load: CPU share, memory used of total.
#include "processlist/SystemLoadText.h"

#include "processlist/ProcessColumns.h"
#include "res/StringTable.h"
#include "util/Format.h"

// Chooses among three string-table formats by which parts of the load are known, and returns an
// empty text when neither memory nor a CPU share is. A negative share counts as unknown, while 0
// is shown as "0.0".
std::string SystemLoadText(const SystemLoad& load)
{
    if (!load.haveMemory)
        return load.cpuPercent < 0
                   ? std::string()
                   : StrFormat(LoadString(ids::IDS_SYSTEM_SUMMARY_NO_MEMORY).c_str(),
                               CpuPercentText(load.cpuPercent).c_str());
    const std::string used = ByteSizeText(load.memoryUsedBytes);
    const std::string total = ByteSizeText(load.memoryTotalBytes);
    if (load.cpuPercent < 0)
        return StrFormat(LoadString(ids::IDS_SYSTEM_SUMMARY_NO_CPU).c_str(), used.c_str(),
                         total.c_str());
    // The arguments go in as share, used, total, and the table's format must take them in that
    // order.
    return StrFormat(LoadString(ids::IDS_SYSTEM_SUMMARY).c_str(),
                     CpuPercentText(load.cpuPercent).c_str(), used.c_str(), total.c_str());
}
