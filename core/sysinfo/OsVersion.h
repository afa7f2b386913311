// Kestrum - process viewer and task manager.
#pragma once

#include <cstdint>
#include <string>

// Operating-system kind: the code of the recognised Windows version, -1 when none (always -1 on
// Linux, where the version table has no row).
using OsKind = std::int32_t;

// Version numbers as the Windows version query reports them.
struct OsVersionNumbers {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t platformId = 0;   // 1 = Windows 95 family, 2 = NT family
    std::uint8_t productType = 0;   // 1 = workstation
};

// The decision table: the code for these numbers, or `current` when no row matches.
OsKind DecideOsKind(const OsVersionNumbers& v, OsKind current);

// The name of a code; every code without a row (-1 and 8 included) is "Unknown Windows".
std::string OsKindName(OsKind kind);

OsKind GetOsKind();
bool IsWin9xFamily();
bool IsNtPlatformOrLater();
// Whether a 32-bit program runs on a 64-bit Windows; false on Linux.
bool IsWow64();
// Windows: the name of GetOsKind(). Linux: the system's own name (PRETTY_NAME of os-release,
// else "Linux" and the kernel release).
std::string GetOsName();
// GetOsName() followed by " 64x" or " 32x": the bitness of the operating system itself.
std::string GetOsNameWithBitness();
