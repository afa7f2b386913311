// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Version resources and PE images built byte by byte for the version reader's tests.
#pragma once

// Builders of version resources and of the smallest PE images that carry one, so that the
// reader's tests can shape every field themselves, also in ways no resource compiler would.

#include <cstdint>
#include <string>
#include <vector>

namespace petest {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void Pad4(Bytes& b)
{
    while (b.size() % 4 != 0)
        b.push_back(0);
}

inline Bytes Utf16(const std::u16string& text, bool terminate = true)
{
    Bytes b;
    for (const char16_t c : text) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (terminate) {
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

// One block: length, value length, type, key, value, children, each part aligned to 32 bits.
inline Bytes Node(const std::u16string& key, const Bytes& value, std::uint16_t valueLength,
                  std::uint16_t type, const std::vector<Bytes>& children = {})
{
    Bytes b(6, 0);
    const Bytes k = Utf16(key);
    b.insert(b.end(), k.begin(), k.end());
    Pad4(b);
    b.insert(b.end(), value.begin(), value.end());
    for (const Bytes& child : children) {
        Pad4(b);
        b.insert(b.end(), child.begin(), child.end());
    }
    Put16(b, 0, static_cast<std::uint32_t>(b.size()));
    Put16(b, 2, valueLength);
    Put16(b, 4, type);
    return b;
}

// A String block with a text value; the value length counts UTF-16 units with the zero.
inline Bytes Text(const std::u16string& name, const std::u16string& value)
{
    return Node(name, Utf16(value), static_cast<std::uint16_t>(value.size() + 1), 1);
}

inline Bytes Table(const std::u16string& key, const std::vector<Bytes>& strings)
{
    return Node(key, {}, 0, 1, strings);
}

inline Bytes Translation(std::uint16_t language, std::uint16_t codePage)
{
    Bytes value(4);
    Put16(value, 0, language);
    Put16(value, 2, codePage);
    return Node(u"VarFileInfo", {}, 0, 1, {Node(u"Translation", value, 4, 0)});
}

// The 52-byte fixed block: signature, structure version, then the given words.
inline Bytes Fixed(std::uint32_t fileMS, std::uint32_t fileLS, std::uint32_t os, std::uint32_t type,
                   std::uint32_t subtype)
{
    Bytes f(52, 0);
    Put32(f, 0, 0xFEEF04BD);
    Put32(f, 4, 0x00010000);
    Put32(f, 8, fileMS);
    Put32(f, 12, fileLS);
    Put32(f, 16, fileMS);
    Put32(f, 20, fileLS);
    Put32(f, 24, 0x3F);
    Put32(f, 32, os);
    Put32(f, 36, type);
    Put32(f, 40, subtype);
    return f;
}

inline Bytes VersionInfo(const Bytes& fixed, const std::vector<Bytes>& children)
{
    return Node(u"VS_VERSION_INFO", fixed, static_cast<std::uint16_t>(fixed.size()), 0, children);
}

inline Bytes StringFileInfo(const std::vector<Bytes>& tables)
{
    return Node(u"StringFileInfo", {}, 0, 1, tables);
}

// Offsets inside the image BuildPe makes, for tests that damage it on purpose.
inline constexpr std::size_t kPeHeader = 0x40;
inline constexpr std::size_t kResourceFile = 0x200;
inline constexpr std::uint32_t kResourceRva = 0x1000;
// The resource tree: root at 0, the name level at 0x18, the language level at 0x30, the data
// entry at 0x48 and the version data at 0x58 (offsets in the resource section).
inline constexpr std::size_t kNameDirectory = 0x18;
inline constexpr std::size_t kLanguageDirectory = 0x30;
inline constexpr std::size_t kDataEntry = 0x48;
inline constexpr std::size_t kVersionData = 0x58;

// A PE image with one section, ".rsrc", holding a resource tree of one RT_VERSION resource.
inline Bytes BuildPe(const Bytes& version, bool pe32plus = true)
{
    const std::size_t optionalSize = pe32plus ? 240 : 224;
    Bytes b(kResourceFile, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, kPeHeader);
    b[kPeHeader] = 'P';
    b[kPeHeader + 1] = 'E';
    const std::size_t coff = kPeHeader + 4;
    Put16(b, coff, pe32plus ? 0x8664 : 0x14C);
    Put16(b, coff + 2, 1);
    Put16(b, coff + 16, static_cast<std::uint32_t>(optionalSize));
    Put16(b, coff + 18, 0x2022);
    const std::size_t optional = coff + 20;
    Put16(b, optional, pe32plus ? 0x20B : 0x10B);
    const std::size_t count = optional + (pe32plus ? 108 : 92);
    Put32(b, count, 16);
    const std::size_t rsrcSize = kVersionData + version.size();
    Put32(b, count + 4 + 16, kResourceRva);
    Put32(b, count + 4 + 20, static_cast<std::uint32_t>(rsrcSize));
    const std::size_t section = optional + optionalSize;
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        b[section + i] = static_cast<std::uint8_t>(name[i]);
    const std::size_t rawSize = (rsrcSize + 0x1FF) & ~static_cast<std::size_t>(0x1FF);
    Put32(b, section + 8, static_cast<std::uint32_t>(rsrcSize));
    Put32(b, section + 12, kResourceRva);
    Put32(b, section + 16, static_cast<std::uint32_t>(rawSize));
    Put32(b, section + 20, kResourceFile);

    Bytes r(rawSize, 0);
    auto directory = [&r](std::size_t at, std::uint32_t id, std::uint32_t target) {
        Put16(r, at + 14, 1);
        Put32(r, at + 16, id);
        Put32(r, at + 20, target);
    };
    directory(0, 16, 0x80000000u | kNameDirectory);
    directory(kNameDirectory, 1, 0x80000000u | kLanguageDirectory);
    directory(kLanguageDirectory, 0x409, kDataEntry);
    Put32(r, kDataEntry, static_cast<std::uint32_t>(kResourceRva + kVersionData));
    Put32(r, kDataEntry + 4, static_cast<std::uint32_t>(version.size()));
    std::copy(version.begin(), version.end(), r.begin() + kVersionData);
    b.insert(b.end(), r.begin(), r.end());
    return b;
}

}
