// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The process snapshot on procfs: one walk of the procfs root, each file opened relative to it.
#include "sysinfo/linux/LinuxProcessEnum.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>

#include "sysinfo/linux/LinuxPriority.h"
#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcfsRead.h"
#include "sysinfo/linux/ProcMaps.h"
#include "sysinfo/WindowServices.h"
#include "util/PathUtil.h"
#include "util/posix/UniqueFd.h"

namespace {

// Reads a symbolic link relative to a directory; false (errno set) when it cannot be read.
bool ReadLinkAt(int dirFd, const char* name, std::string& out)
{
    char buf[4096];
    const ssize_t n = ::readlinkat(dirFd, name, buf, sizeof buf);
    if (n < 0)
        return false;
    // readlinkat writes no terminating null, so the length has to come from its return value.
    out.assign(buf, static_cast<std::size_t>(n));
    return true;
}

// The most records reserved ahead of a walk, whatever the procfs root's link count says.
constexpr std::size_t kMaxReserve = 1u << 16;
// Descriptors left to the rest of the program before stat files are kept open, and the most
// kept whatever the limit.
constexpr rlim_t kFileReserve = 256;
constexpr std::size_t kMaxKeptFiles = 1u << 16;
// Room for the processes that start during a walk, beyond those the procfs root counts.
constexpr int kFileSlack = 64;

// Elapsed time is taken from the monotonic clock because a change of the wall clock would distort
// the CPU shares. 12 s and 500,000,000 ns give 12.5.
double MonotonicSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

// The order matters: SystemDirectoryPath() takes the first folder that holds the name.
std::vector<std::string> CLinuxProcessEnum::DefaultSystemDirs()
{
    return {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"};
}

CLinuxProcessEnum::CLinuxProcessEnum(std::string procRoot, std::vector<std::string> systemDirs)
    : CLinuxProcessEnum(std::move(procRoot), std::move(systemDirs), GetWindowServices())
{}

CLinuxProcessEnum::CLinuxProcessEnum(std::string procRoot, std::vector<std::string> systemDirs,
                                     CWindowServices& windows)
    : m_procRoot(std::move(procRoot)),
      m_systemDirs(std::move(systemDirs)),
      m_windows(windows),
      m_control(m_procRoot, windows),
      m_clock(MonotonicSeconds)
{
    if (const long tck = ::sysconf(_SC_CLK_TCK); tck > 0)
        m_ticksPerSecond = static_cast<std::uint64_t>(tck);
    if (const long page = ::sysconf(_SC_PAGESIZE); page > 0)
        m_pageSize = static_cast<std::uint64_t>(page);
    for (std::string& dir : m_systemDirs)
        if (!dir.empty() && dir.back() != '/')
            dir += '/';
    // Half of what the descriptor limit leaves above a reserve for the rest of the program.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
        files.rlim_cur > kFileReserve)
        m_keptFileBudget = static_cast<std::size_t>(
            std::min<rlim_t>((files.rlim_cur - kFileReserve) / 2, kMaxKeptFiles));
    else if (files.rlim_cur == RLIM_INFINITY)
        m_keptFileBudget = kMaxKeptFiles;
}

ProcessId CLinuxProcessEnum::First()
{
    m_snapshot.clear();
    m_cursor = 0;
    m_windows.Refresh();
    m_userNames.clear();
    m_systemPaths.clear();
    m_snapshotTime = static_cast<std::int64_t>(std::time(nullptr));
    if (m_bootTime < 0) {
        std::int64_t boot = 0;
        m_bootTime = ReadWholeFile(m_procRoot + "/stat", m_buffer) && ParseBootTime(m_buffer, boot)
                         ? boot
                         : 0;
    }

    const UniqueFd procFd(::open(m_procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!procFd)
        return kNoProcess;
    // fdopendir takes the descriptor only when it succeeds; a duplicate stays ours for the
    // openat calls.
    UniqueFd listFd(::dup(procFd.get()));
    DIR* dir = listFd ? ::fdopendir(listFd.get()) : nullptr;
    if (dir == nullptr)
        return kNoProcess;
    listFd.release();
    // The procfs root's link count is its fixed entries plus one per process: room for them
    // all at once spares the copies and fresh pages of a growing list.
    struct stat rootStat {};
    if (::fstat(procFd.get(), &rootStat) == 0)
        m_snapshot.reserve(std::min<std::size_t>(rootStat.st_nlink, kMaxReserve));
    LinuxProcessRecord rec;
    // Only procfs binds a file to its process: a fixture tree's files are read by name.
    if (m_procfsRoot < 0) {
        struct statfs fs;
        m_procfsRoot = ::fstatfs(procFd.get(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
    }
    // The kernel grows a process's descriptor table by doubling it, and in a process with
    // threads each growth waits for the others to pass a quiescent point (an RCU grace period,
    // milliseconds): keeping a thousand files would wait five times. One descriptor taken at
    // the number the kept files will reach grows the table once, to its final size. The first
    // snapshot keeps none, so that start-up waits for no growth at all.
    m_keepStatFiles = m_keepForNext && m_procfsRoot > 0 && m_snapshotNumber > 0;
    if (m_keepStatFiles && m_keptFileBudget > 0) {
        const std::size_t expected = std::min<std::size_t>(rootStat.st_nlink, m_keptFileBudget);
        const int top = procFd.get() + static_cast<int>(expected) + kFileSlack;
        if (top > m_reservedTop) {
            if (const int probe = ::fcntl(procFd.get(), F_DUPFD_CLOEXEC, top); probe >= 0) {
                ::close(probe);
                m_reservedTop = top;
            }
        }
    }
    ++m_snapshotNumber;
    m_nextCommandLines.clear();
    m_nextExeLinks.clear();
    m_nextStatFiles.clear();
    while (const dirent* e = ::readdir(dir)) {
        if (!IsPidName(e->d_name))
            continue;
        if (ReadRecord(procFd.get(), e->d_name, rec, true))
            m_snapshot.push_back(std::move(rec));
    }
    ::closedir(dir);
    // What was kept of processes that ended goes with them (their stat files are closed).
    m_commandLines.swap(m_nextCommandLines);
    m_exeLinks.swap(m_nextExeLinks);
    m_statFiles.swap(m_nextStatFiles);
    m_nextStatFiles.clear();
    SetCpuShares();
    return Next();
}

void CLinuxProcessEnum::SetCpuShares()
{
    const double now = m_clock();
    const double elapsed = m_lastSampleAt < 0 ? 0 : now - m_lastSampleAt;
    std::unordered_map<ProcessKey, std::uint64_t, KeyHash> ticks;
    if (m_keepForNext)
        ticks.reserve(m_snapshot.size());
    for (LinuxProcessRecord& rec : m_snapshot) {
        const ProcessKey key{rec.entry.processId, rec.entry.startTime};
        if (m_keepForNext)
            ticks.emplace(key, rec.cpuTicks);
        const auto last = m_lastTicks.find(key);
        if (elapsed <= 0 || last == m_lastTicks.end())
            continue;
        // A process's times never run backwards; a smaller value is another process.
        const std::uint64_t used = rec.cpuTicks >= last->second ? rec.cpuTicks - last->second : 0;
        rec.entry.cpuPercent =
            static_cast<double>(used) * 100.0 / (elapsed * static_cast<double>(m_ticksPerSecond));
    }
    m_lastTicks = std::move(ticks);
    m_lastSampleAt = now;
}

// Looks a user id up once and keeps the answer, even an empty name for an unknown id. The returned
// reference points into m_userNames and holds until First() clears the map.
const std::string& CLinuxProcessEnum::UserName(std::uint32_t uid)
{
    const auto known = m_userNames.find(uid);
    if (known != m_userNames.end())
        return known->second;
    std::string name;
    passwd pw{};
    passwd* found = nullptr;
    std::vector<char> buf(1024);
    for (;;) {
        const int rc = ::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found);
        // ERANGE means the entry does not fit. The buffer doubles from 1024 bytes up to 1 MiB,
        // after which the name stays empty.
        if (rc == ERANGE && buf.size() < (1u << 20)) {
            buf.resize(buf.size() * 2);
            continue;
        }
        // An id without a passwd entry is no error: getpwuid_r returns 0 and leaves found null.
        if (rc == 0 && found != nullptr && found->pw_name != nullptr)
            name = found->pw_name;
        break;
    }
    return m_userNames.emplace(uid, std::move(name)).first->second;
}

// For example, thread 1203 of process 1200 has a status with Tgid 1200, so 1203 is refused. The
// text goes into a local buffer, leaving m_buffer alone.
bool CLinuxProcessEnum::IsProcessId(ProcessId pid)
{
    std::string text;
    ProcStatus status;
    return pid != kNoProcess &&
           ReadWholeFile(m_procRoot + "/" + std::to_string(pid) + "/status", text) &&
           ParseProcStatus(text, status) && status.tgid >= 0 &&
           static_cast<ProcessId>(status.tgid) == pid;
}

// Works on m_procRoot and locals only, so it does not disturb a walk in progress.
std::vector<ProcessId> CLinuxProcessEnum::ListProcessIds()
{
    std::vector<ProcessId> pids;
    DIR* dir = ::opendir(m_procRoot.c_str());
    if (dir == nullptr)
        return pids;
    while (const dirent* e = ::readdir(dir))
        if (IsPidName(e->d_name))
            pids.push_back(static_cast<ProcessId>(std::strtoul(e->d_name, nullptr, 10)));
    ::closedir(dir);
    return pids;
}

// Moves the record out of the snapshot, so each one is handed out once. At the end m_current keeps
// the last record, and further calls return kNoProcess until First() runs again.
ProcessId CLinuxProcessEnum::Next()
{
    if (m_cursor >= m_snapshot.size()) {
        m_snapshot.clear();
        m_cursor = 0;
        return kNoProcess;
    }
    m_current = std::move(m_snapshot[m_cursor++]);
    return m_current.entry.processId;
}

bool CLinuxProcessEnum::ReadProcess(ProcessId pid, LinuxProcessRecord& out)
{
    // A process read on its own looks at the system folders again.
    m_systemPaths.clear();
    const UniqueFd procFd(::open(m_procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!procFd)
        return false;
    // Without the cache, the command line and exe link are read fresh and nothing is stored for
    // the next walk. The CPU share stays unset, since only First() computes it.
    const std::string name = std::to_string(pid);
    return ReadRecord(procFd.get(), name.c_str(), out, false);
}

bool CLinuxProcessEnum::ReadCommandLine(int procFd, ProcFilePath& path, const ProcessKey& key,
                                        const std::string& comm, char state, bool useCache)
{
    if (useCache && state != 'Z' && !InTurn(key.pid)) {
        const auto it = m_commandLines.find(key);
        if (it != m_commandLines.end() && it->second.comm == comm) {
            m_buffer = it->second.raw;
            const bool read = it->second.read;
            if (m_keepForNext)
                m_nextCommandLines.emplace(key, std::move(it->second));
            return read;
        }
    }
    const bool read = ReadFileAt(procFd, path.Of("cmdline"), m_buffer);
    if (!read)
        m_buffer.clear();
    if (useCache && m_keepForNext)
        m_nextCommandLines.insert_or_assign(key, CachedText{comm, m_buffer, read});
    return read;
}

bool CLinuxProcessEnum::ReadExeLink(int procFd, ProcFilePath& path, const ProcessKey& key,
                                    const std::string& comm, char state, bool useCache,
                                    std::string& exe)
{
    if (useCache && state != 'Z' && !InTurn(key.pid)) {
        const auto it = m_exeLinks.find(key);
        if (it != m_exeLinks.end() && it->second.comm == comm) {
            exe = it->second.raw;
            if (m_keepForNext)
                m_nextExeLinks.emplace(key, std::move(it->second));
            return true;
        }
    }
    // A link that cannot be read is read again next time: the reason decides what the list
    // shows.
    if (!ReadLinkAt(procFd, path.Of("exe"), exe))
        return false;
    if (useCache && m_keepForNext)
        m_nextExeLinks.insert_or_assign(key, CachedText{comm, exe, true});
    return true;
}

bool CLinuxProcessEnum::ReadRecord(int procFd, const char* pidName, LinuxProcessRecord& out,
                                   bool useCache)
{
    // The files are opened by "PID/NAME" relative to the procfs root, with no descriptor of the
    // process's own folder: that saves an open and a close per process. The identity is the
    // pid and start time of stat; the files read after it are the same process's, as the
    // kernel hands a pid out again only after its counter has gone round the whole pid range,
    // and every act checks that identity again before it touches the process.
    ProcFilePath path;
    if (!path.SetProcess(pidName))
        return false;

    ProcStat st;
    if (!ReadStat(procFd, path, pidName, useCache && m_keepStatFiles) ||
        !ParseProcStat(m_buffer, st) || st.pid < 0)
        return false;

    out = LinuxProcessRecord{};
    out.state = st.state;
    out.kernelThread = (st.flags & kPfKthread) != 0;
    ProcessEntry& e = out.entry;
    e.processId = static_cast<ProcessId>(st.pid);
    e.parentProcessId = static_cast<ProcessId>(st.ppid);
    e.threadCount = st.numThreads;
    e.startTime = st.startTime;
    out.priorityClass = PriorityClassFromSched({st.policy, st.rtPriority, st.nice});
    e.basePriority = ClassBasePriority(out.priorityClass);
    out.cpuTicks = st.utime + st.stime;
    e.state = ProcessStateFromLetter(st.state);
    e.stateLetter = st.state;
    e.virtualBytes = st.vsize;
    e.residentBytes = st.rss > 0 ? static_cast<std::uint64_t>(st.rss) * m_pageSize : 0;
    if (m_bootTime > 0)
        e.startedAt = m_bootTime + static_cast<std::int64_t>(st.startTime / m_ticksPerSecond);
    // The owner of the process's folder, only when a list shows or filters by it.
    struct stat dirStat;
    if (m_readUsers && ::fstatat(procFd, path.Folder(), &dirStat, 0) == 0) {
        e.userId = dirStat.st_uid;
        e.userName = UserName(dirStat.st_uid);
    }

    std::string exe;
    const bool haveExe = !out.kernelThread && ReadExeLink(procFd, path, {e.processId, e.startTime},
                                                          st.comm, st.state, useCache, exe);
    const int exeError = haveExe ? 0 : errno;
    if (haveExe) {
        out.fileReplaced = CutDeletedSuffix(exe);
        e.name.assign(LinuxFileName(exe));
        out.path = std::move(exe);
    } else {
        // The exe link of a living process is missing only while it exits: such a process is
        // gone as far as the list is concerned.
        struct stat sb;
        if (!out.kernelThread && out.state != 'Z' && exeError == ENOENT &&
            ::fstatat(procFd, path.Of("stat"), &sb, 0) != 0)
            return false;
        e.name = st.comm;
    }
    // Kernel threads have no command line; an empty cmdline is a zombie or a process that
    // cleared its own.
    if (!out.kernelThread && (m_readCommandLines || !haveExe) &&
        ReadCommandLine(procFd, path, {e.processId, e.startTime}, st.comm, st.state, useCache)) {
        if (m_readCommandLines)
            e.commandLine = JoinCmdlineArguments(m_buffer);
        if (!haveExe) {
            const std::string_view base = LinuxFileName(FirstCmdlineArgument(m_buffer));
            const bool agrees = st.comm.size() >= 15 ? base.starts_with(st.comm) : base == st.comm;
            if (!base.empty() && !st.comm.empty() && agrees)
                e.name.assign(base);
        }
    }
    if (!haveExe && !out.kernelThread)
        out.path = SystemDirectoryPath(e.name);
    return true;
}

bool CLinuxProcessEnum::ReadStat(int procFd, ProcFilePath& path, const char* pidName, bool keep)
{
    ProcessId pid = 0;
    const char* end = pidName + std::char_traits<char>::length(pidName);
    if (const auto [p, ec] = std::from_chars(pidName, end, pid); ec != std::errc() || p != end)
        return false;
    if (keep) {
        const auto kept = m_statFiles.find(pid);
        if (kept != m_statFiles.end()) {
            UniqueFd file = std::move(kept->second);
            m_statFiles.erase(kept);
            if (ReadOpenFile(file.get(), true, m_buffer, true)) {
                if (m_nextStatFiles.size() < m_keptFileBudget)
                    m_nextStatFiles.emplace(pid, std::move(file));
                return true;
            }
            // Its process has ended: the pid may be another's by now, whose file is opened
            // below.
        }
    }
    UniqueFd file(::openat(procFd, path.Of("stat"), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file || !ReadOpenFile(file.get(), true, m_buffer, false))
        return false;
    if (keep && m_nextStatFiles.size() < m_keptFileBudget)
        m_nextStatFiles.emplace(pid, std::move(file));
    return true;
}

std::string CLinuxProcessEnum::SystemDirectoryPath(const std::string& name)
{
    // A name with a slash is not a plain file name; joined to a folder it could point outside it.
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    // Many processes share a name (a user's shells, a server's workers): the folders are looked
    // at once per name and snapshot.
    const auto known = m_systemPaths.find(name);
    if (known != m_systemPaths.end())
        return known->second;
    std::string found;
    for (const std::string& dir : m_systemDirs) {
        std::string candidate = dir + name;
        if (FileExists(candidate)) {
            found = std::move(candidate);
            break;
        }
    }
    // A name found in no folder is kept as an empty path, so it is not searched for again in this
    // snapshot.
    return m_systemPaths.emplace(name, std::move(found)).first->second;
}

bool CLinuxProcessEnum::HasTopLevelWindow(ProcessId pid)
{
    // The leading :: selects the free function; unqualified, the name would find this member
    // instead.
    return ::HasTopLevelWindow(m_windows, pid);
}

bool CLinuxProcessEnum::CanRequestClose(ProcessId pid)
{
    return ::CanRequestClose(m_windows, pid);
}

bool CLinuxProcessEnum::EndProcess(const ProcessKey& process, bool polite, std::int32_t waitSeconds)
{
    return m_control.EndProcess(process, polite, waitSeconds);
}

CProcessEnum& GetProcessEnum()
{
    // Built on the first call and shared by all callers, along with its cursor, caches and CPU
    // base: a First() by one caller restarts the walk of another.
    static CLinuxProcessEnum instance;
    return instance;
}
