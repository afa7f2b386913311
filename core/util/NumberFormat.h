// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Locale-independent number texts ("(1 234)"), and the system's text of an errno value.
#pragma once

#include <cstdint>
#include <string>

// Fixed format, independent of the user's locale: groups of three digits separated by one
// space, no decimals, negative numbers in parentheses. FormatNumber(-1234) is "(1 234)".
// 64 bits wide: file and image sizes reach beyond 2^31 bytes.
std::string FormatNumber(std::int64_t value);

// The system's text for an errno value; empty when the system has none for it.
std::string GetSystemErrorText(int error);
