// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The version resource of a PE image: its fixed block and string tables, and their readers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CByteSource;

// VS_FIXEDFILEINFO, the 52-byte fixed block of a version resource, field by field in file order.
struct FixedFileInfo {
    std::uint32_t signature = 0;  // 0xFEEF04BD
    std::uint32_t structVersion = 0;
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0;
    std::uint32_t fileFlags = 0;
    std::uint32_t fileOS = 0;
    std::uint32_t fileType = 0;
    std::uint32_t fileSubtype = 0;
    std::uint32_t fileDateMS = 0;
    std::uint32_t fileDateLS = 0;
    friend bool operator==(const FixedFileInfo&, const FixedFileInfo&) = default;
};

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BDu;
inline constexpr std::size_t kFixedFileInfoSize = 52;

// What a PE file's version resource holds: the fixed block, the first pair of its translation
// table, and one string table: the one the translation pair names, else the first one present.
struct PeVersionResource {
    FixedFileInfo fixed;
    bool hasTranslation = false;
    std::uint16_t language = 0;  // low half of the first translation entry
    std::uint16_t codePage = 0;  // high half
    std::string tableKey;        // the chosen string table's name, e.g. "040904b0"; empty: none
    // The chosen table's values in file order, names and texts converted from UTF-16LE to UTF-8.
    std::vector<std::pair<std::string, std::string>> strings;

    // The value of a string by name (names compare ASCII case-insensitively, as Windows does);
    // empty when the table has none.
    std::string GetString(const std::string& name) const;
};

// Reads the version resource of a PE image (an .exe, .dll or .sys file, 32- or 64-bit): DOS
// header, PE header, section table, resource directory, the first resource of type RT_VERSION
// (16) with its first language, VS_VERSIONINFO. Every offset and size read from the image is
// checked against it, the walk has a fixed depth, and no more than the 64 KiB a version block
// can describe is read; nullopt when the source is no PE image or holds no readable resource.
std::optional<PeVersionResource> ReadPeVersionResource(const CByteSource& image);
std::optional<PeVersionResource> ReadPeVersionResource(std::span<const std::uint8_t> image);

// Parses a VS_VERSIONINFO block as it lies in the resource (the fixed block is required).
std::optional<PeVersionResource> ParseVersionInfoBlock(std::span<const std::uint8_t> block);

// UTF-16LE code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);
