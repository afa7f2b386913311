// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Fuzzes the open-file parsers: fdinfo, the inet and unix socket tables, socket link texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sysinfo/linux/ProcfsFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FdInfo info;
    if (ParseFdInfo(text, info))
        OpenFlagsText(info.flags);
    SocketInodeOfLink(text);
    SocketTable sockets;
    ParseInetSocketTable(text, SocketProtocol::Tcp, sockets);
    ParseInetSocketTable(text, SocketProtocol::Udp6, sockets);
    ParseUnixSocketTable(text, sockets);
    return 0;
}
