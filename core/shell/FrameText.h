// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Texts of the main window: its title, the version numbers, the support mail's address.
#pragma once

#include <string>

// Texts the main window builds from the string table and the program's version.

// The window title: the first field of the document string (up to its first line break); with
// "Show Applications Only" on, " - " and the part of the command's tip after its first blank
// ("Applications Only").
std::string MainTitle(const std::string& documentString, bool appsOnly,
                      const std::string& appsOnlyCommandString);

// Splits a version text "5, 2, 5, 459" or "5.2.5.459" into four numbers. Numbers found before a
// failure stay set; each number is read like strtol (leading digits, 0 when none). False when
// fewer than four parts are present.
bool SplitVersionNumbers(const std::string& versionText, int& major, int& minor, int& build,
                         int& revision);

// "mailto:ADDRESS?subject=Kestrum5.25build459_<os name>_64x": the subject names the version
// and the system, blanks replaced by "_".
std::string BuildMailUrl(const std::string& address, const std::string& fileVersion,
                         const std::string& osNameWithBitness);
