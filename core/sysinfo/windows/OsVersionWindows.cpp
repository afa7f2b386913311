// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Windows version: RtlGetVersion, else GetVersionExW, through the version table; WOW64.
#include "sysinfo/OsVersion.h"

#include <windows.h>

#include <atomic>

#include "sysinfo/windows/OsVersionTable.h"
#include "util/windows/UniqueHandle.h"

namespace {

std::atomic<OsKind> g_kind{-1};
std::atomic<bool> g_detected{false};

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using GetVersionExFn = BOOL(WINAPI*)(OSVERSIONINFOEXW*);
using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);

// The extended version record, zeroed, its size set (284 bytes).
OSVERSIONINFOEXW FreshRecord()
{
    OSVERSIONINFOEXW record{};
    record.dwOSVersionInfoSize = sizeof record;
    return record;
}

// The version as the kernel reports it; the ordinary query may be made to report an older one
// to programs the system treats as old.
bool QueryVersion(OSVERSIONINFOEXW& record)
{
    record = FreshRecord();
    const auto rtlGetVersion =
        LookUpFunction<RtlGetVersionFn>(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    if (rtlGetVersion != nullptr && rtlGetVersion(&record) == 0)
        return true;
    record = FreshRecord();
    const auto getVersionEx =
        LookUpFunction<GetVersionExFn>(::GetModuleHandleW(L"kernel32.dll"), "GetVersionExW");
    return getVersionEx != nullptr && getVersionEx(&record);
}

}  // namespace

OsKind GetOsKind()
{
    if (g_detected.load())
        return g_kind.load();
    OSVERSIONINFOEXW record;
    if (!QueryVersion(record))
        return g_kind.load();  // the next call tries again
    const OsVersionNumbers numbers{record.dwMajorVersion, record.dwMinorVersion,
                                   record.dwPlatformId, record.wProductType};
    g_kind.store(DecideOsKind(numbers, g_kind.load()));
    g_detected.store(true);
    return g_kind.load();
}

bool IsWin9xFamily()
{
    const OsKind kind = GetOsKind();
    return kind == 0 || kind == 1 || kind == 2;
}

bool IsNtPlatformOrLater()
{
    OSVERSIONINFOW record{};
    record.dwOSVersionInfoSize = sizeof record;
    // Deprecated for new programs, but it is the ordinary query this quick test is about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExW(&record))
        return false;
#pragma GCC diagnostic pop
    return record.dwPlatformId == VER_PLATFORM_WIN32_NT || record.dwMajorVersion > 4;
}

bool IsWow64()
{
    const auto isWow64Process =
        LookUpFunction<IsWow64ProcessFn>(::GetModuleHandleW(L"kernel32.dll"), "IsWow64Process");
    BOOL wow64 = FALSE;
    return isWow64Process != nullptr && isWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

std::string GetOsName()
{
    return OsKindName(GetOsKind());
}

std::string GetOsNameWithBitness()
{
    // The bitness of the system: a 64-bit program runs only on a 64-bit system, where it is no
    // WOW64 process; a 32-bit one is on a 64-bit system exactly when it runs under WOW64.
    const bool system64 = sizeof(void*) == 8 || IsWow64();
    return GetOsName() + (system64 ? " 64x" : " 32x");
}
