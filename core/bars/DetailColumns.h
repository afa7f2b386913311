// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The columns of the modules and threads lists: headers, row cells, caption, size summary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sysinfo/ModuleEnum.h"
#include "sysinfo/ThreadEnum.h"

// The columns of the modules and threads lists and the texts of their cells, shared by the
// detail bars and the command-line tool.

enum class ModuleColumn : int {
    ColModuleName = 0,
    ColModulePath,
    ColModuleExtension,
    ColModuleSize,
    ColModuleFileSize,
    ColModuleGlobalRefs,
    ColModuleLocalRefs,
    ColModuleBase,
    ColModuleEntry,
};

enum class ThreadColumn : int {
    ColThreadBase = 0,
    ColThreadDelta,
    ColThreadSuspended,
    ColThreadWindows,
    ThreadColumnCount
};

// The model column index of a column id.
constexpr int ColumnIndex(ModuleColumn column)
{
    return static_cast<int>(column);
}
constexpr int ColumnIndex(ThreadColumn column)
{
    return static_cast<int>(column);
}

// Headers in column order; the "Entry Point" column only withEntry.
std::vector<std::string> ModuleColumnHeaders(bool withEntry);
std::vector<std::string> ThreadColumnHeaders();

// The extension of a path's file name with its dot ("libc.so.6" -> ".6"); empty without one.
std::string PathExtension(const std::string& path);

// The cells of the module under the enumerator's cursor; the File Size cell is fileSizeText.
std::vector<std::string> ModuleRowCells(CModuleEnum& modules, bool withEntry,
                                        const std::string& fileSizeText);
// "Yes" (suspended by us), "Stopped" (by a signal from elsewhere), "No" or "Not Defined":
// threads of our own process and threads that cannot be opened read "Not Defined".
std::string ThreadSuspendedText(CThreadEnum& threads, const ThreadKey& thread, ProcessId self);
// The cells of the thread under the enumerator's cursor.
std::vector<std::string> ThreadRowCells(CThreadEnum& threads, ProcessId self);
// "Threads [12]".
std::string ThreadsCaption(int rows);
// "Size: 1 234 kb\nModules: 5" of the sum of module sizes, in 64 bits.
std::string ModuleSizeSummary(const std::vector<std::uint64_t>& sizes);
