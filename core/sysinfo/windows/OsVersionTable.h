// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Windows version table: which Windows the version query's numbers name, and its name.
#pragma once

#include <cstdint>
#include <string>

#include "sysinfo/OsVersion.h"

// Version numbers as the Windows version query reports them.
struct OsVersionNumbers {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t platformId = 0;  // 1 = Windows 95 family, 2 = NT family
    std::uint8_t productType = 0;  // 1 = workstation
};

// The decision table: the code for these numbers, or `current` when no row matches.
OsKind DecideOsKind(const OsVersionNumbers& v, OsKind current);

// The name of a code; every code without a row (-1 and 8 included) is "Unknown Windows".
std::string OsKindName(OsKind kind);
