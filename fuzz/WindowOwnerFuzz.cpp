// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the WM_CLIENT_MACHINE test for the local host and the breaking of window owner cycles.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sysinfo/x11/WindowOwner.h"

// The first byte splits the input: a WM_CLIENT_MACHINE value, and owner links (one byte per
// window, 0xFF for none) whose cycles must be broken.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t split = std::min<std::size_t>(data[0], size - 1);
    const std::string_view machine(reinterpret_cast<const char*>(data + 1), split);
    ClientMachineIsLocal(machine, "localhost");

    std::vector<std::size_t> owners;
    for (std::size_t i = 1 + split; i < size; ++i)
        owners.push_back(data[i] == 0xFF ? kNoIndex : data[i]);
    BreakOwnerCycles(owners.size(), owners.data());
    // Every chain of owners must end within the number of windows.
    for (std::size_t i = 0; i < owners.size(); ++i) {
        std::size_t steps = 0;
        for (std::size_t j = owners[i]; j != kNoIndex; j = owners[j])
            if (j >= owners.size() || ++steps > owners.size())
                __builtin_trap();
    }
    return 0;
}
