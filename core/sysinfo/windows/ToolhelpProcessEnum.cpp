// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The Toolhelp process walk, the path from the first module or the system folder, the accessor.
#include "sysinfo/windows/ToolhelpProcessEnum.h"

#include <tlhelp32.h>

#include <ctime>
#include <mutex>

#include "sysinfo/OsVersion.h"
#include "sysinfo/ProcessControl.h"
#include "sysinfo/WindowServices.h"
#include "sysinfo/windows/WinHandles.h"
#include "util/PathUtil.h"
#include "util/windows/WinText.h"

namespace {

// A module snapshot can fail with ERROR_BAD_LENGTH while the process is loading or unloading
// modules; the system's advice is to try again.
constexpr int kModuleSnapshotAttempts = 4;

HANDLE TakeModuleSnapshot(ProcessId pid)
{
    for (int attempt = 0; attempt < kModuleSnapshotAttempts; ++attempt) {
        const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
        if (snapshot != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_BAD_LENGTH)
            return snapshot;
    }
    return INVALID_HANDLE_VALUE;
}

// The system folder with a trailing backslash, read once per run; while it is empty, each call
// tries again.
std::string SystemDirectory()
{
    static std::mutex lock;
    static std::string cached;
    const std::lock_guard<std::mutex> guard(lock);
    if (cached.empty()) {
        wchar_t buffer[MAX_PATH];
        const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            cached = Utf8FromWide(buffer, length);
            if (cached.back() != '\\')
                cached += '\\';
        }
    }
    return cached;
}

// The performance counter in seconds: monotonic, unlike the wall clock.
double CounterSeconds()
{
    LARGE_INTEGER frequency{}, now{};
    if (!::QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 ||
        !::QueryPerformanceCounter(&now))
        return static_cast<double>(::GetTickCount64()) / 1000.0;
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// 100 ns units in a second, the unit of the process times.
constexpr double kTimeUnitsPerSecond = 1e7;

}  // namespace

bool StoredNameIsPath(const std::string& stored)
{
    return stored.find('\\') != std::string::npos && stored.front() != '\\';
}

std::string ProcessDisplayName(const std::string& stored)
{
    return StoredNameIsPath(stored) ? GetPathFileName(stored) : stored;
}

std::string PathFromFirstModule(const std::string& stored, const std::string& firstModulePath)
{
    if (firstModulePath.empty())
        return {};
    return GetPathDirectory(firstModulePath) + stored;
}

std::string SystemDirectoryCandidate(const std::string& systemDirectory, const std::string& stored)
{
    if (systemDirectory.empty())
        return {};
    std::string candidate = systemDirectory;
    if (candidate.back() != '\\')
        candidate += '\\';
    candidate += stored;
    return FileExists(candidate) ? candidate : std::string();
}

CToolhelpProcessEnum::CToolhelpProcessEnum(CWindowServices& windows) : m_windows(windows) {}

void CToolhelpProcessEnum::CopyEntry(const PROCESSENTRY32W& e)
{
    m_entry.processId = e.th32ProcessID;
    m_entry.parentProcessId = e.th32ParentProcessID;
    m_entry.moduleId = e.th32ModuleID;
    m_entry.name = Utf8FromWideZ(e.szExeFile, MAX_PATH);
    m_entry.threadCount = static_cast<std::int32_t>(e.cntThreads);
    m_entry.usageCount = static_cast<std::int32_t>(e.cntUsage);
    m_entry.basePriority = static_cast<std::int32_t>(e.pcPriClassBase);
    m_entry.startTime = 0;
    m_entry.userName.clear();
    m_entry.cpuPercent = -1;
    m_entry.residentBytes = 0;
    m_entry.virtualBytes = 0;
    m_entry.commandLine.clear();
    m_entry.startedAt = 0;
    // Listed in the snapshot: it exists; Stopped only from the process table below.
    m_entry.state = ProcessState::Running;
    m_entry.stateLetter = 'R';
    const UniqueHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, e.th32ProcessID));
    if (!process)
        return;
    m_entry.startTime = ProcessCreationTime(process.Get());
    m_entry.startedAt = EpochSecondsFromFileTime(m_entry.startTime);
    if (m_readUsers)
        m_entry.userName = m_accounts.ProcessUser(process.Get());
    ReadProcessMemoryCounters(process.Get(), m_entry.residentBytes, m_entry.virtualBytes);
    if (m_readCommandLines)
        m_entry.commandLine = ReadProcessCommandLineText(m_entry.processId, process.Get());
    std::uint64_t cpu = 0;
    bool haveCpu = false;
    if (m_haveTable) {
        // The table's record is this process's when it started at the same time.
        const auto row = m_table.find(m_entry.processId);
        if (row != m_table.end() && row->second.createTime == m_entry.startTime) {
            cpu = row->second.cpu100ns;
            haveCpu = true;
            if (row->second.allThreadsSuspended) {
                m_entry.state = ProcessState::Stopped;
                m_entry.stateLetter = 'T';
            }
        }
    } else {
        haveCpu = ReadProcessCpuTime(process.Get(), cpu);
    }
    if (m_entry.startTime != 0 && haveCpu) {
        const ProcessKey key{m_entry.processId, m_entry.startTime};
        m_thisCpu[key] = cpu;
        const auto last = m_lastCpu.find(key);
        if (m_elapsed > 0 && last != m_lastCpu.end()) {
            // A process's times never run backwards; a smaller value is another process.
            const std::uint64_t used = cpu >= last->second ? cpu - last->second : 0;
            m_entry.cpuPercent =
                static_cast<double>(used) * 100.0 / (m_elapsed * kTimeUnitsPerSecond);
        }
    }
}

