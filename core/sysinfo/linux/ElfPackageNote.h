// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The package metadata note of an ELF file and the JSON object that it carries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CByteSource;

// The package metadata note of an ELF file, as systemd and the distributions define it: a note
// of owner "FDO" and type 0xcafe1a7e, usually in the section ".note.package", whose descriptor
// is a JSON object such as {"type":"deb","name":"bash","version":"5.2.15-2","architecture":
// "amd64"}. "description" is our own addition: the one-line summary, where the builder gives one.
inline constexpr std::uint32_t kFdoPackagingMetadataNote = 0xcafe1a7eu;

// ELF e_type values.
inline constexpr std::uint16_t kElfTypeRelocatable = 1;
inline constexpr std::uint16_t kElfTypeExecutable = 2;
inline constexpr std::uint16_t kElfTypeShared = 3;

// What the version reader needs from an ELF file.
struct ElfFileFacts {
    std::uint16_t type = 0;       // e_type
    bool hasInterpreter = false;  // a PT_INTERP segment: a program, also when position-independent
    std::optional<std::string> packageNote;  // the note's JSON text, trailing zeros removed
};

// Reads the header, the program headers and, when no note segment holds the package note, the
// note sections of an ELF file of either class and byte order. Every offset and size read from
// the file is checked against it; at most 64 note areas and 1 MiB of notes are scanned, so a
// hostile file costs a bounded amount of work. nullopt when the source is no ELF file.
std::optional<ElfFileFacts> ReadElfFileFacts(const CByteSource& file);
std::optional<ElfFileFacts> ReadElfFileFacts(std::span<const std::uint8_t> file);

struct PackageMetadata {
    std::string type;
    std::string name;
    std::string version;
    std::string architecture;
    std::string description;
};

// The string members of a JSON object, in text order ("\uXXXX" escapes and surrogate pairs
// decoded to UTF-8; other members are skipped, nested up to 32 levels). nullopt for text that is
// not one well-formed object; white space may follow it.
std::optional<std::vector<std::pair<std::string, std::string>>>
ParseJsonObjectStrings(std::string_view text);

// The members of a package note's JSON text; nullopt when it is no object or names no package.
std::optional<PackageMetadata> ParsePackageMetadata(std::string_view json);
