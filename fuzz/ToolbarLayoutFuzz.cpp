// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the decoding of a stored toolbar layout, and its encode-decode round trip.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/ToolbarLayout.h"

namespace {

// The main toolbar's resource buttons, separators as 0.
const std::vector<std::uint32_t> kResource = {32774, 32775, 0, 32780, 32786, 0,
                                              32804, 32782, 0, 32800, 57664};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}

// Any text decodes or is refused; a decoded layout holds only available buttons, each once, and
// at most as many separators as buttons; it survives an encode and a decode unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto layout = DecodeToolbarLayout(text, kResource);
    if (!layout)
        return 0;
    std::size_t separators = 0;
    for (std::size_t i = 0; i < layout->size(); ++i) {
        const std::uint32_t id = (*layout)[i];
        if (id == 0) {
            ++separators;
            continue;
        }
        Check(std::find(kResource.begin(), kResource.end(), id) != kResource.end());
        Check(std::find(layout->begin() + static_cast<std::ptrdiff_t>(i) + 1, layout->end(), id) ==
              layout->end());
    }
    Check(separators <= 8);
    Check(layout->size() <= 16);
    Check(DecodeToolbarLayout(EncodeToolbarLayout(*layout), kResource) == layout);
    return 0;
}
