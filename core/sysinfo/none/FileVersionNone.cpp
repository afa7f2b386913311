// Kestrum - process viewer and task manager.
#include "sysinfo/FileVersionPlatform.h"

// Platforms whose files all carry version resources, or that have no package metadata to read.
PlatformVersionResult ReadPlatformVersionData(const std::string&, PackageIndexWait,
                                              PlatformVersionData&)
{
    return PlatformVersionResult::NotFound;
}

void PrefetchPlatformVersionData() {}
