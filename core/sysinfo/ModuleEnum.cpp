// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The module walk's shared parts: matching a module name or path pattern in one or each process.
#include "sysinfo/ModuleEnum.h"

#include "util/TextUtil.h"

// Answers whether a process has a module fitting a wildcard by driving the derived class's
// First/Next walk, so each search with a non-empty pattern moves the enumerator's current module.
CModuleEnum::~CModuleEnum() = default;

bool TemplateNamesPath(const std::string& pattern)
{
    // Starting at index 1 ignores a leading separator: "/lib*" is compared with names, "/usr/lib*"
    // with paths.
    return pattern.size() > 1 && pattern.find_first_of("\\/", 1) != std::string::npos;
}

bool CModuleEnum::MatchesModule(const std::string& pattern, ProcessId pid)
{
    if (pattern.empty())
        return false;
    const bool byPath = TemplateNamesPath(pattern);
    for (std::uint32_t id = First(pid); id != kNoModule; id = Next()) {
        const std::string text = byPath ? GetPath() : GetName();
        // An empty name or path never counts, even for "*"; a match leaves the walk unfinished,
        // which the next First resets.
        if (!text.empty() && WildcardMatch(text, pattern, true))
            return true;
    }
    return false;
}

std::vector<bool> CModuleEnum::MatchesModuleInEach(const std::string& pattern,
                                                   const std::vector<ProcessId>& pids)
{
    std::vector<bool> matched;
    matched.reserve(pids.size());
    // One result per pid, so matched[i] belongs to pids[i], duplicates included.
    for (ProcessId pid : pids)
        matched.push_back(MatchesModule(pattern, pid));
    return matched;
}
