// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The open-file snapshot of /proc/PID/fd, checked by the key's start time, with its sockets.
#include "sysinfo/linux/LinuxFileEnum.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "sysinfo/linux/ProcfsFiles.h"
#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"
#include "util/posix/UniqueFd.h"

namespace {

// Whether the process folder dirFd shows the key's start time.
bool IsProcessOfKey(int dirFd, const ProcessKey& process, std::string& buf)
{
    ProcStat st;
    return ReadFileAt(dirFd, "stat", buf) && !buf.empty() && ParseProcStat(buf, st) &&
           st.startTime == process.startTime;
}

// The link text of an fd entry; false when it cannot be read.
bool ReadLinkAt(int dirFd, const char* name, std::string& out)
{
    char buf[4096];
    const ssize_t n = ::readlinkat(dirFd, name, buf, sizeof buf);
    if (n < 0)
        return false;
    out.assign(buf, static_cast<std::size_t>(n));
    return true;
}

OpenFileType TypeOf(int fdDirFd, const char* name, const std::string& target)
{
    const std::string_view t = target;
    if (t.starts_with("socket:["))
        return OpenFileType::Socket;
    if (t.starts_with("pipe:["))
        return OpenFileType::Pipe;
    if (t.starts_with("anon_inode:"))
        return OpenFileType::AnonInode;
    // Only the kind of file is asked, from what the system has at hand: a file on a network
    // share whose server does not answer must not hold the list up.
    struct statx st {};
    if (::statx(fdDirFd, name, AT_STATX_DONT_SYNC, STATX_TYPE, &st) == 0 &&
        (st.stx_mask & STATX_TYPE) != 0) {
        switch (st.stx_mode & S_IFMT) {
        case S_IFREG: return OpenFileType::File;
        case S_IFDIR: return OpenFileType::Directory;
        case S_IFCHR:
        case S_IFBLK: return OpenFileType::Device;
        case S_IFIFO: return OpenFileType::Pipe;
        case S_IFSOCK: return OpenFileType::Socket;
        default: return OpenFileType::Other;
        }
    }
    if (t.starts_with("/dev/"))
        return OpenFileType::Device;
    if (t.starts_with("/"))
        return OpenFileType::File;
    return OpenFileType::Other;
}

// The socket tables of the process folder dirFd, in its network namespace.
void ReadSocketTables(int dirFd, std::string& buf, SocketTable& out)
{
    const struct {
        const char* name;
        SocketProtocol protocol;
    } inet[] = {{"net/tcp", SocketProtocol::Tcp},
                {"net/tcp6", SocketProtocol::Tcp6},
                {"net/udp", SocketProtocol::Udp},
                {"net/udp6", SocketProtocol::Udp6}};
    for (const auto& table : inet)
        if (ReadFileAt(dirFd, table.name, buf))
            ParseInetSocketTable(buf, table.protocol, out);
    if (ReadFileAt(dirFd, "net/unix", buf))
        ParseUnixSocketTable(buf, out);
}

}  // namespace

CLinuxFileEnum::CLinuxFileEnum(std::string procRoot) : m_procRoot(std::move(procRoot)) {}

std::int32_t CLinuxFileEnum::First(const ProcessKey& process)
{
    m_snapshot.clear();
    m_cursor = 0;
    m_error = 0;
    if (!Read(process))
        m_snapshot.clear();
    return Next();
}

std::int32_t CLinuxFileEnum::Next()
{
    if (m_cursor >= m_snapshot.size()) {
        m_snapshot.clear();
        m_cursor = 0;
        return kNoFile;
    }
    m_current = m_snapshot[m_cursor++];
    return m_current.fd;
}

bool CLinuxFileEnum::Read(const ProcessKey& process)
{
    if (process.pid == kNoProcess || process.pid == 0) {
        m_error = ESRCH;
        return false;
    }
    const UniqueFd dir(::open((m_procRoot + "/" + std::to_string(process.pid)).c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir || !IsProcessOfKey(dir.get(), process, m_buffer)) {
        m_error = ESRCH;
        return false;
    }
    UniqueFd fdDir(::openat(dir.get(), "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fdDir) {
        m_error = errno == EACCES || errno == EPERM ? EACCES : ESRCH;
        return false;
    }
    // fdopendir takes its own descriptor; the one kept here serves readlinkat and statx.
    const int walkFd = ::dup(fdDir.get());
    DIR* d = walkFd < 0 ? nullptr : ::fdopendir(walkFd);
    if (d == nullptr) {
        m_error = errno;
        if (walkFd >= 0)
            ::close(walkFd);
        return false;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(d))
        if (IsPidName(e->d_name))
            names.emplace_back(e->d_name);
    const int walkError = errno;
    ::closedir(d);
    if (walkError == EACCES || walkError == EPERM) {
        m_error = EACCES;
        return false;
    }
    const UniqueFd infoDir(::openat(dir.get(), "fdinfo", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bool anySocket = false;
    for (const std::string& name : names) {
        OpenFileEntry e;
        e.fd = static_cast<std::int32_t>(std::strtol(name.c_str(), nullptr, 10));
        if (!ReadLinkAt(fdDir.get(), name.c_str(), e.target)) {
            // The folder may be listed where its links may not be followed (a process of
            // another user, or one we may not trace): the process is not readable.
            if (errno == EACCES || errno == EPERM) {
                m_error = EACCES;
                return false;
            }
            // An entry that went away meanwhile was closed: it is not listed.
            if (errno == ENOENT)
                continue;
        }
        e.type = TypeOf(fdDir.get(), name.c_str(), e.target);
        FdInfo info;
        if (infoDir && ReadFileAt(infoDir.get(), name.c_str(), m_buffer) &&
            ParseFdInfo(m_buffer, info)) {
            e.hasInfo = true;
            e.position = info.position;
            e.flags = info.flags;
            e.flagsText = OpenFlagsText(info.flags);
        }
        e.socketInode = SocketInodeOfLink(e.target);
        anySocket = anySocket || e.socketInode != 0;
        m_snapshot.push_back(std::move(e));
    }
    std::sort(m_snapshot.begin(), m_snapshot.end(),
              [](const OpenFileEntry& a, const OpenFileEntry& b) { return a.fd < b.fd; });
    if (anySocket) {
        SocketTable sockets;
        ReadSocketTables(dir.get(), m_buffer, sockets);
        for (OpenFileEntry& e : m_snapshot) {
            if (e.socketInode == 0)
                continue;
            const auto it = sockets.find(e.socketInode);
            if (it != sockets.end())
                e.socket = it->second;
        }
    }
    // The process may have ended while it was read; its id may name another by now.
    if (!IsProcessOfKey(dir.get(), process, m_buffer)) {
        m_error = ESRCH;
        return false;
    }
    return true;
}

CFileEnum& GetFileEnum()
{
    static CLinuxFileEnum instance;
    return instance;
}

bool HasOpenFileBackend()
{
    return true;
}
