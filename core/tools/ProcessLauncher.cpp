// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Starting the text typed into the Create Process dialog, and the text of a failure.
#include "tools/ProcessLauncher.h"

#include <cerrno>

#include "res/StringTable.h"
#include "sysinfo/Spawn.h"
#include "util/Format.h"
#include "util/NumberFormat.h"
#include "util/PathUtil.h"

// Starts the typed text as a program or hands it to the desktop's default application, and words
// the failure. Either way fills one LaunchResult, with an errno value or an explanation in words,
// and CreateProcessFailureText prefers the words. Empty text fails with ENOENT before anything is
// started.
LaunchResult LaunchProcess(const std::string& text, LaunchWay way)
{
    LaunchResult result;
    if (text.empty()) {
        result.error = ENOENT;
        return result;
    }
    if (way == LaunchWay::DefaultHandler) {
        result.started = OpenWithDefaultApplication(text, result.reason);
        // The fallback code is set only when no explanation came back, so the failure text has
        // something to show.
        if (!result.started && result.reason.empty())
            result.error = ENOENT;
        return result;
    }
    SpawnRequest request;
    request.program = text;
    request.workingDirectory = GetPathDirectory(text);
    result.error = SpawnDetached(request);
    result.started = result.error == 0;
    return result;
}

std::string CreateProcessFailureText(const std::string& text, const LaunchResult& result)
{
    const std::string reason =
        result.reason.empty() ? GetSystemErrorText(result.error) : result.reason;
    return StrFormat(LoadString(ids::IDS_CANNOT_CREATE_PROCESS).c_str(), text.c_str()) + "\n\n" +
           StrFormat(LoadString(ids::IDS_ERROR_TEXT).c_str(), reason.c_str());
}
