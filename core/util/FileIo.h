// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Writing a file through a temporary beside it and a rename, so it is never left cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writing a file so that a failure half-way (a full disk, a lost device, a crash) never leaves
// it cut: the bytes go to a new file in the same folder, are flushed to the disk (fsync) and
// the new file is then renamed over the old one, which a reader sees either whole or not at
// all. A replaced file keeps its permission bits (and its owner, where the caller may set it);
// a new one gets 0666 less the umask. A symbolic link is followed, so the file it names is
// replaced and the link stays. A path that names no regular file (a device such as
// /dev/stdout, a pipe) is written in place, since it cannot be renamed over.
//
// Failures report the errno value of the step that failed (ENOSPC, EACCES, EROFS, ...); the
// old file is then left as it was and no temporary file stays behind.
class CAtomicFileWriter {
public:
    CAtomicFileWriter() = default;
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;
    // Without Commit the new bytes are thrown away and the old file stays.
    ~CAtomicFileWriter();

    // Starts writing the file; 0, or the errno value of the failure.
    int Open(const std::string& path);
    // Appends bytes; 0, or the errno value of the first failure (later calls then fail too).
    int Write(std::string_view bytes);
    // Flushes and puts the new file in place of the old one; 0, or the errno value.
    int Commit();

private:
    void Discard();

    int m_fd = -1;
    int m_error = 0;
    bool m_inPlace = false;
    std::string m_target;     // the file that is replaced (a link's target)
    std::string m_temporary;  // the new file until Commit renames it
};

// The whole file written at once through CAtomicFileWriter; 0, or the errno value.
int WriteFileAtomically(const std::string& path, std::string_view bytes);

// What tells a file's contents apart without reading them: which file the path names (device,
// inode), its size and its modification time. A file that is replaced, edited or touched gets
// another stamp; a missing one has exists false.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // nanoseconds since 1970

    bool operator==(const FileStamp&) const = default;
};
FileStamp GetFileStamp(const std::string& path);
