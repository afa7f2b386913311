// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Random access to the bytes of a file or a buffer, for the readers of executable files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// Random access to the bytes of a file or of a buffer, for the readers of executable files,
// which follow offsets found in the file and so read a few small pieces of a possibly large one.
class CByteSource {
public:
    virtual ~CByteSource() = default;
    // Total size in bytes.
    virtual std::uint64_t Size() const = 0;
    // Copies exactly size bytes from offset; false (and nothing promised in out) when that range
    // is not wholly inside the source or cannot be read.
    virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const = 0;
};

// A source over a buffer that the caller keeps alive.
class CMemoryBytes final : public CByteSource {
public:
    explicit CMemoryBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const override;

private:
    std::span<const std::uint8_t> m_bytes;
};

// Opens a regular file for reading (platform part); null when the path names no regular file or
// it cannot be opened. Opening never blocks, also not on a named pipe put where a file was.
std::unique_ptr<CByteSource> OpenFileBytes(const std::string& path);
// The same, only when the file opened is the one of that device and inode (st_dev, st_ino):
// null when the path now names another file.
std::unique_ptr<CByteSource> OpenFileBytesOf(const std::string& path, std::uint64_t device,
                                             std::uint64_t inode);
