// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process-status and Toolhelp module walks, and the strategy chosen by the system family.
#include "sysinfo/windows/WinModuleEnum.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <memory>

#include "sysinfo/OsVersion.h"
#include "util/PathUtil.h"
#include "util/windows/WinText.h"

namespace {

using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, LPDWORD);
using GetModuleFileNameExFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
using GetModuleInformationFn = BOOL(WINAPI*)(HANDLE, HMODULE, LPMODULEINFO, DWORD);

// Longest path the system hands out (\\?\ paths).
constexpr DWORD kMaxPathChars = 32768;

}  // namespace

CPsapiModuleEnum::CPsapiModuleEnum() : m_psapi(::LoadLibraryW(L"psapi.dll")) {}

CPsapiModuleEnum::~CPsapiModuleEnum()
{
    Close();
    if (m_psapi != nullptr)
        ::FreeLibrary(m_psapi);
}

void CPsapiModuleEnum::Close()
{
    // An empty m_process is what marks the walk as over for the other methods, so the old entries
    // of m_modules may stay. m_pid also stays, and GetOwnerProcessId still answers after the end.
    m_process.Reset();
    m_path.clear();
    m_count = 0;
    m_index = 0;
}

std::uint32_t CPsapiModuleEnum::First(ProcessId pid)
{
    Close();
    m_pid = pid;
    if (pid == ALL_PROCESSES)
        return kNoModule;
    m_process.Reset(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    const auto enumModules = LookUpFunction<EnumProcessModulesFn>(m_psapi, "EnumProcessModules");
    DWORD bytes = 0;
    // The handle is tested first, so the enumeration runs only on an opened process. The size
    // passed is that of the whole array in bytes, not its number of elements.
    if (!m_process || enumModules == nullptr ||
        !enumModules(m_process.Get(), m_modules, sizeof m_modules, &bytes)) {
        Close();
        return kNoModule;
    }
    // The system reports the bytes needed for all modules, which can exceed the array. With 8-byte
    // handles, 12000 bytes mean 1500 modules, cut to 1024 below so that m_index stays within the
    // filled part; the rest are left out of the walk.
    m_count = bytes / sizeof(HMODULE);
    if (m_count > kMaxModules)
        m_count = kMaxModules;
    if (m_count == 0) {
        Close();
        return kNoModule;
    }
    return 1;
}

std::uint32_t CPsapiModuleEnum::Next()
{
    // Adding to the index rather than subtracting from the count keeps a count of 0 from wrapping.
    // With three modules this succeeds twice, for indexes 1 and 2, and the third call closes the
    // walk.
    if (m_process && m_index + 1 < m_count) {
        ++m_index;
        // The cached path belongs to the module just left; GetPath would return it again if it
        // were kept.
        m_path.clear();
        return 1;
    }
    Close();
    return kNoModule;
}

std::string CPsapiModuleEnum::GetPath()
{
    // After Close both the path and the handle are empty, so this also answers with an empty text
    // when no walk is active.
    if (!m_path.empty() || !m_process)
        return m_path;
    const auto fileName = LookUpFunction<GetModuleFileNameExFn>(m_psapi, "GetModuleFileNameExW");
    if (fileName == nullptr)
        return {};
    // A path that fills the buffer may have been cut: ask again with a larger one.
    std::wstring buffer(MAX_PATH, L'\0');
    // The buffer grows from 260 to 1040, 4160, 16640 and 66560 characters. The last size passes
    // kMaxPathChars, so its answer is taken as it is and the loop ends.
    for (;;) {
        const DWORD length = fileName(m_process.Get(), m_modules[m_index], buffer.data(),
                                      static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size() - 1 || buffer.size() >= kMaxPathChars) {
            m_path = Utf8FromWide(buffer.data(), length);
            return m_path;
        }
        buffer.resize(buffer.size() * 4);
    }
}

std::string CPsapiModuleEnum::GetName()
{
    return GetPathFileName(GetPath());
}

CPsapiModuleEnum::Info CPsapiModuleEnum::ReadInfo()
{
    // The fields start at 0 and stay so when there is no current module or the query fails.
    // Nothing is cached: the base, size and entry getters each ask the system again.
    Info info;
    const auto moduleInfo = LookUpFunction<GetModuleInformationFn>(m_psapi, "GetModuleInformation");
    MODULEINFO mi{};
    if (m_process && moduleInfo != nullptr &&
        moduleInfo(m_process.Get(), m_modules[m_index], &mi, sizeof mi)) {
        info.base = reinterpret_cast<std::uintptr_t>(mi.lpBaseOfDll);
        info.size = mi.SizeOfImage;
        info.entry = reinterpret_cast<std::uintptr_t>(mi.EntryPoint);
    }
    return info;
}

std::uint64_t CPsapiModuleEnum::GetBaseAddress()
{
    return ReadInfo().base;
}

std::uint64_t CPsapiModuleEnum::GetSize()
{
    return ReadInfo().size;
}

std::uint64_t CPsapiModuleEnum::GetEntryPoint()
{
    return ReadInfo().entry;
}

std::uint32_t CToolhelpModuleEnum::First(ProcessId pid)
{
    m_modules.Reset();
    m_processes.Reset();
    // For a single process m_processes stays empty, and the later steps take that as the sign not
    // to move on to another process.
    if (pid != ALL_PROCESSES)
        return StartProcess(pid);
    m_processes.Reset(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!m_processes)
        return kNoModule;
    // Ids seen in an earlier all-process walk would otherwise hide their modules from this one.
    m_seen.clear();
    PROCESSENTRY32W p{};
    p.dwSize = sizeof p;
    if (!::Process32FirstW(m_processes.Get(), &p)) {
        m_processes.Reset();
        return kNoModule;
    }
    // The first process is already read here; StartProcess and NextProcess fetch the later ones
    // from the same snapshot.
    return StartProcess(p.th32ProcessID);
}

std::uint32_t CToolhelpModuleEnum::StartProcess(ProcessId pid)
{
    // A process whose modules cannot be listed is passed over in an all-process walk, but ends a
    // single-process one.
    for (;;) {
        m_modules.Reset(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid));
        MODULEENTRY32W e{};
        e.dwSize = sizeof e;
        if (m_modules && ::Module32FirstW(m_modules.Get(), &e)) {
            // Accept compares against the owner and records it, so it must be set before the call.
            m_owner = pid;
            const std::uint32_t id = Accept(e);
            if (id != kNoModule)
                return id;
            // The first module was turned down, so the search goes on with the rest of this
            // process and, when those run out, with the next process.
            return Next();
        }
        m_modules.Reset();
        if (!m_processes)
            return kNoModule;
        PROCESSENTRY32W p{};
        p.dwSize = sizeof p;
        if (!::Process32NextW(m_processes.Get(), &p)) {
            m_processes.Reset();
            return kNoModule;
        }
        pid = p.th32ProcessID;
    }
}

