// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Folder writability by creating a file in it, and the user's application data folder.
#include "util/FolderAccess.h"

#include <windows.h>

#include <string>

#include "util/windows/UniqueHandle.h"
#include "util/windows/WinText.h"

bool IsFolderWritable(const std::string& folder)
{
    if (folder.empty() || HasEmbeddedNul(folder))
        return false;
    std::wstring wide = WideFromUtf8(folder);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    // Access rights on Windows are lists of entries that only the system evaluates fully: the
    // sure test is to create a file there, which goes away again when its handle is closed.
    if (wide.back() != L'\\' && wide.back() != L'/')
        wide += L'\\';
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        const std::wstring probe = wide + L".kestrum-write-test-" +
                                   std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(::GetTickCount64() + attempt) + L".tmp";
        const UniqueHandle file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                              nullptr));
        if (file)
            return true;
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

std::string GetUserConfigFolder()
{
    // The per-user application data folder, where the roaming settings of programs live.
    const wchar_t* appData = ::_wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0')
        return {};
    std::string folder = Utf8FromWide(appData, wcslen(appData));
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}
