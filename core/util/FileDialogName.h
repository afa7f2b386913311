// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A file dialog's initial name without forbidden characters, and its filter's entries.
#pragma once

#include <string>
#include <vector>

// The initial name a file dialog offers: every character that cannot stand in a file name on
// Windows (":", "\", "/", "?", "\"", ">", "<", "|") becomes "_", so a text built from window
// titles or paths ("D:\x.txt" -> "D__x.txt") can be offered as a name on either platform.
std::string FileDialogInitialName(const std::string& name);

// One entry of a file dialog's filter: its display name and its patterns ("*.txt", "*.exe").
struct FileDialogFilter {
    std::string name;
    std::vector<std::string> patterns;
};

// Splits a filter text of display-name and pattern pairs, each part followed by "|" and the
// whole ending with "||" ("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"). Patterns within
// a part are separated by ";". A pair with an empty display name ends the list (the "||").
// "*.*" stands for every file, as it does on Windows, so it becomes "*" (on Linux "*.*" would
// leave out the files without a dot).
std::vector<FileDialogFilter> ParseFileDialogFilter(const std::string& filter);
