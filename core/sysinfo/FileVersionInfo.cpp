// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A file's version texts from its version resource or, without one, from the platform.
#include "sysinfo/FileVersionInfo.h"

#include "sysinfo/FileBytes.h"
#include "sysinfo/FileVersionPlatform.h"
#include "util/Format.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Gathers a file's version texts from the first source that has them: the system's version
// resource, then the resource read from the file's own bytes, then the platform's data. The first
// two go through AssignResource; for the third, Read builds the fixed block itself from the
// version text. Both ways end in AssignFixedTexts, which derives its texts from m_fixed, so that
// block must be filled before the call. GetVersionTipText runs the whole lookup on a temporary
// object and keeps only the description and product name.
std::uint16_t HexPart(const std::string& text, std::size_t start)
{
    return static_cast<std::uint16_t>(std::strtoul(text.substr(start, 4).c_str(), nullptr, 16));
}

// Checked before HexPart cuts the key in two: "040904B0" gives language 0x0409 and code page
// 0x04B0. The length test also guarantees that offset 4 is inside the text, as substr throws for a
// start beyond the end.
bool IsHexKey(const std::string& key)
{
    if (key.size() != 8)
        return false;
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}

FileVersionInfo::FileVersionInfo(const std::string& path, PackageIndexWait wait)
{
    // The result is dropped here, so a user of this constructor learns of success from IsValid.
    Read(path, wait);
}

// Resets the whole object first, so that a second Read carries nothing over from the previous
// file. It returns true only when one of the sources delivered.
bool FileVersionInfo::Read(const std::string& path, PackageIndexWait wait)
{
    *this = FileVersionInfo();
    if (path.empty())
        return false;
    // Set before any source is tried, so the path stays known when all of them fail.
    m_path = path;

    if (const auto resource = ReadSystemVersionResource(path)) {
        AssignResource(*resource);
        m_valid = true;
        return true;
    }
    // A file that cannot be opened, or that has no version resource, is no error here: control
    // falls through to the platform's data.
    if (const auto file = OpenFileBytes(path)) {
        if (const auto resource = ReadPeVersionResource(*file)) {
            AssignResource(*resource);
            m_valid = true;
            return true;
        }
    }

    PlatformVersionData data;
    const PlatformVersionResult result = ReadPlatformVersionData(path, wait, data);
    // Pending also returns false; this flag is what tells "not known yet" from "nothing found".
    m_pending = result == PlatformVersionResult::Pending;
    if (result != PlatformVersionResult::Found)
        return false;
    m_fileDescription = data.description;
    m_productName = data.productName;
    m_productVersion = data.version;
    m_fileVersion = data.version;
    const auto numbers = ParseVersionNumbers(data.version);
    m_fixed.signature = kFixedFileInfoSignature;
    m_fixed.structVersion = 0x00010000;
    m_fixed.fileVersionMS = (static_cast<std::uint32_t>(numbers[0]) << 16) | numbers[1];
    m_fixed.fileVersionLS = (static_cast<std::uint32_t>(numbers[2]) << 16) | numbers[3];
    // The platform gives a single version, so it serves for both the product and the file.
    m_fixed.productVersionMS = m_fixed.fileVersionMS;
    m_fixed.productVersionLS = m_fixed.fileVersionLS;
    m_fixed.fileType = data.fileType;
    AssignFixedTexts();
    m_valid = true;
    return true;
}

void FileVersionInfo::AssignResource(const PeVersionResource& resource)
{
    m_fixed = resource.fixed;
    // An explicit translation wins over the table's name. With neither, language and code page
    // keep the values the reset in Read gave them.
    if (resource.hasTranslation) {
        m_language = resource.language;
        m_codePage = resource.codePage;
    } else if (IsHexKey(resource.tableKey)) {
        // Without a translation table the values come from the first string table, whose name
        // is the pair.
        m_language = HexPart(resource.tableKey, 0);
        m_codePage = HexPart(resource.tableKey, 4);
    }
    m_companyName = resource.GetString("CompanyName");
    m_legalCopyRight = resource.GetString("LegalCopyRight");
    m_productName = resource.GetString("ProductName");
    m_productVersion = resource.GetString("ProductVersion");
    m_originalFileName = resource.GetString("OriginalFileName");
    m_fileDescription = resource.GetString("FileDescription");
    m_fileVersion = resource.GetString("FileVersion");
    m_internalName = resource.GetString("InternalName");
    AssignFixedTexts();
}

void FileVersionInfo::AssignFixedTexts()
{
    m_major = StrFormat("%d", static_cast<int>(m_fixed.fileVersionMS >> 16));
    m_minor = StrFormat("%d", static_cast<int>(m_fixed.fileVersionMS & 0xFFFF));
    m_version = StrFormat("%d.%d.%d.%d", static_cast<int>(m_fixed.fileVersionMS >> 16),
                          static_cast<int>(m_fixed.fileVersionMS & 0xFFFF),
                          static_cast<int>(m_fixed.fileVersionLS >> 16),
                          static_cast<int>(m_fixed.fileVersionLS & 0xFFFF));
    // An unknown type or system leaves its text as it was, which after the reset in Read is the
    // member's initial value.
    if (auto type = FileTypeText(m_fixed.fileType, m_fixed.fileSubtype))
        m_typeText = std::move(*type);
    if (auto os = FileOsText(m_fixed.fileOS))
        m_osText = std::move(*os);
}

