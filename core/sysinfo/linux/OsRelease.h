// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The system's name from os-release, and whether a machine name is 64-bit.
#pragma once

#include <string>

// The value of PRETTY_NAME in os-release text (shell-style quoting and backslash escapes
// removed; the last assignment wins); empty when the text has none.
std::string ParseOsReleasePrettyName(const std::string& content);

// The system's name under a root folder ("" for the running system): PRETTY_NAME of
// etc/os-release, or of usr/lib/os-release when the first file cannot be read; when that gives
// nothing, "Linux " and the kernel release.
std::string ReadOsName(const std::string& root);

// Whether a kernel machine name (uname -m) is a 64-bit architecture.
bool IsMachine64Bit(const std::string& machine);
