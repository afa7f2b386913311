// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The platform version data where there is none: every file gets NotFound.
#include "sysinfo/FileVersionPlatform.h"

// Platforms whose files all carry version resources, or that have no package metadata to read.
PlatformVersionResult ReadPlatformVersionData(const std::string&, PackageIndexWait,
                                              PlatformVersionData&)
{
    return PlatformVersionResult::NotFound;
}

void PrefetchPlatformVersionData() {}
