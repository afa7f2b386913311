// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Reading a whole procfs file, by path or relative to a dir fd, into a reused buffer.
#pragma once

#include <string>

// Reads a whole file into buf, reusing its storage. procfs files report no size, so they are
// read until the end. False when the file cannot be opened or a read fails.
bool ReadFileAt(int dirFd, const char* name, std::string& buf);
bool ReadWholeFile(const std::string& path, std::string& buf);
