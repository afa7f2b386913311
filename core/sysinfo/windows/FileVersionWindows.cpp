// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A file's version resource through the system's version API (GetFileVersionInfoW, VerQueryValueW).
#include "sysinfo/FileVersionPlatform.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "util/Format.h"
#include "util/windows/WinText.h"

namespace {

// The string values the program shows, in the order they are read.
constexpr const char* kStringNames[] = {"CompanyName",    "LegalCopyRight",   "ProductName",
                                        "ProductVersion", "OriginalFileName", "FileDescription",
                                        "FileVersion",    "InternalName"};

}  // namespace

std::optional<PeVersionResource> ReadSystemVersionResource(const std::string& path)
{
    if (path.empty() || HasEmbeddedNul(path))
        return std::nullopt;
    const std::wstring wide = WideFromUtf8(path);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<std::uint8_t> block(size);
    if (!::GetFileVersionInfoW(wide.c_str(), 0, size, block.data()))
        return std::nullopt;

    PeVersionResource resource;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), L"\\", &value, &length) || length < kFixedFileInfoSize)
        return std::nullopt;
    std::uint32_t words[kFixedFileInfoSize / 4];
    std::memcpy(words, value, kFixedFileInfoSize);
    FixedFileInfo& f = resource.fixed;
    f = {words[0], words[1], words[2], words[3],  words[4],  words[5], words[6],
         words[7], words[8], words[9], words[10], words[11], words[12]};

    if (::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) &&
        length >= 4) {
        std::uint32_t pair = 0;
        std::memcpy(&pair, value, 4);
        resource.hasTranslation = true;
        resource.language = static_cast<std::uint16_t>(pair & 0xFFFF);
        resource.codePage = static_cast<std::uint16_t>(pair >> 16);
        resource.tableKey = StrFormat("%04x%04x", resource.language, resource.codePage);
    }
    // Without a translation, or when no string table has the translation's name, the file's
    // own reader takes the first string table present.
    if (resource.tableKey.empty())
        return std::nullopt;
    const std::wstring table = WideFromUtf8("\\StringFileInfo\\" + resource.tableKey);
    if (!::VerQueryValueW(block.data(), table.c_str(), &value, &length))
        return std::nullopt;
    for (const char* name : kStringNames) {
        const std::wstring key =
            WideFromUtf8(StrFormat("\\StringFileInfo\\%s\\%s", resource.tableKey.c_str(), name));
        if (::VerQueryValueW(block.data(), key.c_str(), &value, &length) && length > 0) {
            const auto* text = static_cast<const wchar_t*>(value);
            resource.strings.emplace_back(name, Utf8FromWideZ(text, length));
        } else {
            resource.strings.emplace_back(name, std::string());
        }
    }
    return resource;
}

PlatformVersionResult ReadPlatformVersionData(const std::string&, PackageIndexWait,
                                              PlatformVersionData&)
{
    // Windows files describe themselves in their version resources; there is no package
    // database to ask.
    return PlatformVersionResult::NotFound;
}

void PrefetchPlatformVersionData() {}
