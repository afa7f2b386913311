// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Reading a whole procfs file, which reports no size, into a reused buffer.
#include "sysinfo/linux/ProcfsRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/posix/UniqueFd.h"

bool ReadFileAt(int dirFd, const char* name, std::string& buf)
{
    const UniqueFd file(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file)
        return false;
    const int fd = file.get();
    buf.resize(buf.capacity() < 4096 ? 4096 : buf.capacity());
    std::size_t used = 0;
    bool ok = true;
    for (;;) {
        if (used == buf.size())
            buf.resize(buf.size() * 2);
        const ssize_t n = ::read(fd, buf.data() + used, buf.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    buf.resize(used);
    return ok;
}

bool ReadWholeFile(const std::string& path, std::string& buf)
{
    return ReadFileAt(AT_FDCWD, path.c_str(), buf);
}