std::uint32_t CToolhelpModuleEnum::Accept(const MODULEENTRY32W& e)
{
    if (m_processes) {
        // The insertion fails for an id already in the set, which is how a module shared by
        // several processes is reported only once.
        if (!m_seen.insert(e.th32ModuleID).second)
            return kNoModule;
    } else if (e.th32ProcessID != m_owner) {
        return kNoModule;
    }
    // The entry is overwritten only once a module is accepted, so the getters never see a rejected
    // one. After the walk ends they still describe the last module accepted.
    m_entry.moduleId = e.th32ModuleID;
    m_entry.ownerProcessId = m_owner;
    m_entry.name = Utf8FromWideZ(e.szModule, MAX_MODULE_NAME32 + 1);
    m_entry.path = Utf8FromWideZ(e.szExePath, MAX_PATH);
    m_entry.baseAddress = reinterpret_cast<std::uintptr_t>(e.modBaseAddr);
    m_entry.size = e.modBaseSize;
    m_entry.globalUsage = e.GlblcntUsage;
    m_entry.localUsage = e.ProccntUsage;
    m_entry.entryPoint = 0;
    // The walk's value doubles as the row's module id; the end mark is no id.
    return e.th32ModuleID == kNoModule ? 0 : e.th32ModuleID;
}

std::uint32_t CToolhelpModuleEnum::Next()
{
    for (;;) {
        MODULEENTRY32W e{};
        // Toolhelp requires the structure's size to be filled in before the call, and the entry is
        // made anew on each turn.
        e.dwSize = sizeof e;
        if (m_modules && ::Module32NextW(m_modules.Get(), &e)) {
            const std::uint32_t id = Accept(e);
            if (id != kNoModule)
                return id;
            continue;
        }
        m_modules.Reset();
        // StartProcess may call Next again for the process it opens, so the walk crosses processes
        // until a module is accepted or the process snapshot is used up.
        return NextProcess();
    }
}

std::uint32_t CToolhelpModuleEnum::NextProcess()
{
    if (!m_processes)
        return kNoModule;
    PROCESSENTRY32W p{};
    p.dwSize = sizeof p;
    if (!::Process32NextW(m_processes.Get(), &p)) {
        m_processes.Reset();
        return kNoModule;
    }
    return StartProcess(p.th32ProcessID);
}

CModuleEnum& GetModuleEnum()
{
    // The strategy is chosen once, on the first call, and kept for the program's life. All callers
    // share this one object and its position, so a call to First abandons whatever walk was under
    // way.
    static const std::unique_ptr<CModuleEnum> instance =
        IsWin9xFamily() ? std::unique_ptr<CModuleEnum>(new CToolhelpModuleEnum())
                        : std::unique_ptr<CModuleEnum>(new CPsapiModuleEnum());
    return *instance;
}
