// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Which Windows version the version query's numbers name, and the name of each version.
#include "sysinfo/windows/OsVersionTable.h"

#include <array>
#include <utility>

namespace {

constexpr std::uint32_t kPlatformWin9x = 1;
constexpr std::uint32_t kPlatformNt = 2;
constexpr std::uint8_t kProductWorkstation = 1;

// Only product type 1 picks the workstation code; every other value picks the server code,
// including the 0 that OsVersionNumbers starts with.
OsKind ByProduct(const OsVersionNumbers& v, OsKind workstation, OsKind server)
{
    return v.productType == kProductWorkstation ? workstation : server;
}

}

// Chooses by major number, then minor. Numbers without a row hand back current, so GetOsKind keeps
// its stored code, which begins as -1.
OsKind DecideOsKind(const OsVersionNumbers& v, OsKind current)
{
    switch (v.major) {
    case 3: return 3;
    case 4:
        switch (v.minor) {
        case 0:
            // Version 4.0 is shared by Windows 95 and NT 4.0, so only the platform id tells them
            // apart.
            if (v.platformId == kPlatformWin9x)
                return 0;
            if (v.platformId == kPlatformNt)
                return 4;
            return current;
        case 10: return 1;
        case 90: return 2;
        default: return current;
        }
    case 5:
        switch (v.minor) {
        case 0: return 5;
        case 1: return 9;
        case 2: return 10;
        default: return current;
        }
    case 6:
        switch (v.minor) {
        case 0: return ByProduct(v, 6, 7);
        // For example, 6.1 with product type 1 gives 11, "Windows 7"; with product type 3 it gives
        // 12, "Windows Server 2008 R2".
        case 1: return ByProduct(v, 11, 12);
        case 2: return ByProduct(v, 13, 14);
        case 3: return ByProduct(v, 15, 16);
        default: return current;
        }
    // The minor number plays no part here.
    case 10: return ByProduct(v, 17, 18);
    default: return current;
    }
}

std::string OsKindName(OsKind kind)
{
    // Code 8 never had a system of its own.
    static constexpr std::array<std::pair<OsKind, const char*>, 18> kNames{{
        {0, "Windows 95"},
        {1, "Windows 98"},
        {2, "Windows ME"},
        {3, "Windows NT 3.51"},
        {4, "Windows NT 4.0"},
        {5, "Windows 2000"},
        {6, "Windows Vista"},
        {7, "Windows Server 2008"},
        {9, "Windows XP"},
        {10, "Windows Server 2003"},
        {11, "Windows 7"},
        {12, "Windows Server 2008 R2"},
        {13, "Windows 8"},
        {14, "Windows Server 2012"},
        {15, "Windows 8.1"},
        {16, "Windows Server 2012 R2"},
        {17, "Windows 10"},
        {18, "Windows Server 2016"},
    }};
    // Codes are searched, not used as indexes: with 8 absent, code 9 sits at index 8.
    for (const auto& [code, name] : kNames) {
        if (code == kind)
            return name;
    }
    return "Unknown Windows";
}
