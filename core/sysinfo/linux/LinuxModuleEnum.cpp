// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The module snapshot on procfs: maps parsed per process, ELF sizes and entries read on demand.
#include "sysinfo/linux/LinuxModuleEnum.h"

#include <thread>

#include <atomic>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "sysinfo/FileBytes.h"
#include "sysinfo/linux/ElfImage.h"
#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"
#include "sysinfo/linux/ProcMaps.h"
#include "util/TextUtil.h"
#include "util/posix/UniqueFd.h"

CLinuxModuleEnum::CLinuxModuleEnum(std::string procRoot)
    : m_procRoot(std::move(procRoot)),
      m_pageSize(static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)))
{
    if (m_pageSize == 0 || m_pageSize > (1u << 30))
        m_pageSize = 4096;
}

bool CLinuxModuleEnum::ReadProcessModules(ProcessId pid, std::vector<LinuxModule>& out)
{
    out.clear();
    const std::string dir = m_procRoot + "/" + std::to_string(pid);
    if (!ReadWholeFile(dir + "/maps", m_buffer))
        return false;

    // All mappings of a file belong to its module; the module counts when one of them may
    // execute. The base is the start of the first mapping at file offset 0, where there is one,
    // else of the first mapping.
    std::map<FileKey, std::size_t> index;
    std::vector<bool> executable;
    std::vector<bool> based;
    ForEachMapsLine(m_buffer, [&](const MapsLine& line) {
        if (line.inode == 0 || line.path.empty() || line.path.front() != '/')
            return;
        const FileKey key{makedev(line.devMajor, line.devMinor), line.inode};
        auto [it, added] = index.try_emplace(key, out.size());
        if (added) {
            LinuxModule m;
            m.device = key.first;
            m.inode = key.second;
            MapsPath decoded = DecodeMapsPath(line.path);
            m.path = std::move(decoded.path);
            m.deleted = decoded.deleted;
            m.base = line.start;
            m.baseEnd = line.end;
            out.push_back(std::move(m));
            executable.push_back(false);
            based.push_back(false);
        }
        LinuxModule& m = out[it->second];
        ++m.mappings;
        if (line.execute)
            executable[it->second] = true;
        if (line.offset == 0 && !based[it->second]) {
            m.base = line.start;
            m.baseEnd = line.end;
            m.readableHead = line.read;
            based[it->second] = true;
        }
    });

    std::vector<LinuxModule> modules;
    modules.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        if (executable[i])
            modules.push_back(std::move(out[i]));

    // The program image first: the file of the exe link, by identity, else by path.
    char link[4096];
    const ssize_t n = ::readlink((dir + "/exe").c_str(), link, sizeof link);
    std::string exe(link, n > 0 ? static_cast<std::size_t>(n) : 0);
    CutDeletedSuffix(exe);
    struct stat st;
    const bool haveStat = ::stat((dir + "/exe").c_str(), &st) == 0;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const LinuxModule& m = modules[i];
        const bool same = (haveStat && m.device == st.st_dev && m.inode == st.st_ino) ||
                          (!exe.empty() && m.path == exe);
        if (same) {
            if (i > 0) {
                LinuxModule image = std::move(modules[i]);
                modules.erase(modules.begin() + static_cast<std::ptrdiff_t>(i));
                modules.insert(modules.begin(), std::move(image));
            }
            break;
        }
    }
    out = std::move(modules);
    return true;
}

