// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The cells and headers of the modules and threads lists, and the threads bar's caption.
#include "bars/DetailColumns.h"

#include <cinttypes>

#include "res/StringTable.h"
#include "util/Format.h"
#include "util/NumberFormat.h"

std::vector<std::string> ModuleColumnHeaders(bool withEntry)
{
    std::vector<std::string> h = {
        LoadString(ids::IDS_COL_MODULE),     LoadString(ids::IDS_COL_PATH),
        LoadString(ids::IDS_COL_EXTENSION),  LoadString(ids::IDS_COL_MODULE_SIZE),
        LoadString(ids::IDS_COL_FILE_SIZE),  LoadString(ids::IDS_COL_GLOBAL_REFS),
        LoadString(ids::IDS_COL_LOCAL_REFS), LoadString(ids::IDS_COL_BASE_ADDRESS)};
    if (withEntry)
        h.push_back(LoadString(ids::IDS_COL_ENTRY_POINT));
    return h;
}

std::vector<std::string> ThreadColumnHeaders()
{
    return {LoadString(ids::IDS_COL_THREAD_BASE_PRIORITY), LoadString(ids::IDS_COL_DELTA_PRIORITY),
            LoadString(ids::IDS_COL_SUSPENDED), LoadString(ids::IDS_COL_THREAD_WINDOWS)};
}

std::string PathExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return {};
    return path.substr(dot);
}

std::vector<std::string> ModuleRowCells(CModuleEnum& modules, bool withEntry,
                                        const std::string& fileSizeText)
{
    const std::string path = modules.GetPath();
    std::vector<std::string> cells = {
        modules.GetName(),
        path,
        PathExtension(path),
        FormatNumber(static_cast<std::int64_t>(modules.GetSize())),
        fileSizeText,
        StrFormat("%d", static_cast<int>(modules.GetGlobalRefCount())),
        StrFormat("%d", static_cast<int>(modules.GetLocalRefCount())),
        StrFormat("%" PRIX64, modules.GetBaseAddress())};
    if (withEntry)
        cells.push_back(StrFormat("%" PRIX64, modules.GetEntryPoint()));
    return cells;
}

std::string ThreadSuspendedText(CThreadEnum& threads, const ThreadKey& thread, ProcessId self)
{
    if (thread.pid == self || !threads.CanOpenThread(thread))
        return LoadString(ids::IDS_STATE_NOT_DEFINED);
    if (threads.IsThreadSuspended(thread))
        return LoadString(ids::IDS_YES);
    return LoadString(threads.IsThreadStoppedByOther(thread) ? ids::IDS_THREAD_STOPPED
                                                             : ids::IDS_NO);
}

std::vector<std::string> ThreadRowCells(CThreadEnum& threads, ProcessId self)
{
    const ThreadKey thread = threads.GetThreadKey();
    return {threads.GetBasePriorityText(), StrFormat("%d", threads.GetDeltaPriority()),
            ThreadSuspendedText(threads, thread, self),
            StrFormat("%d", threads.CountThreadWindows(thread.tid))};
}

std::string ThreadsCaption(int rows)
{
    return LoadString(ids::IDS_THREADS_TITLE) + StrFormat(" [%d]", rows);
}

std::string ModuleSizeSummary(const std::vector<std::uint64_t>& sizes)
{
    std::uint64_t sum = 0;
    for (std::uint64_t s : sizes)
        sum += s;
    return StrFormat(LoadString(ids::IDS_MODULES_SIZE_SUMMARY).c_str(),
                     FormatNumber(static_cast<std::int64_t>(sum / 1024)).c_str(),
                     static_cast<int>(sizes.size()));
}
