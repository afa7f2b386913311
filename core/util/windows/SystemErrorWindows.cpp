// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The system's text for an errno value on Windows: the message table's text of the Win32 error.
#include "util/NumberFormat.h"

#include <cerrno>

#include "util/windows/WinText.h"

namespace {

// The Win32 error each errno value the core reports stands for; 0 when none does.
DWORD Win32ErrorOf(int error)
{
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC: return ERROR_DISK_FULL;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOTDIR: return ERROR_DIRECTORY;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EIO: return ERROR_GEN_FAILURE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return 0;
    }
}

}

std::string GetSystemErrorText(int error)
{
    const DWORD code = Win32ErrorOf(error);
    return code != 0 ? GetWin32ErrorText(code) : std::string();
}
