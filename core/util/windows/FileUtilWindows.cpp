// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Our executable's path, and existence and sizes of files and file patterns, on Windows.
#include "util/PathUtil.h"

#include <windows.h>

#include "util/windows/UniqueHandle.h"
#include "util/windows/WinText.h"

namespace {

// No "insert a disk" box for a path on absent media, for the length of one call.
class CQuietErrorMode {
public:
    CQuietErrorMode() : m_previous(::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX))
    {}
    ~CQuietErrorMode() { ::SetErrorMode(m_previous); }
    CQuietErrorMode(const CQuietErrorMode&) = delete;
    CQuietErrorMode& operator=(const CQuietErrorMode&) = delete;

private:
    UINT m_previous;
};

}

std::string GetModulePath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // A cut name fills the buffer exactly; try again with a larger one.
        if (length < buffer.size())
            return Utf8FromWide(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

bool FileExists(const std::string& path)
{
    if (path.empty() || HasEmbeddedNul(path))
        return false;
    const CQuietErrorMode quiet;
    const std::wstring wide = WideFromUtf8(path);
    using PathFileExistsFn = BOOL(WINAPI*)(LPCWSTR);
    const UniqueLibrary shlwapi(::LoadLibraryW(L"shlwapi.dll"));
    if (const auto pathFileExists =
            LookUpFunction<PathFileExistsFn>(shlwapi.Get(), "PathFileExistsW"))
        if (!pathFileExists(wide.c_str()))
            return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // The file may well be there when only its attributes are out of reach.
    return ::GetLastError() == ERROR_ACCESS_DENIED;
}

std::uint64_t GetFileSize(const std::string& path)
{
    if (path.empty() || HasEmbeddedNul(path))
        return 0;
    // Wildcards are literal characters here; no Windows file name holds them.
    if (path.find_first_of("*?") != std::string::npos)
        return 0;
    const CQuietErrorMode quiet;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::uint32_t GetFileSizeLow(const std::string& pathOrPattern)
{
    if (pathOrPattern.empty() || HasEmbeddedNul(pathOrPattern))
        return 0;
    const CQuietErrorMode quiet;
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileW(WideFromUtf8(pathOrPattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    ::FindClose(find);
    // A folder has no file size of its own.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return 0;
    return data.nFileSizeLow;
}
