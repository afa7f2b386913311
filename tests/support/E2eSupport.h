// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// What the end-to-end tests share: the output of a shell command (xwininfo, xprop, xdotool).
#pragma once

#include <cstdio>
#include <string>

// Standard output of the command, run by the shell; empty when it could not be started.
inline std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}
