// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The operating system's kind, family, bitness and name.
#pragma once

#include <cstdint>
#include <string>

// Operating-system kind: the code of the recognised Windows version, -1 when none (always -1 on
// Linux, where the version table has no row).
using OsKind = std::int32_t;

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
