// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program's version, taken from the build's project version, for both front ends.
#pragma once

#include <string>

// The four numbers of the project version (5.2.5.459): major, minor, build, revision.
struct ProgramVersionNumbers {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};

ProgramVersionNumbers GetProgramVersionNumbers();
// The version as the program names itself: major "." minor and build run together ("5.25").
std::string ProgramVersionText();
// The line `kestrum --version` and `kestrum-cli --version` print: "Kestrum 5.25 (build 459)".
std::string ProgramVersionLine();
