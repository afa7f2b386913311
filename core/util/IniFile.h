// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A Windows-style private-profile file ("[section]", "key=value"), read and edited in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A Windows-style private-profile file: "[section]" lines and "key=value" lines below them,
// edited by hand as often as by the program. Reading follows the Windows profile functions:
// section and key names compare regardless of case and with the spaces around them ignored;
// the first section of a name and the first key of a name within it count; lines before the
// first section and lines starting with ";" are comments; a value loses the spaces and tabs
// around it and one pair of matching quotes (' or ") that encloses it whole. Backslashes are
// ordinary characters: there are no escape sequences.
//
// Text is UTF-8. The file may be UTF-8 with or without a byte order mark, or UTF-16 (little or
// big endian) with one; lines may end with CR LF, LF or CR. Writing keeps every other line of the
// file as it was, uses the file's own line ends (LF for a new file) and writes UTF-8 without a
// byte order mark.
class CIniFile {
public:
    // Replaces the contents with the file's; false when the file cannot be read (the contents
    // are then empty, as for a missing file).
    bool Load(const std::string& path);
    // Writes the contents through a new file that replaces the old one (WriteFileAtomically),
    // so the file holds either its old contents or all the new ones. False when the file
    // cannot be written, with the reason in errno; the old file then stays as it was.
    bool Save(const std::string& path) const;

    // Replaces the contents with the text of a file's bytes.
    void Parse(const std::string& bytes);
    // The bytes Save writes.
    std::string Text() const;

    bool HasSection(const std::string& section) const;
    // The value, or defaultValue when the section or the key is missing.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const;
    // The value read as a decimal number as GetPrivateProfileInt does: optional spaces, an
    // optional sign, the digits up to the first other character ("12abc" is 12, "abc" is 0),
    // clamped to the range of int64; defaultValue when the section or the key is missing.
    std::int64_t GetInt(const std::string& section, const std::string& key,
                        std::int64_t defaultValue) const;
    // Sets the key's value, adding the key at the end of its section and the section at the end
    // of the file when they are missing. A value that reading would change (spaces around it,
    // enclosing quotes) is written inside one more pair of quotes so it reads back as it was.
    // The format cannot hold a line break in a value: CR and LF become spaces, so one value can
    // never add lines to the file.
    void SetString(const std::string& section, const std::string& key, const std::string& value);

private:
    struct Line {
        enum class Kind { Other, Section, Key } kind = Kind::Other;
        std::string text;   // the line as it stands in the file, without its line end
        std::string name;   // section or key name, spaces around it removed
        std::string value;  // a key's value as read
    };

    // Index of the section's header line; npos when missing.
    std::size_t FindSection(const std::string& section) const;
    // Index of the key's line in the section starting at header; npos when missing.
    std::size_t FindKey(std::size_t header, const std::string& key) const;

    std::vector<Line> m_lines;
    std::string m_eol = "\n";
};

// Decodes a file's bytes to UTF-8: a UTF-8 byte order mark is dropped; UTF-16 with a byte
// order mark is converted (an unpaired surrogate becomes U+FFFD); anything else is taken as
// UTF-8 byte for byte.
std::string DecodeTextFileBytes(const std::string& bytes);
