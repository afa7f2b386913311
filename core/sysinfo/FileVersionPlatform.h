// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// What the platform tells of a file's version when the file has no version resource.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sysinfo/FileVersionInfo.h"
#include "sysinfo/PeVersionResource.h"

// The platform part of FileVersionInfo: what the system tells about a file that carries no
// version resource of its own.
struct PlatformVersionData {
    std::string productName;
    std::string version;
    std::string description;
    std::uint32_t fileType = kFileTypeUnknown;
};

enum class PlatformVersionResult { Found, NotFound, Pending };

PlatformVersionResult ReadPlatformVersionData(const std::string& path, PackageIndexWait wait,
                                              PlatformVersionData& data);
void PrefetchPlatformVersionData();

// The version resource as the system's own version API reads it (Windows); nullopt where the
// system has no such API or it finds none, and the file's bytes are read instead.
std::optional<PeVersionResource> ReadSystemVersionResource(const std::string& path);
