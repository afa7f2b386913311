// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The one owner of a file descriptor, closing it and keeping errno.
#pragma once

#include <cerrno>
#include <unistd.h>

// The one owner of a file descriptor: closes it when it goes, keeping errno as it was so a
// caller can still report the failure that made it give up. Move-only; -1 holds nothing.
class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    explicit operator bool() const noexcept { return valid(); }

    // Gives the descriptor up without closing it.
    int release() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

    // Closes the held descriptor (errno kept) and holds fd instead.
    void reset(int fd = -1) noexcept
    {
        if (m_fd >= 0 && m_fd != fd) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
        m_fd = fd;
    }

    // Closes now and returns close(2)'s result, for the callers that must see a late write
    // error (NFS reports one at close); 0 when nothing was held.
    int close() noexcept
    {
        const int fd = release();
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int m_fd = -1;
};
