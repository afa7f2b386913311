// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A folder on a small tmpfs of its own that a test fills to the last byte, to see what a save
// does on a full disk. Mounting needs root (CAP_SYS_ADMIN); where it is refused the test skips.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class FullFolder {
public:
    // 64 KiB: room for a few small files, filled in a moment.
    FullFolder()
    {
        char pattern[] = "/tmp/kes-full-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        m_path = pattern;
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
            m_reason = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            ::rmdir(m_path.c_str());
            m_path.clear();
            return;
        }
        m_mounted = true;
    }
    ~FullFolder()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }
    bool Mounted() const { return m_mounted; }
    const std::string& Reason() const { return m_reason; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    // Fills the file system with one more file until writing fails for want of space.
    bool Fill()
    {
        const int fd = ::open(File("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const std::string block(1024, 'f');
        for (;;) {
            if (::write(fd, block.data(), block.size()) < 0)
                break;
        }
        // The last partial block, byte by byte.
        while (::write(fd, "f", 1) == 1) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    std::string m_path;
    std::string m_reason;
    bool m_mounted = false;
};

#define KES_NEED_FULL_FOLDER(folder)                                                               \
    do {                                                                                           \
        if (!(folder).Mounted())                                                                   \
            GTEST_SKIP() << (folder).Reason();                                                     \
    } while (0)
