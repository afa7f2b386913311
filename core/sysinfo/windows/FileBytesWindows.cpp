// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Random access to a file's bytes on Windows through ReadFile at an offset.
#include "sysinfo/FileBytes.h"

#include <windows.h>

#include "util/windows/UniqueHandle.h"
#include "util/windows/WinText.h"

namespace {

// Each read passes its own offset to ReadFile, so no call depends on where an earlier one left the
// file position. Bounds are checked against the size taken at open.
class CHandleBytes final : public CByteSource {
public:
    CHandleBytes(UniqueHandle file, std::uint64_t size) : m_file(std::move(file)), m_size(size) {}
    std::uint64_t Size() const override { return m_size; }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const override
    {
        // Subtracting after the first test avoids overflow in offset + size: with m_size 100 and
        // offset 90, a size of 20 exceeds the 10 left and fails.
        if (offset > m_size || size > m_size - offset)
            return false;
        auto* bytes = static_cast<std::uint8_t*>(out);
        while (size > 0) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            // ReadFile takes a 32-bit count, so larger requests go in pieces of at most 256 MiB.
            const DWORD chunk = size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size);
            DWORD read = 0;
            // Zero bytes means the file has shrunk since it was opened; without this test the loop
            // would never end. On failure, out may already be partly filled.
            if (!::ReadFile(m_file.Get(), bytes, chunk, &read, &at) || read == 0)
                return false;
            bytes += read;
            offset += read;
            size -= read;
        }
        return true;
    }

private:
    UniqueHandle m_file;
    std::uint64_t m_size;
};

}  // namespace

std::unique_ptr<CByteSource> OpenFileBytes(const std::string& path)
{
    // An embedded NUL would cut the path short at c_str() and name a different file.
    if (path.empty() || HasEmbeddedNul(path))
        return nullptr;
    UniqueHandle file(::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only a file on a disk: a pipe or a device put where a file was could block the reader.
    if (!file || ::GetFileType(file.Get()) != FILE_TYPE_DISK)
        return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return nullptr;
    // Taken from the open handle, so it describes this file even if the path is replaced
    // meanwhile.
    const std::uint64_t size =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return std::make_unique<CHandleBytes>(std::move(file), size);
}
