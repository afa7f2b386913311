// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Create Process dialog's two ways to start a program, and the text of a failure.
#pragma once

#include <string>

// The two ways the Create Process dialog starts what the user typed ("ProcessCreatingOptions").
enum class LaunchWay {
    Direct = 0,          // the file itself as a new program, without arguments
    DefaultHandler = 1,  // opened with the desktop's default application for its type
};

struct LaunchResult {
    bool started = false;
    int error = 0;       // errno value of a failure, when the system gave one
    std::string reason;  // the desktop's own explanation of a failure, when it gave one
};

// Starts the text. Direct: exactly that file, no arguments and no PATH search (a text carrying
// arguments names no file and fails), working directory the file's folder, detached from us.
// DefaultHandler: the file or folder opened as a file manager opens it. Either way no shell sees
// the text.
LaunchResult LaunchProcess(const std::string& text, LaunchWay way);

// "Cannot create process <text>.\n\nError:\n<reason>": the system's text of the error, or the
// desktop's reason.
std::string CreateProcessFailureText(const std::string& text, const LaunchResult& result);