bool CLinuxModuleEnum::MatchesModule(const std::string& pattern, ProcessId pid)
{
    if (pattern.empty() || pid == ALL_PROCESSES)
        return false;
    const UniqueFd maps(::open((m_procRoot + "/" + std::to_string(pid) + "/maps").c_str(),
                               O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!maps)
        return false;
    const int fd = maps.get();
    const bool byPath = TemplateNamesPath(pattern);
    const std::string upperPattern = ToUpperInvariant(pattern);
    // Only the permissions and the path of a line matter here, and both are found without
    // parsing the line's numbers: the permissions follow the first blank, and the path starts at
    // the line's first "/" (addresses, offset, device and inode hold none). A module's mappings
    // share its path and stand side by side, so a path is tested once per run of lines.
    std::string lastPath;
    bool found = false;
    auto scan = [&](std::string_view text) {
        std::size_t pos = 0;
        while (!found && pos < text.size()) {
            std::size_t eol = text.find('\n', pos);
            if (eol == std::string_view::npos)
                eol = text.size();
            const std::string_view line = text.substr(pos, eol - pos);
            pos = eol + 1;
            const std::size_t blank = line.find(' ');
            if (blank == std::string_view::npos || blank + 3 >= line.size() ||
                line[blank + 3] != 'x')
                continue;
            const std::size_t slash = line.find('/', blank);
            if (slash == std::string_view::npos)
                continue;
            const std::string_view raw = line.substr(slash);
            if (raw == lastPath)
                continue;
            lastPath.assign(raw);
            // Only a path with an escape or the " (deleted)" suffix differs from its text.
            std::string decoded;
            std::string_view path = raw;
            if (raw.find('\\') != std::string_view::npos || raw.back() == ')') {
                decoded = DecodeMapsPath(raw).path;
                path = decoded;
            }
            const std::string_view name = byPath ? path : LinuxFileName(path);
            found = WildcardMatch(ToUpperInvariant(std::string(name)), upperPattern, false);
        }
    };
    // Read in small pieces and stop at the first match: the kernel writes the text of maps as
    // it is read, so the lines after a match cost nothing. A line is at most a path (4096
    // bytes) and its fields, so three pieces hold any real line.
    constexpr std::size_t kChunk = 4096;
    char buffer[3 * kChunk];
    std::size_t pending = 0;  // bytes of an unfinished line at the buffer's start
    while (!found) {
        const std::size_t room = std::min(kChunk, sizeof buffer - pending);
        if (room == 0) {
            scan(std::string_view(buffer, pending));  // no line end in sight: take what there is
            break;
        }
        const ssize_t n = ::read(fd, buffer + pending, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            scan(std::string_view(buffer, pending));
            break;
        }
        const std::size_t used = pending + static_cast<std::size_t>(n);
        const std::string_view view(buffer, used);
        const std::size_t lastNl = view.rfind('\n');
        if (lastNl == std::string_view::npos) {
            pending = used;
            continue;
        }
        scan(view.substr(0, lastNl + 1));
        pending = used - (lastNl + 1);
        std::memmove(buffer, buffer + lastNl + 1, pending);
    }
    return found;
}

std::uint32_t CLinuxModuleEnum::IdOf(const LinuxModule& m)
{
    const auto [it, added] = m_ids.try_emplace(FileKey{m.device, m.inode}, 0);
    if (added)
        it->second = static_cast<std::uint32_t>(m_ids.size());
    return it->second;
}

void CLinuxModuleEnum::KeepFactsOfItems()
{
    // What was read of files this snapshot no longer maps goes, so the cache follows the
    // modules shown instead of growing with every file ever mapped.
    std::set<FileKey> live;
    for (const Item& item : m_items)
        live.insert(FileKey{item.module.device, item.module.inode});
    std::erase_if(m_facts, [&](const auto& entry) { return live.count(entry.first) == 0; });
}

namespace {

// Bytes of a module's start read from memory: its ELF header and, as linkers place it, its
// program header table right after it (64 + 56 bytes per entry: room for 17 entries, where
// libraries have about ten); a table beyond them sends the module to its file. Reading no more
// than that keeps the copy small: one page each would be copied from as many cold pages.
constexpr std::size_t kHeadPage = 1024;

// Converts what the ELF headers give into the list's facts.
void TakeElfFacts(const ElfImageFacts& f, std::uint64_t pageSize, std::uint64_t& size,
                  std::uint64_t& entry, std::uint64_t& loadStart, std::uint16_t& type)
{
    size = ElfImageSpan(f, pageSize);
    entry = f.entry;
    loadStart = f.loadStart;
    type = f.type;
}

// Whether the process of a pidfd has ended (or the pidfd says nothing).
bool PidfdEnded(int pidfd)
{
    pollfd p{pidfd, POLLIN, 0};
    int n;
    do
        n = ::poll(&p, 1, 0);
    while (n < 0 && errno == EINTR);
    return n != 0;
}

}  // namespace

void CLinuxModuleEnum::ReadFactsFromMemory(int pidfd, std::vector<std::size_t>& todo)
{
    // A module's header page is mapped at its base: one read of the process's memory gives all
    // of them, where opening, measuring, reading and closing every file costs four calls each.
    // Only the file's size still comes from the file, by one stat of its path, which must name
    // the mapped file (device and inode) as an open of it would have to.
    struct Piece {
        std::size_t todoIndex;
        std::size_t length;
        std::optional<std::uint64_t> fileSize;  // of the mapped file at the path
        bool read = false;
    };
    std::vector<Piece> pieces;
    std::vector<iovec> remote;
    for (std::size_t k = 0; k < todo.size(); ++k) {
        const LinuxModule& m = m_items[todo[k]].module;
        if (m.deleted || !m.readableHead || m.baseEnd <= m.base ||
            m.path.find('\0') != std::string::npos)
            continue;
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(kHeadPage, m.baseEnd - m.base));
        pieces.push_back({k, length, std::nullopt, false});
        remote.push_back({reinterpret_cast<void*>(static_cast<std::uintptr_t>(m.base)), length});
    }
    if (pieces.empty())
        return;
    for (Piece& piece : pieces) {
        const LinuxModule& m = m_items[todo[piece.todoIndex]].module;
        struct stat st;
        if (::stat(m.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<std::uint64_t>(st.st_dev) == m.device &&
            static_cast<std::uint64_t>(st.st_ino) == m.inode)
            piece.fileSize = static_cast<std::uint64_t>(st.st_size);
    }

    std::vector<std::uint8_t> bytes(pieces.size() * kHeadPage);
    std::vector<iovec> local(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        local[i] = {bytes.data() + i * kHeadPage, pieces[i].length};
    // The kernel stops at the first piece it cannot read and says how far it got: that piece
    // goes to its file, and the read goes on after it.
    const pid_t pid = static_cast<pid_t>(m_items[todo.front()].owner);
    bool refused = false;
    std::size_t at = 0;
    while (at < pieces.size()) {
        const std::size_t count = std::min<std::size_t>(pieces.size() - at, IOV_MAX);
        const ssize_t n = ::process_vm_readv(pid, &local[at], count, &remote[at], count, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EPERM || errno == ESRCH || errno == ENOSYS)) {
            refused = true;  // not allowed (another user's, or ptrace restricted), or gone
            break;
        }
        std::size_t done = n > 0 ? static_cast<std::size_t>(n) : 0;
        std::size_t i = at;
        for (; i < at + count && done >= pieces[i].length; ++i) {
            pieces[i].read = true;
            done -= pieces[i].length;
        }
        // Piece i could not be read whole (unless the whole batch was read).
        at = i == at + count ? i : i + 1;
    }
    // Memory read from a process id that a new process took over would be another's.
    if (refused || PidfdEnded(pidfd))
        return;
    std::vector<bool> taken(todo.size(), false);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].read || !pieces[i].fileSize)
            continue;
        // No more than the file holds, as a read of the file would see.
        const auto length = static_cast<std::size_t>(
            std::min<std::uint64_t>(pieces[i].length, *pieces[i].fileSize));
        const std::optional<ElfImageFacts> f =
            ReadElfImageFacts(std::span<const std::uint8_t>(bytes.data() + i * kHeadPage, length));
        if (!f)
            continue;  // no ELF header there, or its table lies further: the file decides
        const LinuxModule& m = m_items[todo[pieces[i].todoIndex]].module;
        ImageFacts facts;
        TakeElfFacts(*f, m_pageSize, facts.size, facts.entry, facts.loadStart, facts.type);
        facts.fileSize = pieces[i].fileSize;
        m_facts.insert_or_assign(FileKey{m.device, m.inode}, facts);
        taken[pieces[i].todoIndex] = true;
        ++m_imagesFromMemory;
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < todo.size(); ++k)
        if (!taken[k])
            todo[kept++] = todo[k];
    todo.resize(kept);
}

