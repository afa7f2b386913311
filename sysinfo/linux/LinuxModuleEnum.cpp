// Kestrum - process viewer and task manager.
#include "sysinfo/linux/LinuxModuleEnum.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
#include "sysinfo/linux/ProcMaps.h"
#include "util/TextUtil.h"

namespace {

// Reads until read returns 0 instead of asking for a size first, because procfs files report a
// length of 0. When open fails buf is left alone; when a read fails buf holds what had arrived and
// the result is false.
bool ReadWholeFile(const std::string& path, std::string& buf)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // Callers pass the same buffer again and again, so its capacity is reused; a small one starts
    // at 64 KiB.
    buf.resize(buf.capacity() < 65536 ? 65536 : buf.capacity());
    std::size_t used = 0;
    bool ok = true;
    for (;;) {
        // A full buffer must grow before the read: a request for 0 bytes would return 0 and look
        // like the end of the file. 65536 becomes 131072.
        if (used == buf.size())
            buf.resize(buf.size() * 2);
        const ssize_t n = ::read(fd, buf.data() + used, buf.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buf.resize(used);
    return ok;
}

// The result is a view into path and lives no longer than its text. "/usr/lib/libfoo.so" gives
// "libfoo.so"; a name without a slash comes back whole.
std::string_view LinuxFileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Tells the process directories of procfs from entries such as "self" or "sys". The empty string
// is refused, or the loop would accept it.
bool IsPidName(const char* s)
{
    if (*s == '\0')
        return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

bool EndsWith(std::string_view s, std::string_view suffix)
{
    // The length is tested first, since the subtraction would wrap around for a suffix longer than
    // s.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

CLinuxModuleEnum::CLinuxModuleEnum(std::string procRoot)
    : m_procRoot(std::move(procRoot)), m_pageSize(static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)))
{
    // A failed sysconf returns -1, which turns into a huge unsigned number, so the upper bound
    // catches it as well and 4096 is used.
    if (m_pageSize == 0 || m_pageSize > (1u << 30))
        m_pageSize = 4096;
}

// Fails only when maps cannot be read; a process without file mappings gives true and an empty
// list. Both passes below parse the same m_buffer, so they see one state of the process.
bool CLinuxModuleEnum::ReadProcessModules(ProcessId pid, std::vector<LinuxModule>& out)
{
    out.clear();
    const std::string dir = m_procRoot + "/" + std::to_string(pid);
    if (!ReadWholeFile(dir + "/maps", m_buffer))
        return false;

    // All mappings of a file belong to its module; the module counts when one of them may
    // execute.
    std::map<FileKey, std::size_t> index;
    std::vector<bool> executable;
    ForEachMapsLine(m_buffer, [&](const MapsLine& line) {
        // Leaves out anonymous memory and kernel names such as [heap] and [stack], which have no
        // file behind them.
        if (line.inode == 0 || line.path.empty() || line.path.front() != '/')
            return;
        // Device and inode identify the file, so two paths to one file make one module. The value
        // stored for a new key is out.size(), the position the module is about to take.
        const FileKey key{makedev(line.devMajor, line.devMinor), line.inode};
        auto [it, added] = index.try_emplace(key, out.size());
        if (added) {
            LinuxModule m;
            m.device = key.first;
            m.inode = key.second;
            m.path.assign(line.path);
            m.base = line.start;
            m.baseEnd = line.end;
            out.push_back(std::move(m));
            executable.push_back(false);
        }
        LinuxModule& m = out[it->second];
        // Counts the file's mappings of every kind, executable or not: one code and three data
        // mappings give 4.
        ++m.mappings;
        if (line.execute)
            executable[it->second] = true;
    });
    // The base is the start of the first mapping at file offset 0, where there is one.
    std::set<FileKey> based;
    ForEachMapsLine(m_buffer, [&](const MapsLine& line) {
        if (line.inode == 0 || line.offset != 0 || line.path.empty() || line.path.front() != '/')
            return;
        const FileKey key{makedev(line.devMajor, line.devMinor), line.inode};
        if (!based.insert(key).second)
            return;
        // This pass filters like the first and adds the offset test, so the key is already in the
        // index and the lookup inserts nothing.
        LinuxModule& m = out[index[key]];
        m.base = line.start;
        m.baseEnd = line.end;
    });

    // Filtering waits until the bases are set, because index and executable refer to positions in
    // out.
    std::vector<LinuxModule> modules;
    modules.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        if (executable[i])
            modules.push_back(std::move(out[i]));

    // The program image first: the file of the exe link, by identity, else by path.
    char link[4096];
    const ssize_t n = ::readlink((dir + "/exe").c_str(), link, sizeof link);
    struct stat st;
    const bool haveStat = ::stat((dir + "/exe").c_str(), &st) == 0;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const LinuxModule& m = modules[i];
        // The path comparison uses n because readlink adds no terminating zero. It also helps
        // where stat and maps report different device numbers for one file, as on btrfs.
        const bool same = (haveStat && m.device == st.st_dev && m.inode == st.st_ino) ||
                          (n > 0 && m.path == std::string_view(link, static_cast<std::size_t>(n)));
        if (same) {
            // Erase and insert keep the order of the others: [a, b, image] becomes [image, a, b].
            // The loop must end here, as m refers to a moved element.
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

// Works on maps directly and leaves m_items and m_cursor alone, so it can be called in the middle
// of a walk. An empty pattern matches nothing, as does a process whose maps cannot be opened.
bool CLinuxModuleEnum::MatchesModule(const std::string& pattern, ProcessId pid)
{
    if (pattern.empty() || pid == ALL_PROCESSES)
        return false;
    const int fd = ::open((m_procRoot + "/" + std::to_string(pid) + "/maps").c_str(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // A template that names a path is compared with the whole path, any other with the file name
    // alone. Both sides are uppercased, so case does not count.
    const bool byPath = TemplateNamesPath(pattern);
    const std::string upperPattern = ToUpperInvariant(pattern);
    // A module's mappings share its path, and maps lists them side by side: a path is tested
    // once per run of lines.
    std::uint64_t lastInode = 0;
    std::string lastPath;
    bool found = false;
    std::string text;
    auto test = [&](const MapsLine& line) {
        // ForEachMapsLine goes on through the rest of its piece after a match, so found is tested
        // here too. Only executable mappings count, as in ReadProcessModules.
        if (found || !line.execute || line.inode == 0 || line.path.empty() || line.path.front() != '/')
            return;
        if (line.inode == lastInode && line.path == lastPath)
            return;
        lastInode = line.inode;
        lastPath.assign(line.path);
        text.assign(byPath ? line.path : LinuxFileName(line.path));
        found = WildcardMatch(ToUpperInvariant(text), upperPattern, false);
    };
    // Read in small pieces and stop at the first match: the kernel writes the text of maps as
    // it is read, so the lines after a match cost nothing.
    constexpr std::size_t kChunk = 4096;
    m_buffer.clear();
    std::size_t pending = 0;  // bytes of an unfinished line at the buffer's start
    while (!found) {
        m_buffer.resize(pending + kChunk);
        const ssize_t n = ::read(fd, m_buffer.data() + pending, kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        // At the end or on an error, what is left may be a last line without a newline; it is
        // still tested.
        if (n <= 0) {
            if (pending > 0)
                ForEachMapsLine(std::string_view(m_buffer.data(), pending), test);
            break;
        }
        const std::size_t used = pending + static_cast<std::size_t>(n);
        const std::string_view view(m_buffer.data(), used);
        const std::size_t lastNl = view.rfind('\n');
        if (lastNl == std::string_view::npos) {
            pending = used;
            continue;
        }
        ForEachMapsLine(view.substr(0, lastNl + 1), test);
        pending = used - (lastNl + 1);
        // Moves the unfinished line to the front, where the next read continues it. With 4096
        // bytes used and the last newline at 4000, 95 bytes move. The ranges may overlap, hence
        // memmove.
        std::memmove(m_buffer.data(), m_buffer.data() + lastNl + 1, pending);
    }
    ::close(fd);
    return found;
}

std::uint32_t CLinuxModuleEnum::IdOf(const LinuxModule& m)
{
    const auto [it, added] = m_ids.try_emplace(FileKey{m.device, m.inode}, 0);
    // The size is taken after the insertion, so the first file gets id 1. Nothing here removes
    // entries, and a file keeps its id from one walk to the next.
    if (added)
        it->second = static_cast<std::uint32_t>(m_ids.size());
    return it->second;
}

// Takes the whole snapshot before returning the first id, so Next and the plain getters read
// memory only. For ALL_PROCESSES each file appears once, owned by the first process found with it.
std::uint32_t CLinuxModuleEnum::First(ProcessId pid)
{
    m_items.clear();
    m_cursor = 0;
    std::vector<LinuxModule> modules;
    if (pid != ALL_PROCESSES) {
        if (ReadProcessModules(pid, modules))
            for (LinuxModule& m : modules)
                m_items.push_back({pid, std::move(m)});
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
        // A process may have ended since the directory was read, or may not be readable; the walk
        // goes on without it.
        if (!ReadProcessModules(p, modules))
            continue;
        for (LinuxModule& m : modules) {
            const FileKey key{m.device, m.inode};
            // ReadProcessModules lists a file once per process, so this counts processes. A
            // library loaded by three of them gives one item and a count of 3.
            if (m_globalCounts[key]++ == 0)
                m_items.push_back({p, std::move(m)});
        }
    }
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
    // Emptying the snapshot at the end makes the getters return their empty values and keeps a
    // further Next at the end.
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

// The counts come from the last ALL_PROCESSES walk; a walk of one process does not refresh them,
// and a file they do not know gives 0.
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
    // The entry is made before the file is opened, so a failure is remembered too and the default
    // facts are returned from then on without another try.
    const auto [it, added] = m_facts.try_emplace(FileKey{m.device, m.inode});
    if (!added)
        return it->second;
    const std::string dir = m_procRoot + "/" + std::to_string(item.owner);
    char range[64];
    // The name must match the mapping's exact range in plain hex, for example 400000-401000. The
    // link leads to the mapped file even when its path has been deleted or replaced.
    std::snprintf(range, sizeof range, "/map_files/%" PRIx64 "-%" PRIx64, m.base, m.baseEnd);
    std::unique_ptr<CByteSource> file = OpenFileBytes(dir + range);
    // The root link resolves the path in the process's own mount namespace. A deleted file is not
    // tried this way, as its path may now belong to another file.
    if (!file && !EndsWith(m.path, kDeletedSuffix))
        file = OpenFileBytes(dir + "/root" + m.path);
    if (!file)
        return it->second;
    if (const std::optional<ElfImageFacts> f = ReadElfImageFacts(*file)) {
        const std::uint64_t span = ElfImageSpan(*f, m_pageSize);
        // A span beyond 32 bits is reported as UINT32_MAX instead of being cut to its low bits.
        it->second.size = span > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(span);
        it->second.entry = f->entry;
        it->second.loadStart = f->loadStart;
        it->second.type = f->type;
    }
    return it->second;
}

std::uint32_t CLinuxModuleEnum::GetSize()
{
    return m_cursor < m_items.size() ? FactsOf(m_items[m_cursor]).size : 0;
}

std::uint64_t CLinuxModuleEnum::GetEntryPoint()
{
    if (m_cursor >= m_items.size())
        return 0;
    // The facts belong to the file and are cached; the base belongs to this process's mapping. The
    // address is therefore computed on each call, without reading the file again.
    const ImageFacts& f = FactsOf(m_items[m_cursor]);
    ElfImageFacts facts;
    facts.type = f.type;
    facts.entry = f.entry;
    facts.loadStart = f.loadStart;
    facts.hasLoad = true;
    return ElfImageEntry(facts, m_items[m_cursor].module.base, m_pageSize);
}

CModuleEnum& GetModuleEnum()
{
    static CLinuxModuleEnum instance;
    return instance;
}
