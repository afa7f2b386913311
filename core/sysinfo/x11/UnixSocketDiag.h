// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The connected unix sockets as NETLINK_SOCK_DIAG reports them, and the parser of its replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One connected unix socket as the kernel's socket-diagnostics interface (NETLINK_SOCK_DIAG)
// reports it.
struct UnixSocketInfo {
    std::uint32_t inode = 0;
    std::uint32_t peerInode = 0;     // 0 when the attribute was absent
    std::uint32_t receiveQueue = 0;  // bytes waiting to be read (UNIX_DIAG_RQLEN)
    bool hasReceiveQueue = false;
    std::string name;  // bound address; abstract names start with '\0'
};

// Parses one buffer of netlink messages answering a unix_diag dump into out (appending).
// Returns false on a malformed buffer or a netlink error; done is set at NLMSG_DONE.
// Malformed messages are never read past the buffer.
bool ParseUnixDiagMessages(const std::uint8_t* data, std::size_t size,
                           std::vector<UnixSocketInfo>& out, bool& done);

// Dumps the established unix stream sockets of this network namespace with their names, peers
// and receive queues. False (out empty) when the kernel refuses or the interface is missing.
bool DumpUnixSockets(std::vector<UnixSocketInfo>& out);