void CLinuxModuleEnum::PrefetchFacts(int pidfd)
{
    // Every list asks each module's size, and each file costs the kernel an open and a read,
    // work that runs side by side: a long list's new files are read by a few threads at once.
    constexpr std::size_t kPerThread = 32;
    std::vector<std::size_t> todo;
    std::set<FileKey> seen;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const FileKey key{m_items[i].module.device, m_items[i].module.inode};
        if (m_facts.count(key) == 0 && seen.insert(key).second)
            todo.push_back(i);
    }
    if (pidfd >= 0 && !todo.empty())
        ReadFactsFromMemory(pidfd, todo);
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({todo.size() / kPerThread, cores, 4});
    if (threads < 2)
        return;  // read one by one as they are asked for
    std::vector<ImageFacts> read(todo.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < todo.size(); k = next++)
            read[k] = ReadFacts(m_items[todo[k]]);
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    for (std::size_t k = 0; k < todo.size(); ++k) {
        const LinuxModule& m = m_items[todo[k]].module;
        m_facts.emplace(FileKey{m.device, m.inode}, read[k]);
    }
}

std::uint32_t CLinuxModuleEnum::First(ProcessId pid)
{
    m_items.clear();
    m_cursor = 0;
    std::vector<LinuxModule> modules;
    if (pid != ALL_PROCESSES) {
        // Opened before the maps are read, it tells whether the process read later is still
        // the one whose maps these are. Only the live procfs has the memory of its processes.
        UniqueFd pidfd;
        if (m_procRoot == "/proc")
            pidfd = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
        if (ReadProcessModules(pid, modules))
            for (LinuxModule& m : modules)
                m_items.push_back({pid, std::move(m)});
        KeepFactsOfItems();
        PrefetchFacts(pidfd.get());
        return Current();
    }

    DIR* d = ::opendir(m_procRoot.c_str());
    if (d == nullptr)
        return kNoModule;
    std::vector<ProcessId> pids;
    while (const dirent* e = ::readdir(d))
        if (IsPidName(e->d_name))
            pids.push_back(static_cast<ProcessId>(std::strtoul(e->d_name, nullptr, 10)));
    ::closedir(d);
    m_globalCounts.clear();
    for (ProcessId p : pids) {
        if (!ReadProcessModules(p, modules))
            continue;
        for (LinuxModule& m : modules) {
            const FileKey key{m.device, m.inode};
            if (m_globalCounts[key]++ == 0)
                m_items.push_back({p, std::move(m)});
        }
    }
    KeepFactsOfItems();
    PrefetchFacts(-1);
    return Current();
}

