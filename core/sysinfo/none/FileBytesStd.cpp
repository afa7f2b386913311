// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Random access to a file's bytes through std::ifstream, for platforms without pread.
#include "sysinfo/FileBytes.h"

#include <filesystem>
#include <fstream>

// The portable form, for platforms without a POSIX backend.
namespace {

class CStreamBytes final : public CByteSource {
public:
    CStreamBytes(std::ifstream stream, std::uint64_t size)
        : m_stream(std::move(stream)), m_size(size)
    {}
    std::uint64_t Size() const override { return m_size; }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const override
    {
        if (offset > m_size || size > m_size - offset)
            return false;
        m_stream.clear();
        m_stream.seekg(static_cast<std::streamoff>(offset));
        m_stream.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(m_stream.gcount()) == size;
    }

private:
    mutable std::ifstream m_stream;
    std::uint64_t m_size;
};

}

std::unique_ptr<CByteSource> OpenFileBytes(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return nullptr;
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return nullptr;
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return nullptr;
    return std::make_unique<CStreamBytes>(std::move(stream), size);
}

std::unique_ptr<CByteSource> OpenFileBytesOf(const std::string&, std::uint64_t, std::uint64_t)
{
    // The standard library gives no file identity to compare with.
    return nullptr;
}
