// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Process times, memory counters, the command line and the token's user on Win32.
#include "sysinfo/windows/WinProcessInfo.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "sysinfo/windows/WinHandles.h"
#include "util/windows/UniqueHandle.h"
#include "util/windows/WinText.h"

namespace {

// 1970-01-01 as a FILETIME value.
constexpr std::uint64_t kEpochFileTime = 116444736000000000ull;
constexpr std::uint64_t kFileTimePerSecond = 10000000ull;

// NtQueryInformationProcess's class for the command line (Windows 8.1 and later; not Wine 8):
// it writes a UNICODE_STRING at the start of the buffer, the text following it.
constexpr ULONG kProcessCommandLineInformation = 60;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);
constexpr LONG kStatusBufferTooSmall = static_cast<LONG>(0xC0000023);
// A command line holds at most 32767 UTF-16 units.
constexpr ULONG kMaxCommandLineBuffer = 70000;

using NtQueryInformationProcessFn = LONG(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

NtQueryInformationProcessFn QueryInformationProcess()
{
    static const NtQueryInformationProcessFn fn = [] {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll ? reinterpret_cast<NtQueryInformationProcessFn>(reinterpret_cast<void*>(
                           ::GetProcAddress(ntdll, "NtQueryInformationProcess")))
                     : nullptr;
    }();
    return fn;
}

// Reads size bytes at address of the other process, all or nothing.
bool ReadOther(HANDLE process, const void* address, void* out, std::size_t size)
{
    SIZE_T done = 0;
    return ::ReadProcessMemory(process, address, out, size, &done) && done == size;
}

// The command line from the process's own parameter block: the process environment block's
// address (ProcessBasicInformation), its ProcessParameters pointer, the CommandLine counted
// text there. For systems without the command-line query (Windows before 8.1, Wine 8). Needs
// the full query and the memory read right.
std::string ReadCommandLineFromParameters(HANDLE process, NtQueryInformationProcessFn query)
{
    PROCESS_BASIC_INFORMATION basic{};
    ULONG got = 0;
    if (query(process, ProcessBasicInformation, &basic, sizeof basic, &got) < 0 ||
        basic.PebBaseAddress == nullptr)
        return {};
    PRTL_USER_PROCESS_PARAMETERS parameters = nullptr;
    const auto* peb = reinterpret_cast<const char*>(basic.PebBaseAddress);
    if (!ReadOther(process, peb + offsetof(PEB, ProcessParameters), &parameters,
                   sizeof parameters) ||
        parameters == nullptr)
        return {};
    UNICODE_STRING text{};
    if (!ReadOther(process,
                   reinterpret_cast<const char*>(parameters) +
                       offsetof(RTL_USER_PROCESS_PARAMETERS, CommandLine),
                   &text, sizeof text) ||
        text.Buffer == nullptr || text.Length == 0)
        return {};
    // Length is in bytes; a USHORT bounds it.
    std::wstring chars(text.Length / sizeof(wchar_t), L'\0');
    if (!ReadOther(process, text.Buffer, chars.data(), chars.size() * sizeof(wchar_t)))
        return {};
    return Utf8FromWide(chars);
}

// The command line through the query made for it (Windows 8.1 and later).
std::string QueryCommandLine(HANDLE process, NtQueryInformationProcessFn query)
{
    // Pointer-aligned storage: the record at its start holds a pointer.
    std::vector<ULONG_PTR> buffer(512 / sizeof(ULONG_PTR));
    for (;;) {
        const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
        ULONG needed = 0;
        const LONG status =
            query(process, kProcessCommandLineInformation, buffer.data(), size, &needed);
        if (status >= 0)
            break;
        if ((status != kStatusInfoLengthMismatch && status != kStatusBufferTooSmall) ||
            needed <= size || needed > kMaxCommandLineBuffer)
            return {};
        buffer.resize((needed + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR));
    }
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    const auto* begin = reinterpret_cast<const char*>(buffer.data());
    const auto* end = begin + buffer.size() * sizeof(ULONG_PTR);
    const auto* chars = reinterpret_cast<const char*>(text->Buffer);
    // The text must lie within what the system wrote.
    if (text->Buffer == nullptr || text->Length == 0 || chars < begin + sizeof(UNICODE_STRING) ||
        chars > end || static_cast<std::size_t>(end - chars) < text->Length)
        return {};
    return Utf8FromWide(text->Buffer, text->Length / sizeof(wchar_t));
}

using NtQuerySystemInformationFn = LONG(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

NtQuerySystemInformationFn QuerySystemInformation()
{
    static const NtQuerySystemInformationFn fn = [] {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll ? reinterpret_cast<NtQuerySystemInformationFn>(reinterpret_cast<void*>(
                           ::GetProcAddress(ntdll, "NtQuerySystemInformation")))
                     : nullptr;
    }();
    return fn;
}

// The system process table's records as the 64-bit system lays them out: a process record of
// 0x100 bytes followed by its thread records of 0x50 bytes each.
constexpr ULONG kSystemProcessInformation = 5;
constexpr std::size_t kProcessRecordSize = 0x100;
constexpr std::size_t kNextOffsetAt = 0x00;   // ULONG, 0 for the last record
constexpr std::size_t kThreadCountAt = 0x04;  // ULONG
constexpr std::size_t kCreateTimeAt = 0x20;   // LARGE_INTEGER, 100 ns
constexpr std::size_t kUserTimeAt = 0x28;     // LARGE_INTEGER, 100 ns
constexpr std::size_t kKernelTimeAt = 0x30;   // LARGE_INTEGER, 100 ns
constexpr std::size_t kProcessIdAt = 0x50;    // HANDLE-sized id
constexpr std::size_t kThreadRecordSize = 0x50;
constexpr std::size_t kThreadStateAt = 0x44;       // ULONG
constexpr std::size_t kThreadWaitReasonAt = 0x48;  // ULONG
// A thread that waits (state 5) for being resumed (wait reason 5).
constexpr ULONG kThreadStateWaiting = 5;
constexpr ULONG kWaitReasonSuspended = 5;
constexpr ULONG kMaxProcessTableBytes = 64u << 20;

template <typename T>
T At(const char* record, std::size_t offset)
{
    T value{};
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

}  // namespace

bool ReadSystemProcessTable(std::unordered_map<ProcessId, SystemProcessRecord>& out)
{
    out.clear();
    const NtQuerySystemInformationFn query = QuerySystemInformation();
    if (query == nullptr || sizeof(void*) != 8)
        return false;
    std::vector<ULONG_PTR> buffer((256u << 10) / sizeof(ULONG_PTR));
    ULONG size = 0;
    for (;;) {
        size = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
        ULONG needed = 0;
        const LONG status = query(kSystemProcessInformation, buffer.data(), size, &needed);
        if (status >= 0)
            break;
        // Processes come and go between the calls: ask for some more than was needed.
        if (status != kStatusInfoLengthMismatch || size >= kMaxProcessTableBytes)
            return false;
        const ULONG next = std::max<ULONG>(needed + (64u << 10), size * 2);
        buffer.resize(std::min<ULONG>(next, kMaxProcessTableBytes) / sizeof(ULONG_PTR));
    }
    const char* const begin = reinterpret_cast<const char*>(buffer.data());
    std::size_t offset = 0;
    for (;;) {
        if (size - offset < kProcessRecordSize)
            return false;
        const char* record = begin + offset;
        const ULONG threads = At<ULONG>(record, kThreadCountAt);
        const std::size_t end =
            offset + kProcessRecordSize + static_cast<std::size_t>(threads) * kThreadRecordSize;
        if (end > size)
            return false;
        SystemProcessRecord r;
        r.createTime = static_cast<std::uint64_t>(At<LONGLONG>(record, kCreateTimeAt));
        r.cpu100ns = static_cast<std::uint64_t>(At<LONGLONG>(record, kUserTimeAt)) +
                     static_cast<std::uint64_t>(At<LONGLONG>(record, kKernelTimeAt));
        bool suspended = threads > 0;
        for (ULONG t = 0; t < threads && suspended; ++t) {
            const char* thread = record + kProcessRecordSize + t * kThreadRecordSize;
            suspended = At<ULONG>(thread, kThreadStateAt) == kThreadStateWaiting &&
                        At<ULONG>(thread, kThreadWaitReasonAt) == kWaitReasonSuspended;
        }
        r.allThreadsSuspended = suspended;
        const auto pid = static_cast<ProcessId>(At<ULONG_PTR>(record, kProcessIdAt));
        out[pid] = r;
        const ULONG next = At<ULONG>(record, kNextOffsetAt);
        if (next == 0)
            return true;
        // Each record lies after the one before it.
        if (next < kProcessRecordSize || next > size - offset)
            return false;
        offset += next;
    }
}

std::int64_t EpochSecondsFromFileTime(std::uint64_t fileTime)
{
    if (fileTime <= kEpochFileTime)
        return 0;
    return static_cast<std::int64_t>((fileTime - kEpochFileTime) / kFileTimePerSecond);
}

bool ReadProcessCpuTime(HANDLE process, std::uint64_t& cpu100ns)
{
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &creation, &exit, &kernel, &user))
        return false;
    cpu100ns = FileTimeValue(kernel) + FileTimeValue(user);
    return true;
}

