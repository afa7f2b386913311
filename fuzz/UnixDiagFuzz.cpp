// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the parser of the kernel's sock_diag replies for unix sockets.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sysinfo/x11/UnixSocketDiag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<UnixSocketInfo> out;
    bool done = false;
    ParseUnixDiagMessages(data, size, out, done);
    // Each socket takes a message header and a unix_diag_msg at least; names come from inside.
    for (const UnixSocketInfo& s : out)
        if (s.name.size() > size)
            __builtin_trap();
    if (out.size() > size / 24 + 1)
        __builtin_trap();
    return 0;
}
