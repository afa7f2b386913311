// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The module snapshot on procfs: the files mapped executable in /proc/PID/maps.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sysinfo/ModuleEnum.h"

// One module of one process as /proc/PID/maps shows it.
struct LinuxModule {
    std::uint64_t device = 0;  // makedev(major, minor) of the maps line
    std::uint64_t inode = 0;
    std::string path;           // the file's own, decoded from maps (DecodeMapsPath)
    bool deleted = false;       // maps says " (deleted)": replaced or removed since mapped
    std::uint64_t base = 0;     // start of the mapping at file offset 0 (else of the first one)
    std::uint64_t baseEnd = 0;  // its end, for the map_files name
    bool readableHead = false;  // the mapping at base starts at file offset 0 and may be read
    std::uint32_t mappings = 0;
    friend bool operator==(const LinuxModule&, const LinuxModule&) = default;
};

// The module snapshot on procfs.
//
// A module is a file mapped with execute permission in /proc/PID/maps: the program image, the
// libraries, the dynamic loader, an executable memfd. Anonymous memory, pseudo maps ("[vdso]")
// and files mapped without execute permission are no modules. A module is identified by the
// (device, inode) of its mappings, the same in every process; all mappings of that file belong
// to it. One entry per module, in address order of their first mappings, except that the
// program image (the file the exe link names) comes first.
//
// Fields:
// - module id: a number of this run per (device, inode), from 1, the same in every walk;
// - name: the file name of the path; path: the file's own as maps names it, decoded (a newline
//   is written there as "\012"); a library replaced or removed on disk since it was loaded keeps
//   its name and path, and IsFileReplaced() says so (maps appends " (deleted)");
// - base address: the start of the mapping at file offset 0;
// - size: the span of the image's PT_LOAD segments rounded out to pages (the mappings alone
//   undercount: .bss beyond the file is anonymous memory);
// - entry point: e_entry, plus the load bias for a position-independent image; 0 for a library
//   whose e_entry is 0. HasEntryPoint() is true;
// - global usage count: the number of processes that mapped the module in the last
//   all-processes walk, 0 before one was taken; local usage count: the number of its mappings
//   in this process.
// The ELF headers are read when size or entry point is first asked for, through
// /proc/PID/map_files/ (the very file mapped, also when deleted) or else /proc/PID/root/<path>;
// the modules of one process are read ahead, from that process's memory (the header page mapped
// at each base, in one read) where the kernel allows it, else from their files;
// a file that cannot be read gives 0 for both and never fails the walk. What was read is kept
// per (device, inode) for the run.
//
// First(ALL_PROCESSES) reads every process's maps in the procfs root's directory order and
// returns each module once, owned by the first process that maps it. A process whose maps
// cannot be read (another user's, or one that ended) has no modules.
class CLinuxModuleEnum final : public CModuleEnum {
public:
    explicit CLinuxModuleEnum(std::string procRoot = "/proc");

    std::string GetPath() override;
    std::string GetName() override;
    std::uint64_t GetBaseAddress() override;
    std::uint64_t GetSize() override;
    std::uint32_t GetLocalRefCount() override;
    std::uint32_t GetGlobalRefCount() override;
    ProcessId GetOwnerProcessId() override;
    std::uint32_t Next() override;
    std::uint32_t First(ProcessId pid) override;
    bool HasEntryPoint() override { return true; }
    // The same answer as the walk would give, from one pass over the executable mappings of
    // the maps text, stopping at the first match (the module search asks every process).
    bool MatchesModule(const std::string& pattern, ProcessId pid) override;
    // Reading maps is the kernel's work, one process at a time; several threads, each with an
    // enumerator of its own, search several processes at once.
    std::vector<bool> MatchesModuleInEach(const std::string& pattern,
                                          const std::vector<ProcessId>& pids) override;
    std::uint64_t GetEntryPoint() override;
    bool IsFileReplaced() override;
    // For a replaced file, its map_files entry (the very file mapped); else the path. The kernel
    // lets only CAP_SYS_ADMIN (or CAP_CHECKPOINT_RESTORE) follow map_files links, so without it
    // a replaced file measures 0.
    std::string GetMappedFilePath() override;
    // Known once the module's headers were read from its path (the same file as the maps
    // entry's device and inode) or, for a replaced file, from its map_files entry.
    std::optional<std::uint64_t> GetMappedFileSize() override;

    // The modules of one process in walk order; false when its maps cannot be read.
    bool ReadProcessModules(ProcessId pid, std::vector<LinuxModule>& out);
    // The files whose ELF facts (size, entry) are kept: of those the last snapshot maps, the
    // ones asked for, or all of them for a long list (read ahead by several threads).
    std::size_t CachedImageCount() const { return m_facts.size(); }
    // How many modules' facts came from the memory of their process so far.
    std::size_t ImagesReadFromMemory() const { return m_imagesFromMemory; }

private:
    using FileKey = std::pair<std::uint64_t, std::uint64_t>;
    struct Item {
        ProcessId owner = kNoProcess;
        LinuxModule module;
    };
    struct ImageFacts {
        std::uint64_t size = 0;
        std::uint64_t entry = 0;  // e_entry as the file gives it
        std::uint64_t loadStart = 0;
        std::uint16_t type = 0;
        std::optional<std::uint64_t> fileSize;  // of the file at GetMappedFilePath()
    };

    std::uint32_t Current();
    std::uint32_t IdOf(const LinuxModule& m);
    const ImageFacts& FactsOf(const Item& item);
    // Reads one module's facts from its file; touches no member (pool threads call it).
    ImageFacts ReadFacts(const Item& item) const;
    void KeepFactsOfItems();
    // pidfd: of the one process walked, opened before its maps were read, else -1.
    void PrefetchFacts(int pidfd);
    // The facts of the modules todo names, from the headers as the process of pidfd has them
    // mapped (one read of its memory for all of them) and the size of the file at each path;
    // the modules read so are taken off todo.
    void ReadFactsFromMemory(int pidfd, std::vector<std::size_t>& todo);
    std::string MapFilesPath(const Item& item) const;

    std::string m_procRoot;
    std::uint64_t m_pageSize;
    std::vector<Item> m_items;
    std::size_t m_cursor = 0;
    std::map<FileKey, std::uint32_t> m_ids;
    std::map<FileKey, std::uint32_t> m_globalCounts;
    std::map<FileKey, ImageFacts> m_facts;
    std::string m_buffer;
    std::size_t m_imagesFromMemory = 0;
};