bool ReadProcessMemoryCounters(HANDLE process, std::uint64_t& workingSet,
                               std::uint64_t& commitBytes)
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(process, &counters, sizeof counters))
        return false;
    workingSet = counters.WorkingSetSize;
    commitBytes = counters.PagefileUsage;
    return true;
}

std::string ReadProcessCommandLineText(ProcessId pid, HANDLE process)
{
    const NtQueryInformationProcessFn query = QueryInformationProcess();
    if (query == nullptr)
        return {};
    std::string text = QueryCommandLine(process, query);
    if (!text.empty())
        return text;
    // The handle held keeps the id from naming another process while this one is open by it.
    const UniqueHandle reader(
        ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    return reader ? ReadCommandLineFromParameters(reader.Get(), query) : std::string();
}

std::string CAccountNames::ProcessUser(HANDLE process)
{
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &rawToken))
        return {};
    const UniqueHandle token(rawToken);
    DWORD needed = 0;
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &needed);
    if (needed == 0 || needed > 4096)
        return {};
    std::vector<ULONG_PTR> info((needed + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR));
    if (!::GetTokenInformation(token.Get(), TokenUser, info.data(),
                               static_cast<DWORD>(info.size() * sizeof(ULONG_PTR)), &needed))
        return {};
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(info.data())->User.Sid;
    if (!::IsValidSid(sid))
        return {};
    const std::string key(static_cast<const char*>(sid), ::GetLengthSid(sid));
    const auto known = m_names.find(key);
    if (known != m_names.end())
        return known->second;
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use{};
    std::string found;
    if (::LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
        found = Utf8FromWideZ(name, 256);
    m_names.emplace(key, found);
    return found;
}
