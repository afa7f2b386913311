// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// dpkg's status file and file lists, read once in the background, to name a file's package.
#include "sysinfo/linux/DebianPackageDb.h"

#include "sysinfo/FileBytes.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

namespace {

// Bounds on what one file of the database may cost; a desktop's status file is a few MiB and
// its largest file list well under one.
constexpr std::uint64_t kMaxStatusBytes = 256u * 1024 * 1024;
// A file over either cap is refused whole, never read in part: an oversized list drops its package
// from the index, an oversized status file leaves the packages without version and summary.
constexpr std::uint64_t kMaxListBytes = 64u * 1024 * 1024;

// Replaces text with the whole file. The size is checked before the resize, so the cap also bounds
// the allocation. On false, text may hold leftovers of this or an earlier call, so callers use it
// only after true.
bool ReadFileCapped(const std::string& path, std::uint64_t cap, std::string& text)
{
    const auto file = OpenFileBytes(path);
    if (!file || file->Size() > cap)
        return false;
    text.resize(static_cast<std::size_t>(file->Size()));
    return file->ReadAt(0, text.data(), text.size());
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal takes b's length on trust. Only A to Z are
    // folded, independent of the locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// Whether the first folder of an absolute path is one that merged /usr links into /usr.
bool InMergedFolder(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    const std::string_view rest = path.substr(1);
    const std::string_view first = rest.substr(0, rest.find('/'));
    // No slash after the first folder means that the path is the folder itself: "/bin/sh" goes on
    // with "bin", while "/bin" alone gives false.
    if (first.size() == rest.size())
        return false;
    for (const std::string_view folder :
         {"bin", "sbin", "lib", "lib32", "lib64", "libx32", "libo32"}) {
        if (first == folder)
            return true;
    }
    return false;
}

}

std::vector<DpkgStatusEntry> ParseDpkgStatus(std::string_view text)
{
    std::vector<DpkgStatusEntry> entries;
    DpkgStatusEntry current;
    bool inParagraph = false;
    // Ends a paragraph. Several blank lines in a row add nothing, since inParagraph is false after
    // the first. The reset keeps a field absent from the next paragraph from showing this one's
    // value, and refills the moved-from entry.
    auto finish = [&]() {
        if (inParagraph && !current.package.empty())
            entries.push_back(std::move(current));
        current = DpkgStatusEntry();
        inParagraph = false;
    };
    std::size_t start = 0;
    // With <= a text ending in a newline gives one last empty line. The pass after that has start
    // at size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (Trim(line, kLineBlanks).empty()) {
            finish();
            continue;
        }
        inParagraph = true;
        // Continuation lines (the long description) carry nothing the reader uses.
        if (IsBlank(line.front(), kLineBlanks))
            continue;
        // The first colon splits the line, so a version with an epoch stays whole: "Version:
        // 1:2.3-1" gives "1:2.3-1".
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = Trim(line.substr(0, colon), kLineBlanks);
        const std::string value(Trim(line.substr(colon + 1), kLineBlanks));
        if (EqualsIgnoreCase(name, "Package"))
            current.package = value;
        else if (EqualsIgnoreCase(name, "Architecture"))
            current.architecture = value;
        else if (EqualsIgnoreCase(name, "Version"))
            current.version = value;
        else if (EqualsIgnoreCase(name, "Description"))
            current.summary = value;
        else if (EqualsIgnoreCase(name, "Status"))
            current.status = value;
    }
    // The last paragraph may end with the text instead of an empty line.
    finish();
    return entries;
}

std::vector<std::string> MergedUsrAlternatives(const std::string& path)
{
    std::vector<std::string> names{path};
    // Taking off four characters keeps the second slash: "/usr/bin/env" becomes "/bin/env".
    // "/usr/share/x" would become "/share/x", which is no merged folder, so it has no second name.
    if (path.starts_with("/usr/") && InMergedFolder(std::string_view(path).substr(4)))
        names.push_back(path.substr(4));
    else if (InMergedFolder(path))
        names.push_back("/usr" + path);
    return names;
}

CDebianPackageDb::CDebianPackageDb(std::string dpkgRoot) : m_root(std::move(dpkgRoot)) {}

CDebianPackageDb::~CDebianPackageDb()
{
    // The worker uses this object's members, so destruction waits until a running build has
    // finished; there is no way to cancel it.
    if (m_worker.joinable())
        m_worker.join();
}

void CDebianPackageDb::Prefetch()
{
    std::lock_guard lock(m_mutex);
    if (m_state != State::NotStarted)
        return;
    // Leaving NotStarted under the lock is what makes the build happen once: Prefetch and
    // FindOwner both test for it before they start one.
    m_state = State::Building;
    m_worker = std::thread([this] { Build(); });
}

bool CDebianPackageDb::IsReady() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::Ready;
}

void CDebianPackageDb::Build()
{
    BuildIndex();
    {
        // BuildIndex fills the index without the lock. Setting Ready under it publishes those
        // writes to every thread that later sees Ready under the same mutex.
        std::lock_guard lock(m_mutex);
        m_state = State::Ready;
    }
    m_ready.notify_all();
}

