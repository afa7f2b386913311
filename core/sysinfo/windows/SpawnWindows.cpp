// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Starting a detached program with CreateProcessW, opening a file with its default application.
#include "sysinfo/Spawn.h"

#include <windows.h>

#include <shellapi.h>

#include <cerrno>

#include "sysinfo/windows/CommandLine.h"
#include "util/windows/UniqueHandle.h"
#include "util/windows/WinText.h"

namespace {

// The program file: looked up in PATH (with .exe added when it has no extension) when asked
// and it names no folder; otherwise as it stands.
bool ResolveProgram(const SpawnRequest& request, std::wstring& out)
{
    out = WideFromUtf8(request.program);
    if (!request.searchPath || out.find_first_of(L"\\/:") != std::wstring::npos)
        return true;
    wchar_t buffer[32768];
    const DWORD length = ::SearchPathW(nullptr, out.c_str(), L".exe", 32768, buffer, nullptr);
    if (length == 0 || length >= 32768)
        return false;
    out.assign(buffer, length);
    return true;
}

}  // namespace

int SpawnDetached(const SpawnRequest& request)
{
    if (request.program.empty() || HasEmbeddedNul(request.program) ||
        HasEmbeddedNul(request.workingDirectory))
        return ENOENT;
    std::wstring program;
    if (!ResolveProgram(request, program))
        return ENOENT;
    std::vector<std::wstring> arguments;
    for (const std::string& argument : request.arguments) {
        if (HasEmbeddedNul(argument))
            return EINVAL;
        arguments.push_back(WideFromUtf8(argument));
    }
    // The program is named on its own too, so nothing in the command line can choose another.
    std::wstring line = BuildWindowsCommandLine(program, arguments);
    const std::wstring folder = WideFromUtf8(request.workingDirectory);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                          DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT,
                          nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return ErrnoFromWin32(::GetLastError());
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return 0;
}

bool OpenWithDefaultApplication(const std::string& path, std::string& reason)
{
    if (path.empty() || HasEmbeddedNul(path)) {
        reason = GetWin32ErrorText(ERROR_FILE_NOT_FOUND);
        return false;
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    const std::wstring file = WideFromUtf8(path);
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (::ShellExecuteExW(&info))
        return true;
    reason = GetWin32ErrorText(::GetLastError());
    return false;
}

std::uint32_t GetCurrentThreadIdValue()
{
    return static_cast<std::uint32_t>(::GetCurrentThreadId());
}
