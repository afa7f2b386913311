// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The open files of one process: the descriptor's record and the walker's interface.
#pragma once

#include <cstdint>
#include <string>

#include "sysinfo/ProcessEnum.h"

// The end of a file walk.
inline constexpr std::int32_t kNoFile = -1;

// What a descriptor refers to.
enum class OpenFileType : int { File = 0, Directory, Socket, Pipe, AnonInode, Device, Other };

// The protocol of a socket, as the system's socket tables name it; Unknown for a socket that is
// in none of them (netlink, packet, one of another network namespace, or one closed meanwhile).
enum class SocketProtocol : int { Unknown = 0, Tcp, Tcp6, Udp, Udp6, Unix };

// A socket as the socket tables describe it.
struct SocketInfo {
    SocketProtocol protocol = SocketProtocol::Unknown;
    // "127.0.0.1:8080", "[::1]:631"; a unix socket's path ("@name" for an abstract one) in
    // local, empty remote.
    std::string local;
    std::string remote;
    // The table's "st" field: a TCP state (1 established .. 10 listen), for UDP 1 connected and
    // 7 unconnected; for unix sockets the socket state (1 unconnected .. 3 connected).
    std::uint32_t state = 0;
    bool listening = false;  // a unix socket that accepts connections
    friend bool operator==(const SocketInfo&, const SocketInfo&) = default;
};

// One open descriptor of a process.
struct OpenFileEntry {
    std::int32_t fd = kNoFile;
    OpenFileType type = OpenFileType::Other;
    // The descriptor's link text as the system gives it ("/home/a/notes.txt", "socket:[1234]",
    // "pipe:[99]", "anon_inode:[eventfd]"); any bytes, not escaped.
    std::string target;
    std::uint64_t position = 0;  // bytes from the start of the file
    std::uint32_t flags = 0;     // the open flags as the system has them
    // Their names, "O_RDWR|O_APPEND|O_CLOEXEC": the values are the platform's, so its backend
    // names them.
    std::string flagsText;
    bool hasInfo = false;  // position and flags could be read
    std::uint64_t socketInode = 0;
    SocketInfo socket;  // sockets only
    friend bool operator==(const OpenFileEntry&, const OpenFileEntry&) = default;
};

// The open descriptors of one process, each with what it refers to, its position and flags;
// sockets with their protocol and addresses.
//
// Protocol: First(process key); while the result is not kNoFile read GetEntry(), then Next().
// The walk lists the process of the key only: a process that ended, or whose id now names
// another process (a different start time), lists nothing. Entries come in descriptor order.
// LastError() tells why a First found nothing: 0 when the process has no open descriptors,
// ESRCH when it is gone or not the one of the key, EACCES when the user may not read its
// descriptors. Used by one thread.
class CFileEnum {
public:
    virtual ~CFileEnum();

    virtual std::int32_t First(const ProcessKey& process) = 0;
    virtual std::int32_t Next() = 0;
    // The descriptor the walk is positioned on.
    virtual const OpenFileEntry& GetEntry() const = 0;
    virtual int LastError() const = 0;
};

// The one file enumerator of the program, created on first use.
CFileEnum& GetFileEnum();
// Whether the platform has a backend that lists a process's open files (platform part): Linux
// has; elsewhere GetFileEnum lists nothing, and the program offers no files bar.
bool HasOpenFileBackend();
