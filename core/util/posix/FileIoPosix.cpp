// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The atomic file writer on POSIX: a temporary beside the target, fsync, rename over it.
#include "util/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "util/posix/UniqueFd.h"

namespace {

// Symbolic links between the path and the file it names, at most; the kernel's own limit
// (MAXSYMLINKS, 40) for the same walk.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names, following symbolic links, also a dangling one (a link to a
// file that does not exist yet names the file to create). 0, or the errno value.
int ResolveTarget(const std::string& path, std::string& target)
{
    target = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode))
            return 0;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0)
            return errno;
        link.resize(static_cast<std::size_t>(length));
        target = !link.empty() && link[0] == '/' ? link : FolderOf(target) + "/" + link;
    }
    return ELOOP;
}

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A new file beside the target, named after it, created exclusively with 0666 so the umask
// applies as for any file the program creates.
int CreateTemporary(const std::string& target, std::string& name)
{
    const std::string folder = FolderOf(target);
    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    static std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        name = folder + "/." + base + suffix + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -errno;
    }
    return -EEXIST;
}

}  // namespace

CAtomicFileWriter::~CAtomicFileWriter()
{
    Discard();
}

void CAtomicFileWriter::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

int CAtomicFileWriter::Open(const std::string& path)
{
    Discard();
    m_error = 0;
    m_inPlace = false;
    if (path.empty() || path.find('\0') != std::string::npos)
        return m_error = ENOENT;
    if (const int error = ResolveTarget(path, m_target))
        return m_error = error;
    struct stat old {};
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return m_error = EISDIR;
    if (exists && !S_ISREG(old.st_mode)) {
        m_inPlace = true;
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return m_fd < 0 ? (m_error = errno) : 0;
    }
    const int fd = CreateTemporary(m_target, m_temporary);
    if (fd < 0) {
        m_temporary.clear();
        return m_error = -fd;
    }
    m_fd = fd;
    if (exists) {
        // Owner first: changing it clears set-user-id bits, which the mode then restores. A
        // user who may not give the file away keeps it as their own.
        if (::fchown(m_fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(m_fd, static_cast<uid_t>(-1), old.st_gid);
        (void)::fchmod(m_fd, old.st_mode & 07777);
    }
    return 0;
}

int CAtomicFileWriter::Write(std::string_view bytes)
{
    if (m_error == 0 && m_fd < 0)
        m_error = EBADF;
    if (m_error == 0)
        m_error = WriteAll(m_fd, bytes);
    return m_error;
}

int CAtomicFileWriter::Commit()
{
    if (m_error == 0 && m_fd < 0)
        m_error = EBADF;
    if (m_error == 0 && !m_inPlace && ::fsync(m_fd) != 0)
        m_error = errno;
    if (m_fd >= 0) {
        // A file system that writes back late (NFS) reports a failed write at close.
        if (::close(m_fd) != 0 && m_error == 0)
            m_error = errno;
        m_fd = -1;
    }
    if (m_error == 0 && !m_inPlace) {
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            m_error = errno;
        } else {
            m_temporary.clear();
            // The rename itself reaches the disk with the folder's own flush; the file is whole
            // either way, so a folder that cannot be flushed is no failure.
            const UniqueFd folder(
                ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (folder)
                (void)::fsync(folder.get());
        }
    }
    const int error = m_error;
    Discard();
    m_error = error != 0 ? error : EBADF;  // a writer commits once
    return error;
}

int WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    CAtomicFileWriter writer;
    if (const int error = writer.Open(path))
        return error;
    if (const int error = writer.Write(bytes))
        return error;
    return writer.Commit();
}

FileStamp GetFileStamp(const std::string& path)
{
    FileStamp stamp;
    struct stat info {};
    if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.modifiedNs =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}