std::uint32_t CLinuxModuleEnum::Next()
{
    if (m_cursor < m_items.size())
        ++m_cursor;
    return Current();
}

std::uint32_t CLinuxModuleEnum::Current()
{
    if (m_cursor >= m_items.size()) {
        m_items.clear();
        m_cursor = 0;
        return kNoModule;
    }
    return IdOf(m_items[m_cursor].module);
}

std::string CLinuxModuleEnum::GetPath()
{
    return m_cursor < m_items.size() ? m_items[m_cursor].module.path : std::string();
}

std::string CLinuxModuleEnum::GetName()
{
    return m_cursor < m_items.size() ? std::string(LinuxFileName(m_items[m_cursor].module.path))
                                     : std::string();
}

std::uint64_t CLinuxModuleEnum::GetBaseAddress()
{
    return m_cursor < m_items.size() ? m_items[m_cursor].module.base : 0;
}

std::uint32_t CLinuxModuleEnum::GetLocalRefCount()
{
    return m_cursor < m_items.size() ? m_items[m_cursor].module.mappings : 0;
}

std::uint32_t CLinuxModuleEnum::GetGlobalRefCount()
{
    if (m_cursor >= m_items.size())
        return 0;
    const LinuxModule& m = m_items[m_cursor].module;
    const auto it = m_globalCounts.find(FileKey{m.device, m.inode});
    return it == m_globalCounts.end() ? 0 : it->second;
}

