// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Starting other programs without a shell, and opening a file with the desktop's default app.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starting other programs. No shell ever sees the program or its arguments: each argument
// reaches the new process as it stands.

struct SpawnRequest {
    // The program file. With searchPath and no folder separator in it, it is looked up in the
    // folders of PATH; otherwise it names the file itself (relative to our working directory).
    std::string program;
    bool searchPath = false;
    // The arguments after the program's own name (argv[1] on).
    std::vector<std::string> arguments;
    // The new process's working directory; empty keeps ours.
    std::string workingDirectory;
};

// Starts the program detached from Kestrum: in a session of its own, with default signal
// handling and an empty signal mask, and not our child (Kestrum never waits for it, so it can
// leave no zombie behind). Returns 0 when the program was started, else the errno value of the
// failure (ENOENT, EACCES, ENOEXEC, ...).
int SpawnDetached(const SpawnRequest& request);

// Opens a file or folder with the desktop's default application for its type, as the file
// manager does on a double click. Returns true when an application was started; otherwise
// reason holds the desktop's explanation ("No application is registered as handling this file").
bool OpenWithDefaultApplication(const std::string& path, std::string& reason);

// The id of the calling thread, as the system's process lists show it.
std::uint32_t GetCurrentThreadIdValue();
