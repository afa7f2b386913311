// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Text conversion at the Win32 boundary, and Win32 error codes mapped to errno values and texts.
#include "util/windows/WinText.h"

#include <cerrno>

#include "util/TextUtil.h"

// Carries text between the core's UTF-8 and Win32's UTF-16, and turns Win32 error codes into errno
// values or message text. Both directions pass through char16_t strings, copied unit by unit
// because wchar_t has 16 bits on Windows. ErrnoFromWin32 folds several codes into one errno value,
// while GetWin32ErrorText takes the code itself and keeps them apart.
std::wstring WideFromUtf8(const std::string& text)
{
    const std::u16string units = Utf16FromBytes(text);
    return std::wstring(units.begin(), units.end());
}

std::string Utf8FromWide(const wchar_t* text, std::size_t length)
{
    return BytesFromUtf16(std::u16string(text, text + length));
}

std::string Utf8FromWide(const std::wstring& text)
{
    return Utf8FromWide(text.data(), text.size());
}

std::string Utf8FromWideZ(const wchar_t* text, std::size_t capacity)
{
    std::size_t length = 0;
    // The capacity test comes first, so a full field without a terminator is not read past its
    // end: "abcd" in four units gives length 4.
    while (length < capacity && text[length] != L'\0')
        ++length;
    return Utf8FromWide(text, length);
}

bool HasEmbeddedNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

int ErrnoFromWin32(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: return ENOEXEC;
    case ERROR_TIMEOUT:
    case WAIT_TIMEOUT: return ETIMEDOUT;
    // OpenProcess and OpenThread say so for an id that names nothing (any more).
    case ERROR_INVALID_PARAMETER: return ESRCH;
    default: return EIO;
    }
}

bool FailWithLastError()
{
    // Call this straight after the failing call, since another Win32 call in between can replace
    // the thread's last error.
    errno = ErrnoFromWin32(::GetLastError());
    return false;
}

std::string GetWin32ErrorText(DWORD error)
{
    wchar_t buffer[1024];
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                         MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 1024, nullptr);
    // On failure the length is 0, so nothing is read from the unset buffer and the text is empty.
    std::string text = Utf8FromWide(buffer, length);
    // The callers build their own sentences around the text, as with the C library's texts.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // The period is last only once the line break is gone: "Access is denied.\r\n" becomes "Access
    // is denied".
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}
