// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Reading a process's command line from procfs, checked against the start time of its key.
#include "sysinfo/ProcessCommandLine.h"

#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"

std::string JoinCommandLineArguments(std::string_view raw)
{
    if (!raw.empty() && raw.back() == '\0')
        raw.remove_suffix(1);
    std::string out(raw);
    for (char& c : out)
        if (c == '\0')
            c = ' ';
    return out;
}

std::string ReadProcessCommandLine(const ProcessKey& process, const std::string& procRoot)
{
    if (process.pid == kNoProcess)
        return {};
    const std::string dir = procRoot + "/" + std::to_string(process.pid);
    std::string text;
    ProcStat before;
    if (!ReadWholeFile(dir + "/stat", text) || !ParseProcStat(text, before) ||
        before.startTime != process.startTime)
        return {};
    std::string raw;
    if (!ReadWholeFile(dir + "/cmdline", raw))
        return {};
    // The id could have gone to another process between the two reads: the stat read after
    // the command line tells.
    ProcStat after;
    if (!ReadWholeFile(dir + "/stat", text) || !ParseProcStat(text, after) ||
        after.startTime != process.startTime)
        return {};
    return JoinCommandLineArguments(raw);
}