std::optional<std::string> FileTypeText(std::uint32_t fileType, std::uint32_t fileSubtype)
{
    // The subtype is the index, so the order of the entries is fixed: 4 is "Display driver". The
    // same holds for the fonts below.
    static const char* const kDrivers[] = {
        "Unknown driver",     "Printer driver", "Keyboard driver", "Language driver",
        "Display driver",     "Mouse driver",   "Network driver",  "System driver",
        "Installable driver", "Sound driver"};
    static const char* const kFonts[] = {"Unknown font", "Raster font", "Vector font",
                                         "Truetype font"};
    switch (fileType) {
    case kFileTypeUnknown: return "Unknown type";
    case kFileTypeApp: return "Application";
    case kFileTypeDll: return "Dynamic link library";
    case kFileTypeDriver:
        // The subtype comes from the file and can be any number; it is unsigned, so this one
        // comparison covers the whole range.
        if (fileSubtype < std::size(kDrivers))
            return kDrivers[fileSubtype];
        return std::nullopt;
    case kFileTypeFont:
        if (fileSubtype < std::size(kFonts))
            return kFonts[fileSubtype];
        return std::nullopt;
    case kFileTypeVxd: return "Virtual device";
    case kFileTypeStaticLib: return "Static link library";
    default: return std::nullopt;
    }
}

std::optional<std::string> FileOsText(std::uint32_t fileOS)
{
    // The whole value must match; a combination not listed gives no text, even if its upper half
    // alone is known.
    switch (fileOS) {
    case 0x00000000: return "Unknown OS";
    case 0x00010000: return "MS-DOS";
    case 0x00010001: return "16-bit windows running on MS-DOS";
    case 0x00010004: return "Win32 API running on MS-DOS";
    case 0x00020000: return "16-bit OS/2";
    case 0x00020002: return "16-bit Presentation manager running on 16-bit OS/2";
    case 0x00030000: return "32-bit OS/2";
    case 0x00040000: return "Windows NT";
    case 0x00040004: return "Win32 API on Windows NT";
    default: return std::nullopt;
    }
}

std::array<std::uint16_t, 4> ParseVersionNumbers(const std::string& text)
{
    // Parts that are missing stay 0: "5.2" gives 5, 2, 0, 0.
    std::array<std::uint16_t, 4> numbers{};
    std::size_t p = 0;
    while (p < text.size() && text[p] == ' ')
        ++p;
    // A Debian epoch ("1:") comes before the version proper.
    std::size_t q = p;
    while (q < text.size() && IsDigit(text[q]))
        ++q;
    // In "1:2.38" q stops at the colon and p moves to the 2; in "2.38" q stops at the dot and p
    // stays where it was.
    if (q > p && q < text.size() && text[q] == ':')
        p = q + 1;
    for (std::size_t part = 0; part < numbers.size(); ++part) {
        // Each part must begin with a digit, so "5..2" ends after the 5.
        if (p >= text.size() || !IsDigit(text[p]))
            break;
        std::uint32_t value = 0;
        // Capping at every digit keeps the product far below the 32-bit limit however long the
        // number is, and the loop still consumes all its digits: 70000 becomes 65535.
        for (; p < text.size() && IsDigit(text[p]); ++p)
            value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(text[p] - '0'),
                                            0xFFFF);
        numbers[part] = static_cast<std::uint16_t>(value);
        // Parts are separated by "." or "," with blanks around (resource style "5, 2, 5, 459");
        // anything else ("-2+b2", "~rc1") ends the numbers.
        std::size_t next = p;
        // Looks ahead with a separate index, as blanks count only around a separator: "5 , 2" goes
        // on to the 2, while "5 2" ends after the 5.
        while (next < text.size() && text[next] == ' ')
            ++next;
        if (next >= text.size() || (text[next] != '.' && text[next] != ','))
            break;
        ++next;
        while (next < text.size() && text[next] == ' ')
            ++next;
        p = next;
    }
    return numbers;
}

std::string GetVersionTipText(const std::string& path, PackageIndexWait wait)
{
    const FileVersionInfo info(path, wait);
    // No text is given while the platform's answer is pending either, so an empty tip need not be
    // final.
    if (!info.IsValid())
        return {};
    std::string tip = info.GetFileDescription();
    // Equal names are shown once; otherwise the product name goes on a second line.
    if (info.GetFileDescription() != info.GetProductName())
        tip += "\n" + info.GetProductName();
    return tip;
}

void PrefetchVersionSources()
{
    PrefetchPlatformVersionData();
}