void CDebianPackageDb::BuildIndex()
{
    std::string status;
    std::vector<DpkgStatusEntry> entries;
    if (ReadFileCapped(m_root + "/status", kMaxStatusBytes, status))
        entries = ParseDpkgStatus(status);
    // Lists of multi-arch packages are named "package:arch.list", the others "package.list".
    std::unordered_map<std::string, std::size_t> byQualifiedName;
    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DpkgStatusEntry& e = entries[i];
        // emplace keeps the first paragraph when a key occurs twice.
        byQualifiedName.emplace(e.package + ":" + e.architecture, i);
        byName.emplace(e.package, i);
    }

    std::vector<std::string> lists;
    std::error_code ec;
    // A missing folder or an error on the way ends the loop without a failure; the names gathered
    // so far are still indexed.
    for (std::filesystem::directory_iterator it(m_root + "/info", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 5 && name.ends_with(".list"))
            lists.push_back(name);
    }
    // Name order, so that a file two packages list belongs to the same one on every run.
    std::sort(lists.begin(), lists.end());

    std::string text;
    for (const std::string& list : lists) {
        const std::string stem = list.substr(0, list.size() - 5);
        DebianPackage package;
        const std::size_t colon = stem.find(':');
        package.name = stem.substr(0, colon);
        if (colon != std::string::npos)
            package.architecture = stem.substr(colon + 1);
        // The stem is the key as it stands: "libc6:amd64" is looked up by qualified name, "bash"
        // by plain name. Without a status paragraph the package keeps what the file name tells and
        // has no version or summary.
        const auto& map = colon != std::string::npos ? byQualifiedName : byName;
        if (const auto found = map.find(stem); found != map.end()) {
            const DpkgStatusEntry& e = entries[found->second];
            package.architecture = e.architecture;
            package.version = e.version;
            package.summary = e.summary;
        }
        if (!ReadFileCapped(m_root + "/info/" + list, kMaxListBytes, text))
            continue;
        // Taken before the push, so it is the index of the package being added. A list that could
        // not be read has been skipped by now and leaves no gap.
        const auto packageIndex = static_cast<std::uint32_t>(m_packages.size());
        m_packages.push_back(std::move(package));
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string_view line(text.data() + start, end - start);
            start = end + 1;
            // Offsets are 32-bit: the index stops growing at 4 GiB of paths.
            if (line.empty() || line.front() != '/' || m_pathText.size() + line.size() > UINT32_MAX)
                continue;
            m_paths.push_back({static_cast<std::uint32_t>(m_pathText.size()),
                               static_cast<std::uint32_t>(line.size()), packageIndex});
            m_pathText.append(line);
        }
    }
    const std::string& all = m_pathText;
    // Sorting by text is what Find's binary search relies on. Stability keeps equal paths in list
    // order, so a folder named by both "a.list" and "b.list" is found as a's.
    std::stable_sort(m_paths.begin(), m_paths.end(),
                     [&all](const PathEntry& a, const PathEntry& b) {
                         return std::string_view(all).substr(a.offset, a.length) <
                                std::string_view(all).substr(b.offset, b.length);
                     });
}

// The first entry whose text equals path, or nullptr. The pointer stays good because m_paths does
// not change once the state is Ready.
const CDebianPackageDb::PathEntry* CDebianPackageDb::Find(std::string_view path) const
{
    const std::string_view all(m_pathText);
    const auto it = std::lower_bound(m_paths.begin(), m_paths.end(), path,
                                     [all](const PathEntry& e, std::string_view p) {
                                         return all.substr(e.offset, e.length) < p;
                                     });
    if (it == m_paths.end() || all.substr(it->offset, it->length) != path)
        return nullptr;
    return &*it;
}

CDebianPackageDb::Result CDebianPackageDb::FindOwner(const std::string& path,
                                                     DebianPackage& package, bool waitForIndex)
{
    {
        std::unique_lock lock(m_mutex);
        if (m_state == State::NotStarted) {
            m_state = State::Building;
            if (!waitForIndex) {
                m_worker = std::thread([this] { Build(); });
                return Result::NotReady;
            }
            // The first caller that waits builds the index on its own thread. The lock is released
            // before that because Build takes the same mutex at its end, and so that other callers
            // can get NotReady meanwhile.
            lock.unlock();
            Build();
        } else if (m_state == State::Building) {
            if (!waitForIndex)
                return Result::NotReady;
            // The predicate covers spurious wake-ups and a build that finished before the wait
            // began.
            m_ready.wait(lock, [this] { return m_state == State::Ready; });
        }
    }
    // The index is complete and no longer changes: it is read without the lock.
    auto findAny = [&](const std::string& name) {
        // The name as given is tried before its alternative. package is written only on a hit, so
        // NotFound and NotReady leave the caller's value alone.
        for (const std::string& alternative : MergedUsrAlternatives(name)) {
            if (const PathEntry* e = Find(alternative)) {
                package = m_packages[e->package];
                return true;
            }
        }
        return false;
    };
    if (findAny(path))
        return Result::Found;
    // A link the lists do not name (an alternative, a link made by a maintainer script): the file
    // it leads to.
    std::error_code ec;
    const std::string resolved = std::filesystem::canonical(path, ec).string();
    // canonical sets ec for a path that does not exist. An unchanged path is not looked up again,
    // as it would miss the same way.
    if (!ec && resolved != path && findAny(resolved))
        return Result::Found;
    return Result::NotFound;
}

CDebianPackageDb& GetDebianPackageDb()
{
    // Constructed on the first call, safely across threads, without reading anything yet. Its
    // destructor runs at exit and joins a worker still building.
    static CDebianPackageDb db("/var/lib/dpkg");
    return db;
}