void CToolhelpProcessEnum::StartCpuSample()
{
    const double now = CounterSeconds();
    m_elapsed = m_lastSampleAt < 0 ? 0 : now - m_lastSampleAt;
    m_lastSampleAt = now;
    // A walk left unfinished still counts: its processes were read, the others are new next
    // time.
    m_lastCpu = std::move(m_thisCpu);
    m_thisCpu.clear();
    m_snapshotTime = static_cast<std::int64_t>(std::time(nullptr));
    m_haveTable = ReadSystemProcessTable(m_table);
}

ProcessId CToolhelpProcessEnum::First()
{
    m_windows.Refresh();
    StartCpuSample();
    m_snapshot.Reset(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    if (!m_snapshot || !::Process32FirstW(m_snapshot.Get(), &e)) {
        m_snapshot.Reset();
        return kNoProcess;
    }
    CopyEntry(e);
    return m_entry.processId;
}

ProcessId CToolhelpProcessEnum::Next()
{
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    if (!m_snapshot || !::Process32NextW(m_snapshot.Get(), &e)) {
        // The entry keeps the last process's fields.
        m_snapshot.Reset();
        return kNoProcess;
    }
    CopyEntry(e);
    return m_entry.processId;
}

std::string CToolhelpProcessEnum::GetPath()
{
    const std::string& stored = m_entry.name;
    if (stored.empty())
        return {};
    if (StoredNameIsPath(stored))
        return stored;
    const UniqueHandle modules(TakeModuleSnapshot(m_entry.processId));
    if (modules) {
        MODULEENTRY32W module{};
        module.dwSize = sizeof module;
        if (!::Module32FirstW(modules.Get(), &module))
            return {};
        return PathFromFirstModule(stored, Utf8FromWideZ(module.szExePath, MAX_PATH));
    }
    // Typically access denied to a system process.
    return IsNtPlatformOrLater() ? SystemDirectoryCandidate(SystemDirectory(), stored)
                                 : std::string();
}

std::uint32_t CToolhelpProcessEnum::QueryPriorityClass()
{
    return ReadPriorityClass(m_entry.processId);
}

bool CToolhelpProcessEnum::HasTopLevelWindow(ProcessId pid)
{
    return ::HasTopLevelWindow(m_windows, pid);
}

bool CToolhelpProcessEnum::EndProcess(const ProcessKey& process, bool polite,
                                      std::int32_t waitSeconds)
{
    return polite ? RequestClose(process, waitSeconds) : TerminateAndWait(process, waitSeconds);
}

bool CToolhelpProcessEnum::SendSignal(const ProcessKey& process, int signal)
{
    return SendProcessSignal(process, signal);
}

bool CToolhelpProcessEnum::AskToExit(const ProcessKey& process, std::int32_t killAfterSeconds,
                                     std::int32_t waitSeconds)
{
    return AskProcessToExit(process, killAfterSeconds, waitSeconds);
}

CProcessEnum& GetProcessEnum()
{
    static CToolhelpProcessEnum instance(GetWindowServices());
    return instance;
}
