// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// dpkg's database: status paragraphs, merged-/usr names and the package that owns a file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// One paragraph of dpkg's status file, the fields the version reader uses.
struct DpkgStatusEntry {
    std::string package;
    std::string architecture;
    std::string version;
    std::string summary;  // the first line of Description
    std::string status;   // "install ok installed", ...
};

// The paragraphs of a status file (deb822: "Name: value" fields, continuation lines start with
// a blank, paragraphs end at an empty line); paragraphs without a Package field are dropped.
std::vector<DpkgStatusEntry> ParseDpkgStatus(std::string_view text);

// The names under which a file may be listed on a merged-/usr system, where /bin, /sbin and
// /lib* are links into /usr and the package lists keep the names the packages were built with:
// the path itself, then the path with "/usr" taken off or put on.
std::vector<std::string> MergedUsrAlternatives(const std::string& path);

struct DebianPackage {
    std::string name;  // without the ":arch" of multi-arch packages
    std::string architecture;
    std::string version;
    std::string summary;
};

// Which installed package owns a file, from dpkg's database: info/<package>.list name the files
// of each package, status describes the packages. The database is read once, on the first lookup
// or in the background after Prefetch(); it is not read again when packages change meanwhile.
// Thread-safe.
class CDebianPackageDb {
public:
    enum class Result { Found, NotFound, NotReady };

    // dpkgRoot: dpkg's administrative folder, "/var/lib/dpkg" on a running system.
    explicit CDebianPackageDb(std::string dpkgRoot);
    ~CDebianPackageDb();
    CDebianPackageDb(const CDebianPackageDb&) = delete;
    CDebianPackageDb& operator=(const CDebianPackageDb&) = delete;

    // Starts reading the database on a thread of its own unless that has begun already.
    void Prefetch();
    bool IsReady() const;

    // The package that owns path (tried as given, with its merged-/usr alternatives, then with its
    // links resolved). With waitForIndex false a lookup never waits for the database: before it is
    // read the answer is NotReady (and reading starts in the background).
    Result FindOwner(const std::string& path, DebianPackage& package, bool waitForIndex = true);

private:
    struct PathEntry {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t package;
    };
    enum class State { NotStarted, Building, Ready };

    void Build();
    // Reads the database on the calling thread; called with m_mutex not held.
    void BuildIndex();
    const PathEntry* Find(std::string_view path) const;

    const std::string m_root;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    State m_state = State::NotStarted;
    std::thread m_worker;

    // Built once, then only read. Paths are kept in one buffer, the entries sorted by path.
    std::string m_pathText;
    std::vector<PathEntry> m_paths;
    std::vector<DebianPackage> m_packages;
};

// The database of the running system, created on first use.
CDebianPackageDb& GetDebianPackageDb();
