// Kestrum - process viewer and task manager.
#include "res/StringTable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Finds a fixed text by its numeric id with a binary search, which relies on the entries standing
// in ascending id order. The first call copies them into a static table of strings; later calls
// return references into it, so no text is copied for the caller.
struct Entry {
    std::uint32_t id;
    const char* text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {ids::IDS_COL_PARENT_PROCESS, "Parent Process"},
    {ids::IDS_COL_THREADS_COUNT, "Threads Count"},
    {ids::IDS_COL_THREAD_BASE_PRIORITY, "Thread Base Priority"},
    {ids::IDS_COL_REFERENCES, "References"},
    {ids::IDS_COL_MODULE, "Module"},
    {ids::IDS_COL_PATH, "Path"},
    {ids::IDS_COL_PROCESS_PRIORITY, "Process Priority"},
    {ids::IDS_STATE_NOT_DEFINED, "Not Defined"},
    {ids::IDS_STATE_RUNNING, "Running"},
    {ids::IDS_STATE_NOT_RESPONDING, "Not Responding"},
    {ids::IDS_COL_STATE, "State"},
    {ids::IDS_COL_PROCESS_ID, "Process ID"},
};

}  // namespace

const std::string& LoadString(std::uint32_t id)
{
    static const auto table = [] {
        std::array<std::pair<std::uint32_t, std::string>, std::size(kStrings)> t;
        for (std::size_t i = 0; i < std::size(kStrings); ++i)
            t[i] = {kStrings[i].id, kStrings[i].text};
        return t;
    }();
    static const std::string empty;
    // The search stops at the first id not below the wanted one, so equality must still be
    // checked: 61450 stops at 61454 and gives the empty text.
    const auto it = std::lower_bound(table.begin(), table.end(), id,
                                     [](const auto& e, std::uint32_t v) { return e.first < v; });
    return it != table.end() && it->first == id ? it->second : empty;
}
