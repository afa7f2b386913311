// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Random access to a file's bytes through pread, on POSIX systems.
#include "sysinfo/FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "util/posix/UniqueFd.h"

namespace {

// Owns the descriptor and keeps the size taken at opening, so a file that grows later is still
// read only up to that size.
class CFileBytes final : public CByteSource {
public:
    CFileBytes(UniqueFd fd, std::uint64_t size) : m_fd(std::move(fd)), m_size(size) {}

    std::uint64_t Size() const override { return m_size; }

    bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const override
    {
        // Subtracting after the first test avoids the overflow that offset + size could have: with
        // 100 bytes, offset 90 and size 20 fail as 20 > 10, while offset 100 and size 0 pass and
        // read nothing.
        if (offset > m_size || size > m_size - offset)
            return false;
        auto* bytes = static_cast<unsigned char*>(out);
        std::size_t done = 0;
        // pread may return fewer bytes than asked, so the loop goes on from what is done.
        while (done < size) {
            const ssize_t n =
                pread(m_fd.get(), bytes + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            // A file cut short after it was opened ends the read as a failure.
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    UniqueFd m_fd;
    std::uint64_t m_size;
};

}

namespace {

// device and inode are both null or both set, as only device is tested before both are read.
std::unique_ptr<CByteSource> Open(const std::string& path, const std::uint64_t* device,
                                  const std::uint64_t* inode)
{
    // c_str() would end at an embedded zero byte and so name another file.
    if (path.empty() || path.find('\0') != std::string::npos)
        return nullptr;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return nullptr;
    struct stat info {};
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return nullptr;
    // Compares the opened descriptor's identity, so a path that now leads to another file gives
    // null.
    if (device && (static_cast<std::uint64_t>(info.st_dev) != *device ||
                   static_cast<std::uint64_t>(info.st_ino) != *inode))
        return nullptr;
    return std::make_unique<CFileBytes>(std::move(fd), static_cast<std::uint64_t>(info.st_size));
}

}  // namespace

std::unique_ptr<CByteSource> OpenFileBytes(const std::string& path)
{
    return Open(path, nullptr, nullptr);
}

std::unique_ptr<CByteSource> OpenFileBytesOf(const std::string& path, std::uint64_t device,
                                             std::uint64_t inode)
{
    return Open(path, &device, &inode);
}
