// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The smallest ELF images a test builds byte by byte: a header and its PT_LOAD program headers.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// A 64-bit little-endian ELF header and program headers, as much as the reader looks at.
inline std::vector<std::uint8_t> MakeElf(std::uint16_t type, std::uint64_t entry,
                                         std::vector<std::pair<std::uint64_t, std::uint64_t>> loads)
{
    std::vector<std::uint8_t> f(64 + 56 * loads.size());
    auto put = [&f](std::size_t at, std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i)
            f[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    f[0] = 0x7F;
    f[1] = 'E';
    f[2] = 'L';
    f[3] = 'F';
    f[4] = 2;
    f[5] = 1;
    f[6] = 1;
    put(16, type, 2);
    put(24, entry, 8);
    put(32, 64, 8);
    put(54, 56, 2);
    put(56, loads.size(), 2);
    for (std::size_t i = 0; i < loads.size(); ++i) {
        const std::size_t p = 64 + 56 * i;
        put(p, 1, 4);
        put(p + 16, loads[i].first, 8);
        put(p + 40, loads[i].second, 8);
    }
    return f;
}
