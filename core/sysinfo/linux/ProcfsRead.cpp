// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Reading a whole procfs file, which reports no size, into a reused buffer.
#include "sysinfo/linux/ProcfsRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/posix/UniqueFd.h"

bool IsWholeOnFirstRead(std::string_view name)
{
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // The kernel prints these into a buffer of its own, as large as they need, before it copies
    // out the first part (stat, statm, status, comm, meminfo); cmdline is copied out of the
    // process's memory until the request is filled or the arguments end.
    static constexpr std::string_view kWhole[] = {"stat", "statm",   "status",
                                                  "comm", "cmdline", "meminfo"};
    for (const std::string_view whole : kWhole)
        if (name == whole)
            return true;
    return false;
}

namespace {

// fromStart: every read names its offset (pread), so whatever was read of the file before does
// not matter; otherwise the reads go on from the file's position (a file just opened, which
// may also be a pipe).
bool ReadToEnd(int fd, bool shortReadEnds, bool fromStart, std::string& buf)
{
    const auto readAt = [fd, fromStart](char* to, std::size_t size, std::size_t offset) {
        return fromStart ? ::pread(fd, to, size, static_cast<off_t>(offset)) : ::read(fd, to, size);
    };
    // The first read goes to the stack: most of these files are a few hundred bytes, and only
    // those bytes are copied (a string made 4 KiB long would be cleared first).
    char first[4096];
    ssize_t got;
    do
        got = readAt(first, sizeof first, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        buf.clear();
        return false;
    }
    buf.assign(first, static_cast<std::size_t>(got));
    // One read of a file made whole that left room is all of it: no second read just to be
    // told the end.
    if (got == 0 || (shortReadEnds && static_cast<std::size_t>(got) < sizeof first))
        return true;
    std::size_t used = buf.size();
    buf.resize(used < 2 * sizeof first ? 2 * sizeof first : 2 * used);
    bool ok = true;
    for (;;) {
        if (used == buf.size())
            buf.resize(buf.size() * 2);
        const std::size_t room = buf.size() - used;
        const ssize_t n = readAt(buf.data() + used, room, used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
        if (shortReadEnds && static_cast<std::size_t>(n) < room)
            break;
    }
    buf.resize(used);
    return ok;
}

}  // namespace

bool ReadOpenFile(int fd, bool shortReadEnds, std::string& buf, bool fromStart)
{
    return ReadToEnd(fd, shortReadEnds, fromStart, buf);
}

bool ReadFileAt(int dirFd, const char* name, std::string& buf)
{
    const UniqueFd file(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file)
        return false;
    return ReadToEnd(file.get(), IsWholeOnFirstRead(name), false, buf);
}

bool ReadWholeFile(const std::string& path, std::string& buf)
{
    return ReadFileAt(AT_FDCWD, path.c_str(), buf);
}
