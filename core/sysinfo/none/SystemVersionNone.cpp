// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// No system version API: every file's version resource is read from its bytes.
#include "sysinfo/FileVersionPlatform.h"

std::optional<PeVersionResource> ReadSystemVersionResource(const std::string&)
{
    return std::nullopt;
}