ProcessId CLinuxModuleEnum::GetOwnerProcessId()
{
    return m_cursor < m_items.size() ? m_items[m_cursor].owner : kNoProcess;
}

const CLinuxModuleEnum::ImageFacts& CLinuxModuleEnum::FactsOf(const Item& item)
{
    const LinuxModule& m = item.module;
    const auto [it, added] = m_facts.try_emplace(FileKey{m.device, m.inode});
    if (added)
        it->second = ReadFacts(item);
    return it->second;
}

CLinuxModuleEnum::ImageFacts CLinuxModuleEnum::ReadFacts(const Item& item) const
{
    const LinuxModule& m = item.module;
    ImageFacts facts;
    std::unique_ptr<CByteSource> file =
        m.deleted ? OpenFileBytes(MapFilesPath(item)) : OpenFileBytesOf(m.path, m.device, m.inode);
    // That is the file at GetMappedFilePath(): its size is the one a caller would measure.
    if (file)
        facts.fileSize = file->Size();
    if (!file && !m.deleted)
        file = OpenFileBytes(MapFilesPath(item));
    if (!file && !m.deleted)
        file = OpenFileBytes(m_procRoot + "/" + std::to_string(item.owner) + "/root" + m.path);
    if (!file)
        return facts;
    if (const std::optional<ElfImageFacts> f = ReadElfImageFacts(*file))
        TakeElfFacts(*f, m_pageSize, facts.size, facts.entry, facts.loadStart, facts.type);
    return facts;
}

std::string CLinuxModuleEnum::MapFilesPath(const Item& item) const
{
    char range[64];
    std::snprintf(range, sizeof range, "/map_files/%" PRIx64 "-%" PRIx64, item.module.base,
                  item.module.baseEnd);
    return m_procRoot + "/" + std::to_string(item.owner) + range;
}

bool CLinuxModuleEnum::IsFileReplaced()
{
    return m_cursor < m_items.size() && m_items[m_cursor].module.deleted;
}

std::string CLinuxModuleEnum::GetMappedFilePath()
{
    if (m_cursor >= m_items.size())
        return {};
    const Item& item = m_items[m_cursor];
    return item.module.deleted ? MapFilesPath(item) : item.module.path;
}

std::optional<std::uint64_t> CLinuxModuleEnum::GetMappedFileSize()
{
    return m_cursor < m_items.size() ? FactsOf(m_items[m_cursor]).fileSize : std::nullopt;
}

std::uint64_t CLinuxModuleEnum::GetSize()
{
    return m_cursor < m_items.size() ? FactsOf(m_items[m_cursor]).size : 0;
}

std::uint64_t CLinuxModuleEnum::GetEntryPoint()
{
    if (m_cursor >= m_items.size())
        return 0;
    const ImageFacts& f = FactsOf(m_items[m_cursor]);
    ElfImageFacts facts;
    facts.type = f.type;
    facts.entry = f.entry;
    facts.loadStart = f.loadStart;
    facts.hasLoad = true;
    return ElfImageEntry(facts, m_items[m_cursor].module.base, m_pageSize);
}

std::vector<bool> CLinuxModuleEnum::MatchesModuleInEach(const std::string& pattern,
                                                        const std::vector<ProcessId>& pids)
{
    // A thread for every 64 processes, at most one per core and at most 8.
    constexpr std::size_t kPerThread = 64;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::clamp<std::size_t>(pids.size() / kPerThread, 1, std::min<std::size_t>(cores, 8));
    std::vector<char> matched(pids.size(), 0);  // one byte each: written from several threads
    std::atomic<std::size_t> next{0};
    auto work = [&](CLinuxModuleEnum& modules) {
        for (std::size_t i = next++; i < pids.size(); i = next++)
            matched[i] = modules.MatchesModule(pattern, pids[i]) ? 1 : 0;
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back([&] {
            CLinuxModuleEnum modules(m_procRoot);
            work(modules);
        });
    work(*this);
    for (std::thread& t : pool)
        t.join();
    return std::vector<bool>(matched.begin(), matched.end());
}

CModuleEnum& GetModuleEnum()
{
    static CLinuxModuleEnum instance;
    return instance;
}
