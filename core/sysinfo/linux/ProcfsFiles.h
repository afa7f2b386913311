// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Parsers of the open-file texts of procfs (fdinfo, the net socket tables), on the bytes as read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sysinfo/FileEnum.h"

// /proc/PID/fdinfo/FD: "pos:\t<decimal>" and "flags:\t<octal>" lines (proc(5)); other lines
// (mnt_id, ino, eventfd counts, ...) are skipped. False unless both were read.
struct FdInfo {
    std::uint64_t position = 0;
    std::uint32_t flags = 0;
};
bool ParseFdInfo(std::string_view text, FdInfo& out);

// The inode of a "socket:[INODE]" link text; 0 for any other text.
std::uint64_t SocketInodeOfLink(std::string_view link);

// Sockets by inode, from the tables of /proc/PID/net.
using SocketTable = std::unordered_map<std::uint64_t, SocketInfo>;

// /proc/PID/net/{tcp,udp} (v4 true) or {tcp6,udp6} (v4 false), as proc(5) gives them: a title
// line, then "sl: local rem st tx:rx tr:when retrnsmt uid timeout inode ...". Addresses are the
// kernel's words printed as hex in this machine's byte order; ports are hex numbers. Each row
// with an inode other than 0 goes into out under protocol; malformed rows are skipped.
void ParseInetSocketTable(std::string_view text, SocketProtocol protocol, SocketTable& out);

// /proc/PID/net/unix: a title line, then "Num: RefCount Protocol Flags Type St Inode [Path]".
// The path is the rest of the line after the inode (an abstract name starts with "@").
void ParseUnixSocketTable(std::string_view text, SocketTable& out);

// "O_RDWR|O_APPEND|O_CLOEXEC" of open flags as fdinfo gives them (the kernel's values on this
// architecture); bits without a name are appended as one octal number ("O_RDONLY|0100000000").
std::string OpenFlagsText(std::uint32_t flags);
