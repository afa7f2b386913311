// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A Linux file's version data: its ELF package note, else the dpkg package that installed it.
#include "sysinfo/FileVersionPlatform.h"

#include "sysinfo/FileBytes.h"
#include "sysinfo/linux/DebianPackageDb.h"
#include "sysinfo/linux/ElfPackageNote.h"

namespace {

// The kind of file, in the fixed block's terms. A position-independent program is a shared
// object too; its interpreter tells it from a library.
std::uint32_t FileTypeOf(const ElfFileFacts& facts)
{
    if (facts.type == kElfTypeExecutable || (facts.type == kElfTypeShared && facts.hasInterpreter))
        return kFileTypeApp;
    if (facts.type == kElfTypeShared)
        return kFileTypeDll;
    return kFileTypeUnknown;
}

}

// The package note in the file itself first (our own binaries, distributions that write it), then
// the package that installed the file.
PlatformVersionResult ReadPlatformVersionData(const std::string& path, PackageIndexWait wait,
                                              PlatformVersionData& data)
{
    std::optional<ElfFileFacts> facts;
    if (const auto file = OpenFileBytes(path))
        facts = ReadElfFileFacts(*file);
    data.fileType = facts ? FileTypeOf(*facts) : kFileTypeUnknown;
    if (facts && facts->packageNote) {
        if (const auto meta = ParsePackageMetadata(*facts->packageNote)) {
            data.productName = meta->name;
            data.version = meta->version;
            data.description = meta->description;
            return PlatformVersionResult::Found;
        }
    }
    DebianPackage package;
    switch (GetDebianPackageDb().FindOwner(path, package, wait == PackageIndexWait::Wait)) {
    case CDebianPackageDb::Result::Found:
        data.productName = package.name;
        data.version = package.version;
        data.description = package.summary;
        return PlatformVersionResult::Found;
    case CDebianPackageDb::Result::NotReady: return PlatformVersionResult::Pending;
    case CDebianPackageDb::Result::NotFound: break;
    }
    return PlatformVersionResult::NotFound;
}

void PrefetchPlatformVersionData()
{
    GetDebianPackageDb().Prefetch();
}
