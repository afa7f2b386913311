// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The atomic file writer on Windows: a temporary beside the target, flushed, MoveFileExW over it.
// The path is replaced as it is named (a link is replaced, not followed); devices are not
// written through it.
#include "util/FileIo.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "util/windows/UniqueHandle.h"
#include "util/windows/WinText.h"

namespace {

// 100 ns intervals between 1601-01-01 (FILETIME) and 1970-01-01.
constexpr std::int64_t kFileTimeTo1970 = 116444736000000000LL;

// Keeps the trailing separator, so "C:\a.txt" gives the root "C:\". A bare "C:a.txt" gives "C:",
// the current folder of that drive, and a plain name gives ".".
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L".";
    return path.substr(0, slash + 1);
}

// The colon also ends the folder part, so "C:a.txt" gives "a.txt" and no colon gets into the
// temporary's name.
std::wstring BaseOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Returns 0 or an errno value. A short write only drops the written bytes from the front of the
// view, and the loop goes on with the rest.
int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // _write returns its count as an int, so one call takes at most 1 GiB: 2.5 GiB go out as
        // 1, 1 and 0.5 GiB.
        const unsigned chunk =
            bytes.size() > 0x40000000u ? 0x40000000u : static_cast<unsigned>(bytes.size());
        const int written = ::_write(fd, bytes.data(), chunk);
        if (written < 0)
            return errno;
        // No progress with bytes still left would otherwise loop forever.
        if (written == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A new file beside the target, named after it, created exclusively.
int CreateTemporary(const std::wstring& target, std::wstring& name)
{
    // The temporary shares the target's folder, so the final move stays within one volume. "C:"
    // gets no backslash, as "C:\" would mean the root instead of the drive's current folder.
    std::wstring folder = FolderOf(target);
    if (folder != L"." && folder.back() != L'\\' && folder.back() != L'/' && folder.back() != L':')
        folder += L'\\';
    if (folder == L".")
        folder = L".\\";
    static std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t suffix[24];
        std::swprintf(suffix, 24, L".%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        // For "a.txt" this gives a name such as ".a.txt.0123456789ab.tmp".
        name = folder + L"." + BaseOf(target) + suffix + L".tmp";
        const int fd =
            ::_wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
        if (fd >= 0)
            return fd;
        // Only a name already taken is worth another random suffix; other failures go back at once
        // as a negative errno, which the caller tells apart from a descriptor by its sign.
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

// Closes before deleting, because Windows refuses to delete a file that the runtime still holds
// open. After a successful move m_temporary is empty, so nothing is deleted.
void CAtomicFileWriter::Discard()
{
    if (m_fd >= 0)
        ::_close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        ::_wunlink(WideFromUtf8(m_temporary).c_str());
    m_temporary.clear();
}

int CAtomicFileWriter::Open(const std::string& path)
{
    Discard();
    m_error = 0;
    m_inPlace = false;
    if (path.empty() || HasEmbeddedNul(path))
        return m_error = ENOENT;
    m_target = path;
    const std::wstring target = WideFromUtf8(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out before each flag test; a
    // target that does not exist yet passes both.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return m_error = EISDIR;
    // MoveFileExW does not replace a read-only file, so this fails before any data is written.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return m_error = EACCES;
    // m_temporary is set only once the file exists, so after a failure Discard has no name to
    // delete.
    std::wstring temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0)
        return m_error = -fd;
    m_fd = fd;
    m_temporary = Utf8FromWide(temporary);
    return 0;
}

// The first error sticks: later calls write nothing and return it, and Commit then leaves the
// target alone.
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
    // _commit flushes the file's buffers to the disk (FlushFileBuffers).
    if (m_error == 0 && !m_inPlace && ::_commit(m_fd) != 0)
        m_error = errno;
    // Closes even after an error, and before the move, which fails on a file still open here.
    if (m_fd >= 0) {
        if (::_close(m_fd) != 0 && m_error == 0)
            m_error = errno;
        m_fd = -1;
    }
    if (m_error == 0 && !m_inPlace) {
        // The replacement reaches the disk before the call returns (write-through).
        if (!::MoveFileExW(WideFromUtf8(m_temporary).c_str(), WideFromUtf8(m_target).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            m_error = ErrnoFromWin32(::GetLastError());
        else
            m_temporary.clear();
    }
    const int error = m_error;
    // Deletes the temporary if any step failed, including the move.
    Discard();
    m_error = error != 0 ? error : EBADF;  // a writer commits once
    return error;
}

int WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    CAtomicFileWriter writer;
    // On an early return the writer's destructor removes the temporary, and the old target stays
    // as it was.
    if (const int error = writer.Open(path))
        return error;
    if (const int error = writer.Write(bytes))
        return error;
    return writer.Commit();
}

FileStamp GetFileStamp(const std::string& path)
{
    FileStamp stamp;
    if (path.empty() || HasEmbeddedNul(path))
        return stamp;
    // No access rights are needed to read a file's identity and times; backup semantics let the
    // call open a folder too.
    const UniqueHandle file(::CreateFileW(
        WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    // A file that cannot be opened or queried gives the default stamp, as an empty path does.
    if (!file || !::GetFileInformationByHandle(file.Get(), &info))
        return stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                           info.nFileSizeLow);
    const std::int64_t ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    // Ticks of 100 ns become nanoseconds since 1970: 116444736010000000 ticks are 10000000 past
    // the epoch, so 1000000000 ns, one second.
    stamp.modifiedNs = (ticks - kFileTimeTo1970) * 100;
    return stamp;
}
