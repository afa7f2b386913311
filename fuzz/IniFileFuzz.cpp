// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the INI file's parser and writer: what is read survives a write and a re-read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/IniFile.h"

// Any bytes parse; what the parser reads survives a write and a re-read; a written value reads
// back as it was, and the rest of the file reads as before.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CIniFile file;
    file.Parse(bytes);
    const std::string count = file.GetString("GENERAL", "COUNT", "\x01");
    const std::string path = file.GetString("ITEM0", "PATH", "\x01");
    file.GetInt("GENERAL", "COUNT", 0);

    CIniFile reread;
    reread.Parse(file.Text());
    if (reread.GetString("GENERAL", "COUNT", "\x01") != count ||
        reread.GetString("ITEM0", "PATH", "\x01") != path)
        __builtin_trap();

    // The input's first line as a value of a section of its own.
    const std::string value = bytes.substr(0, bytes.find_first_of("\r\n"));
    reread.SetString("KESFUZZ", "VALUE", value);
    CIniFile written;
    written.Parse(reread.Text());
    if (written.GetString("kesfuzz", "value", "\x01") != value)
        __builtin_trap();
    if (written.GetString("GENERAL", "COUNT", "\x01") != count)
        __builtin_trap();
    return 0;
}
