// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The open files of a process on procfs: /proc/PID/fd, fdinfo and the net socket tables.
#pragma once

#include <string>
#include <vector>

#include "sysinfo/FileEnum.h"

// The open files of a process on procfs.
//
// First(key) opens the process's folder /proc/PID once and reads everything through it, so a
// process that ends meanwhile cannot be mistaken for a newcomer with its id. The key's start
// time (field 22 of stat) is checked before the listing and again after it; when either
// differs or cannot be read, nothing is listed (ESRCH). For each entry of fd/, in descriptor
// order:
// - target: the link text;
// - type: "socket:[", "pipe:[" and "anon_inode:" link texts say it; else the kind of file the
//   descriptor reaches (statx through the entry, from cached attributes): regular file,
//   directory, character or block device, FIFO (a pipe), socket; a path that cannot be reached
//   counts as a file, or a device under /dev/;
// - position and flags: fdinfo/FD (pos, octal flags);
// - sockets: the tables net/tcp, tcp6, udp, udp6 and unix of the process's own network
//   namespace, read once per listing and only when the process has a socket.
// A process whose descriptors the user may not read (its fd folder, or the links in it) lists
// nothing (EACCES).
class CLinuxFileEnum final : public CFileEnum {
public:
    explicit CLinuxFileEnum(std::string procRoot = "/proc");

    std::int32_t First(const ProcessKey& process) override;
    std::int32_t Next() override;
    const OpenFileEntry& GetEntry() const override { return m_current; }
    int LastError() const override { return m_error; }

private:
    bool Read(const ProcessKey& process);

    std::string m_procRoot;
    std::vector<OpenFileEntry> m_snapshot;
    std::size_t m_cursor = 0;
    OpenFileEntry m_current;
    int m_error = 0;
    std::string m_buffer;
};
