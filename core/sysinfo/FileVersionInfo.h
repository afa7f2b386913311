// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The version information of one file as display texts, and the texts of its fixed block.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sysinfo/PeVersionResource.h"

// Whether a reading may wait for the package index of the system (Linux: dpkg's database, read
// once, which takes a fraction of a second). The GUI thread passes NoWait and, while the index
// is still being read, gets no package information and IsPending() — it asks again later.
enum class PackageIndexWait { Wait, NoWait };

// The version information of one file, as texts for display. A Windows binary's comes from its
// version resource. A file without one gets it from the platform (Linux: the package metadata
// note in the ELF file, else the package that installed the file): FileDescription is the
// package's one-line summary, ProductName its name, FileVersion and ProductVersion its version,
// and the fixed block holds the version's first four numbers and the kind of file.
class FileVersionInfo {
public:
    FileVersionInfo() = default;
    explicit FileVersionInfo(const std::string& path,
                             PackageIndexWait wait = PackageIndexWait::Wait);

    // Reads the file afresh; the result is also kept as IsValid(). Everything a previous reading
    // of this object set is cleared first.
    bool Read(const std::string& path, PackageIndexWait wait = PackageIndexWait::Wait);

    const std::string& GetPath() const { return m_path; }
    const std::string& GetCompanyName() const { return m_companyName; }
    const std::string& GetLegalCopyRight() const { return m_legalCopyRight; }
    const std::string& GetFileDescription() const { return m_fileDescription; }
    const std::string& GetFileVersion() const { return m_fileVersion; }
    // "%d" of the high and of the low 16 bits of the fixed block's most significant file-version word.
    const std::string& GetMajor() const { return m_major; }
    const std::string& GetMinor() const { return m_minor; }
    const std::string& GetInternalName() const { return m_internalName; }
    const std::string& GetOriginalFileName() const { return m_originalFileName; }
    const std::string& GetProductName() const { return m_productName; }
    const std::string& GetProductVersion() const { return m_productVersion; }
    // "%d.%d.%d.%d" of the fixed file version, most significant part first.
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetOsText() const { return m_osText; }
    const std::string& GetTypeText() const { return m_typeText; }
    const FixedFileInfo& GetFixedInfo() const { return m_fixed; }
    // The translation pair that named the string values (0 and 0 when the file had none).
    std::uint16_t GetLanguage() const { return m_language; }
    std::uint16_t GetCodePage() const { return m_codePage; }
    bool IsValid() const { return m_valid; }
    // The last Read found nothing only because it did not wait for the package index.
    bool IsPending() const { return m_pending; }

private:
    void AssignResource(const PeVersionResource& resource);
    void AssignFixedTexts();

    std::string m_path;
    std::string m_companyName;
    std::string m_legalCopyRight;
    std::string m_fileDescription;
    std::string m_fileVersion;
    std::string m_major;
    std::string m_minor;
    std::string m_internalName;
    std::string m_originalFileName;
    std::string m_productName;
    std::string m_productVersion;
    std::string m_version;
    std::string m_osText;
    std::string m_typeText;
    FixedFileInfo m_fixed;
    std::uint16_t m_language = 0;
    std::uint16_t m_codePage = 0;
    bool m_valid = false;
    bool m_pending = false;
};

// The standard file types and subtypes of the fixed block (VFT_APP 1, VFT_DLL 2, VFT_DRV 3,
// VFT_FONT 4, VFT_VXD 5, VFT_STATIC_LIB 7).
inline constexpr std::uint32_t kFileTypeUnknown = 0;
inline constexpr std::uint32_t kFileTypeApp = 1;
inline constexpr std::uint32_t kFileTypeDll = 2;
inline constexpr std::uint32_t kFileTypeDriver = 3;
inline constexpr std::uint32_t kFileTypeFont = 4;
inline constexpr std::uint32_t kFileTypeVxd = 5;
inline constexpr std::uint32_t kFileTypeStaticLib = 7;

// "Application", "Printer driver", ...; nullopt where the table has no text for the pair.
std::optional<std::string> FileTypeText(std::uint32_t fileType, std::uint32_t fileSubtype);
// "Windows NT", "Win32 API on Windows NT", ...; nullopt for values the table does not name.
std::optional<std::string> FileOsText(std::uint32_t fileOS);

// The first four numbers of a version text, each at most 65535, missing ones 0: "5, 2, 5, 459"
// gives 5 2 5 459, a Debian version "1:5.2.15-2+b2" gives 5 2 15 0 (epoch and revision left out).
std::array<std::uint16_t, 4> ParseVersionNumbers(const std::string& text);

// The tip over a file's row: FileDescription, then "\n" and ProductName when the two differ;
// empty when the file's version information cannot be read.
std::string GetVersionTipText(const std::string& path,
                              PackageIndexWait wait = PackageIndexWait::Wait);

// Starts reading the system's package index in the background (a no-op where there is none),
// so that later NoWait readings find it ready.
void PrefetchVersionSources();
