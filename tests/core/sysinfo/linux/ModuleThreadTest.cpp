// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the maps parser, the ELF image span, the module walk on fixtures and live children, and
// the thread walk and Suspend on a child.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "ElfTestImage.h"
#include "ModuleChild.h"
#include "TestChild.h"
#include "bars/DetailColumns.h"
#include "sysinfo/FileBytes.h"
#include "sysinfo/linux/ElfImage.h"
#include "sysinfo/linux/LinuxModuleEnum.h"
#include "sysinfo/linux/LinuxPriority.h"
#include "sysinfo/linux/LinuxThreadEnum.h"
#include "sysinfo/linux/ProcfsParse.h"
#include "sysinfo/linux/ProcMaps.h"
#include "sysinfo/linux/ThreadHolder.h"
#include "sysinfo/WindowServices.h"

namespace fs = std::filesystem;

namespace {

// Takes the place of /proc in the fixture tests, with one numbered folder for each process.
const std::string kMapsRoot = std::string(KES_TEST_DATA_DIR) + "/maps";

// A copy of what the getters said about one module, so that tests can compare modules after the
// cursor has moved on.
struct Walked {
    std::uint32_t id;
    ProcessId owner;
    std::string name;
    std::string path;
    std::uint64_t base;
    std::uint32_t local;
    std::uint32_t global;
    std::uint64_t size;
    bool replaced;
};

std::vector<Walked> Walk(CModuleEnum& e, ProcessId pid)
{
    std::vector<Walked> out;
    // The getters describe the module under the cursor, so all of them are read before Next. The
    // values are listed in the order of Walked's fields; swapping two of the same type would
    // compile and mix them up.
    for (std::uint32_t id = e.First(pid); id != kNoModule; id = e.Next())
        out.push_back({id, e.GetOwnerProcessId(), e.GetName(), e.GetPath(), e.GetBaseAddress(),
                       e.GetLocalRefCount(), e.GetGlobalRefCount(), e.GetSize(),
                       e.IsFileReplaced()});
    return out;
}

// Gives the first module with exactly this name, or null. The pointer goes into v, so it is good
// only while that vector lives unchanged.
const Walked* Find(const std::vector<Walked>& v, const std::string& name)
{
    for (const Walked& w : v)
        if (w.name == name)
            return &w;
    return nullptr;
}

}  // namespace

TEST(ProcMapsTest, ParsesLinesAndRefusesOthers)
{
    struct Case {
        const char* line;
        bool ok;
        std::uint64_t start, end, offset, inode;
        const char* perms;
        const char* path;
    };
    // The refused lines each break one rule: an end below the start, an unknown permission letter,
    // a missing inode, and numbers too big for 64 bits. The start 10000000000000000 would wrap to
    // 0 and make 0-2 look like a good range, so the overflow itself has to be noticed.
    const Case cases[] = {
        {"7f10-7f20 r-xp 00028000 fd:01 2002   /usr/lib/libc.so.6", true, 0x7f10, 0x7f20, 0x28000,
         2002, "r-xp", "/usr/lib/libc.so.6"},
        {"00400000-00401000 r--p 00000000 08:10 12    /opt/a b/my prog", true, 0x400000, 0x401000,
         0, 12, "r--p", "/opt/a b/my prog"},
        {"1000-2000 rw-s 00000000 00:01 7 /memfd:x (deleted)", true, 0x1000, 0x2000, 0, 7, "rw-s",
         "/memfd:x (deleted)"},
        {"1000-2000 rw-p 00000000 00:00 0 ", true, 0x1000, 0x2000, 0, 0, "rw-p", ""},
        {"1000-2000 rw-p 00000000 00:00 0", true, 0x1000, 0x2000, 0, 0, "rw-p", ""},
        {"1000-2000 r-xp 00000000 00:00 0   [vdso]", true, 0x1000, 0x2000, 0, 0, "r-xp", "[vdso]"},
        {"2000-1000 r-xp 00000000 00:00 0", false, 0, 0, 0, 0, "", ""},
        {"1000-2000 rwzp 00000000 00:00 0", false, 0, 0, 0, 0, "", ""},
        {"1000-2000 r-xp 00000000 00:00", false, 0, 0, 0, 0, "", ""},
        {"10000000000000000-2 r-xp 0 0:0 0", false, 0, 0, 0, 0, "", ""},
        {"1000-2000 r-xp 0 0:0 99999999999999999999999", false, 0, 0, 0, 0, "", ""},
        {"", false, 0, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MapsLine m;
        // The result is checked for every line, but the fields only for accepted ones, so the test
        // asks nothing about what a refused line leaves in m.
        ASSERT_EQ(ParseMapsLine(c.line, m), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(m.start, c.start);
        EXPECT_EQ(m.end, c.end);
        EXPECT_EQ(m.offset, c.offset);
        EXPECT_EQ(m.inode, c.inode);
        // Each flag is compared with its letter's place in perms: "rw-s" means read, write and
        // shared are true and execute is false.
        EXPECT_EQ(m.read, c.perms[0] == 'r');
        EXPECT_EQ(m.write, c.perms[1] == 'w');
        EXPECT_EQ(m.execute, c.perms[2] == 'x');
        EXPECT_EQ(m.shared, c.perms[3] == 's');
        EXPECT_EQ(m.path, c.path);
    }
}

TEST(ElfImageTest, SpanCoversBssAndEntryAddsTheBias)
{
    // Text at 0, data at 0x3000 with a .bss that reaches far beyond the file.
    const auto lib = MakeElf(3, 0, {{0, 0x2100}, {0x3000, 0x47010}});
    const auto facts = ReadElfImageFacts(lib);
    ASSERT_TRUE(facts);
    // The last segment ends at 0x3000 + 0x47010 = 0x4a010, which rounds up to the page boundary
    // 0x4b000.
    EXPECT_EQ(ElfImageSpan(*facts, 4096), 0x4b000u);
    // An entry of 0 means that the image has none. It must stay 0 and not turn into the load
    // address.
    EXPECT_EQ(ElfImageEntry(*facts, 0x7f0000000000, 4096), 0u);

    const auto pie = MakeElf(3, 0x1040, {{0, 0x2000}});
    // The image is linked at 0 and loaded at 0x555500000000, so that difference is added to
    // 0x1040.
    EXPECT_EQ(ElfImageEntry(*ReadElfImageFacts(pie), 0x555500000000, 4096), 0x555500001040u);
    const auto fixed = MakeElf(2, 0x401040, {{0x400000, 0x2000}});
    // A fixed program is loaded where it was linked, 0x400000, so the difference is 0 and the
    // entry stays as the file gives it. Adding the base without subtracting the linked address
    // would give 0x801040.
    EXPECT_EQ(ElfImageEntry(*ReadElfImageFacts(fixed), 0x400000, 4096), 0x401040u);

    // 100 bytes hold the whole 64-byte header but only 36 of the 56 bytes of the program header,
    // so the header itself still looks good.
    auto cut = pie;
    cut.resize(100);  // program headers run past the end
    EXPECT_FALSE(ReadElfImageFacts(cut));
    auto notElf = pie;
    // Byte 1 is the 'E' of the magic number that opens an ELF file.
    notElf[1] = 'X';
    EXPECT_FALSE(ReadElfImageFacts(notElf));
}

namespace {

// A byte source that counts the reads made of it.
class CountingBytes final : public CByteSource {
public:
    // Keeps a reference and no copy, so the inner source must outlive this object.
    explicit CountingBytes(const CByteSource& inner) : m_inner(inner) {}
    std::uint64_t Size() const override { return m_inner.Size(); }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const override
    {
        // Counted before the inner read, so a failed read counts too. Calls to Size do not.
        ++reads;
        return m_inner.ReadAt(offset, out, size);
    }
    // Mutable because ReadAt is const in the base class and still has to count.
    mutable int reads = 0;

private:
    const CByteSource& m_inner;
};

// The image with its program header table moved to offset (e_phoff 32, 8 bytes).
std::vector<std::uint8_t> WithTableAt(std::vector<std::uint8_t> elf, std::size_t offset)
{
    // Takes everything after the 64-byte ELF header, so the table is expected to start right
    // there. The offset must be at least 64, or the resize below cuts into the header.
    std::vector<std::uint8_t> table(elf.begin() + 64, elf.end());
    // Growing keeps the old bytes, so the first table still stands at byte 64. Just e_phoff says
    // which of the two is in use.
    elf.resize(offset, 0);
    elf.insert(elf.end(), table.begin(), table.end());
    // Stores the offset lowest byte first. For 3 * 4096 = 0x3000, byte 33 becomes 0x30 and the
    // other seven become 0.
    for (int i = 0; i < 8; ++i)
        elf[32 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
    return elf;
}

}  // namespace

// The module list reads each image's header and program headers in one read where the table
// follows the header, and in two where it lies beyond the first page, with the same facts.
TEST(ElfImageTest, HeadersTakeOneReadWhereTheTableFollows)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> loads;
    // Twelve program headers take 672 bytes, which with the 64-byte header makes 736, well within
    // the first page. The moved table starts at byte 12288 and cannot be part of that page.
    for (std::uint64_t i = 0; i < 12; ++i)
        loads.push_back({i * 0x10000, 0x2000});
    const auto near = MakeElf(3, 0x1040, loads);
    const auto far = WithTableAt(near, 3 * 4096);
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        int reads;
    };
    // Case holds references to near and far, which both outlive the loop, so the images are not
    // copied.
    for (const Case& c : {Case{"table after the header", near, 1}, Case{"table far", far, 2}}) {
        SCOPED_TRACE(c.name);
        const CMemoryBytes memory(c.bytes);
        const CountingBytes counted(memory);
        const auto facts = ReadElfImageFacts(counted);
        ASSERT_TRUE(facts);
        EXPECT_EQ(counted.reads, c.reads);
        // The last segment starts at 11 * 0x10000 and is 0x2000 long, already a whole number of
        // pages. A reader that missed the last header would get a smaller span.
        EXPECT_EQ(ElfImageSpan(*facts, 4096), 11u * 0x10000 + 0x2000);
        EXPECT_EQ(facts->entry, 0x1040u);
    }
    auto cut = far;
    cut.resize(cut.size() - 1);  // the last program header runs past the end
    EXPECT_FALSE(ReadElfImageFacts(cut));

    // A real image: this test program.
    const std::unique_ptr<CByteSource> self = OpenFileBytes("/proc/self/exe");
    ASSERT_TRUE(self);
    const CountingBytes counted(*self);
    const auto facts = ReadElfImageFacts(counted);
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->hasLoad);
    EXPECT_EQ(counted.reads, 1);
}

// What the module list read of files is kept for the modules of the last snapshot only.
TEST(LinuxModuleEnumFixtureTest, ImageFactsFollowTheSnapshot)
{
    CLinuxModuleEnum modules(kMapsRoot);
    // Calls GetSize on each module because that is what makes the list look at the file. Walking
    // alone would not show what is kept.
    auto sizeAll = [&](ProcessId pid) {
        std::size_t n = 0;
        for (std::uint32_t id = modules.First(pid); id != kNoModule; id = modules.Next(), ++n)
            (void)modules.GetSize();
        return n;
    };
    const std::size_t of100 = sizeAll(100);
    ASSERT_GT(of100, 0u);
    // The fixture's files cannot be read, so this also shows that a failed read is remembered like
    // a good one.
    EXPECT_EQ(modules.CachedImageCount(), of100);
    const std::size_t of200 = sizeAll(200);
    ASSERT_GT(of200, 0u);
    // The count is replaced, not added to, although libshared.so.1 belongs to both processes.
    EXPECT_EQ(modules.CachedImageCount(), of200);
    (void)modules.First(400);  // a process with no maps
    // First alone drops what was kept; no call to GetSize is needed.
    EXPECT_EQ(modules.CachedImageCount(), 0u);
}

TEST(LinuxModuleEnumFixtureTest, ListsExecutableFileMappingsProgramFirst)
{
    CLinuxModuleEnum modules(kMapsRoot);
    // Copied out in full, because the ids are compared again after the walk of process 200 has
    // moved the enumerator.
    const auto m100 = Walk(modules, 100);
    std::vector<std::string> names;
    for (const Walked& w : m100)
        names.push_back(w.name);
    // Anonymous memory, pseudo maps, the non-executable memfd and data file are no modules.
    EXPECT_EQ(names, (std::vector<std::string>{"fixture prog", "memfd:jit", "libshared.so.1",
                                               "libold.so.3"}));
    EXPECT_EQ(m100[0].path, "/usr/bin/fixture prog");
    EXPECT_EQ(m100[0].local, 3u);
    EXPECT_EQ(m100[0].base, 0x55d0c0a00000u);
    EXPECT_EQ(m100[2].local, 4u);
    EXPECT_EQ(m100[3].path, "/usr/lib/libold.so.3") << "the file's own path, without the suffix";
    // The memfd counts as replaced as well: it has no name in any folder, and Linux marks its
    // mapping as deleted. Comparing all four flags at once shows the whole row when one is wrong.
    EXPECT_EQ(
        std::vector<bool>({m100[0].replaced, m100[1].replaced, m100[2].replaced, m100[3].replaced}),
        std::vector<bool>({false, true, false, true}));
    for (const Walked& w : m100) {
        EXPECT_EQ(w.owner, 100u);
        EXPECT_EQ(w.global, 0u) << "no all-processes walk was taken yet";
        EXPECT_EQ(w.size, 0u) << "the fixture's files cannot be read";
    }

    const auto m200 = Walk(modules, 200);
    // Guards the index below; a shorter list would be read past its end.
    ASSERT_EQ(m200.size(), 3u);
    EXPECT_EQ(m200[0].name, "other") << "the program image comes first, wherever it is mapped";
    const Walked* only = Find(m200, "libonly200.so");
    ASSERT_TRUE(only);
    EXPECT_EQ(only->base, 0x7f2000401000u) << "the base is the mapping at file offset 0";
    // The same file has the same id in every process and every walk.
    EXPECT_EQ(Find(m200, "libshared.so.1")->id, m100[2].id);
    EXPECT_EQ(Walk(modules, 100)[2].id, m100[2].id);

    EXPECT_EQ(modules.First(300), kNoModule) << "empty maps";
    EXPECT_EQ(modules.First(400), kNoModule) << "no maps file";
    EXPECT_EQ(modules.First(999), kNoModule) << "no such process";
}

TEST(LinuxModuleEnumFixtureTest, AllProcessesWalkListsEachModuleOnce)
{
    // The walk goes in the directory's order; the first process there owns a shared module.
    std::vector<ProcessId> order;
    // Reads the folder the same way to learn its order, which depends on the file system. A fixed
    // expectation of 100 or 200 would fail on some machines.
    if (DIR* d = ::opendir(kMapsRoot.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] >= '0' && e->d_name[0] <= '9')
                order.push_back(static_cast<ProcessId>(std::atoi(e->d_name)));
        ::closedir(d);
    }
    // The iterator is used without a check, so the fixture must hold at least one of these two
    // processes.
    const ProcessId firstOf100And200 =
        *std::find_if(order.begin(), order.end(), [](ProcessId p) { return p == 100 || p == 200; });

    CLinuxModuleEnum modules(kMapsRoot);
    const auto all = Walk(modules, ALL_PROCESSES);
    // Process 100 brings four modules, 200 brings two besides the shared library, and 500 brings
    // three.
    EXPECT_EQ(all.size(), 4u + 2u + 3u);
    const auto shared = std::count_if(all.begin(), all.end(),
                                      [](const Walked& w) { return w.name == "libshared.so.1"; });
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(Find(all, "libshared.so.1")->owner, firstOf100And200);
    // The global count is the number of processes that have the module: 100 and 200 for the shared
    // library, but just 200 for "other".
    EXPECT_EQ(Find(all, "libshared.so.1")->global, 2u);
    EXPECT_EQ(Find(all, "other")->global, 1u);
    // A later single-process walk reports the counts of the last all-processes walk.
    EXPECT_EQ(Find(Walk(modules, 100), "libshared.so.1")->global, 2u);
}

TEST(LinuxModuleEnumFixtureTest, MatchesModuleByNameOrByPath)
{
    CLinuxModuleEnum modules(kMapsRoot);
    struct Case {
        const char* pattern;
        ProcessId pid;
        bool expected;
    };
    const Case cases[] = {
        {"libshared.so.1", 100, true},
        {"LIBSHARED.SO.1", 200, true},
        {"libsh*", 100, true},
        {"libshared.so.?", 100, true},
        {"libshared.so", 100, false},
        {"fixture prog", 100, true},
        {"libold.so.3*", 100, true},
        {"libonly200.so", 100, false},
        {"/usr/lib/*/libshared.so.1", 100, true},
        {"libshared.so.1", 300, false},
        {"", 100, false},
        {"*/libshared.so.1", 200, true},
        {"/libshared.so.1", 100, false},
        {"*", 999, false},
        // A replaced library is found by its own name and path.
        {"libold.so.3", 100, true},
        {"/usr/lib/libold.so.3", 100, true},
        {"LIBOLD.SO.3", 100, true},
        {"libold.so.3 (deleted)", 100, false},
        // Paths come decoded: "\012" in maps is a newline of the file name.
        {"lib?odd.so", 500, true},
        {"/opt/new?line/lib?odd.so", 500, true},
        {"*\\012*", 500, false},
        {"/opt/back\\slash\\01/lib.so", 500, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modules.MatchesModule(c.pattern, c.pid), c.expected) << c.pattern << " " << c.pid;
}

TEST(LinuxModuleEnumFixtureTest, OctalEscapesOfMapsAreDecoded)
{
    CLinuxModuleEnum modules(kMapsRoot);
    const auto m500 = Walk(modules, 500);
    // Three entries also show that a newline in a path did not split one mapping into two.
    ASSERT_EQ(m500.size(), 3u);
    EXPECT_EQ(m500[0].path, "/opt/new\nline/bin/tool");
    EXPECT_EQ(m500[0].name, "tool");
    EXPECT_EQ(m500[1].path, "/opt/new\nline/lib\nodd.so");
    EXPECT_EQ(m500[1].name, "lib\nodd.so");
    EXPECT_TRUE(m500[1].replaced);
    EXPECT_FALSE(m500[0].replaced);
    // An escape has three octal digits. "\01" has only two, so it stays as it is, as does the
    // backslash before "slash".
    EXPECT_EQ(m500[2].path, "/opt/back\\slash\\01/lib.so") << "other backslashes are the name's";
}

TEST(LinuxModuleEnumLiveTest, ChildListsItsLibraryEntryAndSizes)
{
    ModuleChild child(2);
    CLinuxModuleEnum modules;
    const auto list = Walk(modules, static_cast<ProcessId>(child.pid()));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].name, "kes-modulechild");
    // Walk left the cursor at the end, so First puts it back on the program before the entry point
    // and size are asked for.
    ASSERT_EQ(modules.First(static_cast<ProcessId>(child.pid())), list[0].id);
    EXPECT_TRUE(modules.HasEntryPoint());
    // The child reports its own entry address, which makes this check independent of the ELF
    // reading under test.
    EXPECT_EQ(modules.GetEntryPoint(), child.entry());
    EXPECT_GT(modules.GetSize(), 0u);

    const Walked* lib = Find(list, "libtestkesmodule.so");
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->base, child.libraryBase());
    EXPECT_GT(lib->size, 0u);
    // The size is the span in memory, rounded up to pages, and not the length of the file.
    EXPECT_EQ(lib->size % 4096, 0u);
    EXPECT_GE(lib->local, 2u);
    EXPECT_TRUE(modules.MatchesModule("libtest*.so", static_cast<ProcessId>(child.pid())));
    EXPECT_TRUE(modules.MatchesModule(TestLibraryPath(), static_cast<ProcessId>(child.pid())));
}

TEST(LinuxModuleEnumLiveTest, HeadersReadFromMemoryGiveWhatTheFilesGive)
{
    ModuleChild child(2);
    const auto pid = static_cast<ProcessId>(child.pid());
    // Another spelling of the procfs root reads every header from its file.
    CLinuxModuleEnum fromMemory;
    CLinuxModuleEnum fromFiles("/proc/.");
    struct Facts {
        std::string path;
        std::uint64_t size;
        std::uint64_t entry;
        std::optional<std::uint64_t> fileSize;
        bool operator==(const Facts&) const = default;
    };
    auto facts = [pid](CLinuxModuleEnum& e) {
        std::vector<Facts> out;
        for (std::uint32_t id = e.First(pid); id != kNoModule; id = e.Next())
            out.push_back({e.GetPath(), e.GetSize(), e.GetEntryPoint(), e.GetMappedFileSize()});
        return out;
    };
    const std::vector<Facts> read = facts(fromMemory);
    const std::vector<Facts> expected = facts(fromFiles);
    ASSERT_GE(read.size(), 3u);
    EXPECT_EQ(fromFiles.ImagesReadFromMemory(), 0u);
    // The test's own child: the kernel lets its parent read its memory.
    EXPECT_GE(fromMemory.ImagesReadFromMemory(), read.size() - 1);
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i], expected[i]) << read[i].path;
        EXPECT_TRUE(read[i].fileSize.has_value()) << read[i].path;
        EXPECT_GT(read[i].size, 0u) << read[i].path;
    }
    EXPECT_EQ(read[0].entry, child.entry());
}

// A copy of the test library in a folder of its own, loaded by a child.
class LibraryCopy {
public:
    // The process id separates test programs and the counter separates copies within one program.
    // That matters because copy_file, used here without an overwrite option, throws when the
    // target exists.
    explicit LibraryCopy(const std::string& fileName)
        : m_dir(fs::temp_directory_path() /
                ("kes-modules-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++))),
          m_path((m_dir / fileName).string())
    {
        fs::create_directories(m_dir);
        fs::copy_file(TestLibraryPath(), m_path);
    }
    // Tests declare the copy before the child, so the child is destroyed first and the folder is
    // removed last.
    ~LibraryCopy() { fs::remove_all(m_dir); }
    const std::string& Path() const { return m_path; }
    // Puts a new file in the old one's place, as a package upgrade does.
    void Replace()
    {
        // Written in the same folder, so that the rename stays within one file system and swaps
        // the file in a single step.
        const fs::path fresh = m_dir / "fresh";
        std::ofstream(fresh) << "new version";
        fs::rename(fresh, m_path);
    }

private:
    static inline int s_next = 0;
    // Must stay above m_path: members are initialised in the order of declaration, and m_path is
    // built from m_dir.
    fs::path m_dir;
    std::string m_path;
};

TEST(LinuxModuleEnumLiveTest, ReplacedLibraryKeepsItsNameAndIsFoundByIt)
{
    LibraryCopy lib("libkesreplaced.so.3");
    ModuleChild child(1, false, lib.Path());
    // Comes after the child has been started with the old file. Its mapping stays on that file
    // while the path now leads to the new one.
    lib.Replace();
    const auto pid = static_cast<ProcessId>(child.pid());
    CLinuxModuleEnum modules;
    const auto list = Walk(modules, pid);
    const Walked* old = Find(list, "libkesreplaced.so.3");
    ASSERT_TRUE(old) << "listed under its own name";
    EXPECT_EQ(old->path, lib.Path());
    EXPECT_TRUE(old->replaced);
    // The new file is eleven bytes of text without an ELF header, so a size above 0 cannot come
    // from it.
    EXPECT_GT(old->size, 0u) << "read from the mapped file, not from the new one";
    EXPECT_TRUE(modules.MatchesModule("libkesreplaced.so.3", pid));
    EXPECT_TRUE(modules.MatchesModule(lib.Path(), pid));
}

TEST(LinuxModuleEnumLiveTest, NewlineInALibraryPathIsThePathsOwn)
{
    // The maps file has one mapping on each line, so Linux writes this newline as "\012" and the
    // reader has to turn it back.
    LibraryCopy lib("libkes\nline.so");
    ModuleChild child(1, false, lib.Path());
    const auto pid = static_cast<ProcessId>(child.pid());
    CLinuxModuleEnum modules;
    const auto list = Walk(modules, pid);
    const Walked* found = Find(list, "libkes\nline.so");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, lib.Path());
    EXPECT_FALSE(found->replaced);
    EXPECT_GT(found->size, 0u);
    EXPECT_TRUE(modules.MatchesModule(lib.Path(), pid));
    // The question mark has to match the newline like any other character.
    EXPECT_TRUE(modules.MatchesModule("libkes?line.so", pid));
}

TEST(LinuxModuleEnumLiveTest, AllProcessesWalkListsASharedModuleOnce)
{
    ModuleChild a(1);
    ModuleChild b(1);
    CLinuxModuleEnum modules;
    // Matched by path: tests of other build trees load a library of the same name.
    const auto ownList = Walk(modules, static_cast<ProcessId>(a.pid()));
    const Walked* own = Find(ownList, "libtestkesmodule.so");
    ASSERT_TRUE(own);
    const std::string path = own->path;
    const auto all = Walk(modules, ALL_PROCESSES);
    const auto libs =
        std::count_if(all.begin(), all.end(), [&](const Walked& w) { return w.path == path; });
    EXPECT_EQ(libs, 1);
    const auto lib =
        std::find_if(all.begin(), all.end(), [&](const Walked& w) { return w.path == path; });
    ASSERT_NE(lib, all.end());
    EXPECT_GE(lib->global, 2u);
    // The owner is a process that maps it: one of the two children, or a child of a test that
    // runs beside this one.
    std::ifstream maps("/proc/" + std::to_string(lib->owner) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)),
                             std::istreambuf_iterator<char>());
    EXPECT_TRUE(lib->owner == static_cast<ProcessId>(a.pid()) ||
                lib->owner == static_cast<ProcessId>(b.pid()) ||
                mapped.find(path) != std::string::npos)
        << "owner " << lib->owner;
}

namespace {

std::vector<pid_t> OtherThreads(pid_t pid)
{
    std::vector<pid_t> tids = ThreadIds(pid);
    // The main thread's id equals the process id, so taking that out leaves the threads the child
    // started itself. Sorting gives the callers a fixed order to index.
    tids.erase(std::remove(tids.begin(), tids.end(), pid), tids.end());
    std::sort(tids.begin(), tids.end());
    return tids;
}

}  // namespace

TEST(LinuxThreadEnumTest, WalksTheThreadsOfAChild)
{
    ModuleChild child(4);
    CNullWindowServices windows;
    CThreadHolder holder;
    CLinuxThreadEnum threads("/proc", windows, holder);
    // Every thread has the nice this test started with: base 8, "8 ()", at nice 0.
    const std::int32_t base =
        ThreadBasePriority(StartingPriorityClass(), {SCHED_OTHER, 0, StartingNice()});
    // Built with the same functions as the expected base, so the test also holds when it was
    // started with another nice value.
    const std::string baseText = std::to_string(base) + " (" + ThreadPriorityName(base) + ")";
    std::vector<pid_t> seen;
    for (ThreadId t = threads.First(static_cast<ProcessId>(child.pid())); t != kNoThread;
         t = threads.Next()) {
        seen.push_back(static_cast<pid_t>(t));
        EXPECT_EQ(threads.GetBasePriority(), base);
        EXPECT_EQ(threads.GetDeltaPriority(), 0);
        EXPECT_EQ(threads.GetBasePriorityText(), baseText);
        // There is no window system behind the null services, so the count is -1, meaning unknown,
        // and not 0.
        EXPECT_EQ(threads.CountThreadWindows(t), -1);
    }
    // The walk promises no order here, so both lists are sorted before they are compared.
    std::sort(seen.begin(), seen.end());
    std::vector<pid_t> expected = ThreadIds(child.pid());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(threads.First(kNoProcess), kNoThread);
    // An id far above the largest one Linux gives out, so the process cannot exist.
    EXPECT_EQ(threads.First(0x7FFFFFF0), kNoThread);
}

TEST(LinuxThreadEnumTest, SuspendStopsExactlyOneThreadAndCounts)
{
    ModuleChild child(3, true);
    CNullWindowServices windows;
    CThreadHolder holder;
    CLinuxThreadEnum threads("/proc", windows, holder);
    if (!threads.IsOpenThreadAvailable())
        GTEST_SKIP() << "ptrace is not available here";
    const std::vector<pid_t> spinners = OtherThreads(child.pid());
    // Three threads less the main one. One is suspended and the other shows that the rest of the
    // process goes on running.
    ASSERT_EQ(spinners.size(), 2u);
    // The key carries the thread's start time beside its ids, which tells it from a later thread
    // that gets the same id.
    const ThreadKey target = ThreadKeyOf(child.pid(), spinners[0]);
    ASSERT_TRUE(threads.CanOpenThread(target));
    EXPECT_FALSE(threads.IsThreadSuspended(target));
    EXPECT_EQ(ThreadSuspendedText(threads, target, ::getpid()), "No");

    ASSERT_TRUE(threads.SuspendOrResumeThread(target, true));
    EXPECT_TRUE(threads.IsThreadSuspended(target));
    EXPECT_EQ(ThreadSuspendedText(threads, target, ::getpid()), "Yes");
    // Read after the suspend call has returned, so any tick gained from here on would mean that
    // the thread still runs.
    const std::uint64_t held0 = ThreadCpuTicks(child.pid(), spinners[0]);
    const std::uint64_t run0 = ThreadCpuTicks(child.pid(), spinners[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(ThreadCpuTicks(child.pid(), spinners[0]), held0) << "the held thread ran";
    // With the usual 100 ticks a second, 400 ms of spinning gives about 40. Asking for more than
    // 10 leaves room for a busy machine.
    EXPECT_GT(ThreadCpuTicks(child.pid(), spinners[1]), run0 + 10) << "the other thread stopped";

    // Suspended twice, resumed once: still suspended.
    ASSERT_TRUE(threads.SuspendOrResumeThread(target, true));
    ASSERT_TRUE(threads.SuspendOrResumeThread(target, false));
    EXPECT_TRUE(threads.IsThreadSuspended(target));
    // Two suspends less one resume leave a count of 1; the thread runs again when it reaches 0.
    EXPECT_EQ(holder.SuspendCount(spinners[0], target.startTime), 1u);
    ASSERT_TRUE(threads.SuspendOrResumeThread(target, false));
    EXPECT_FALSE(threads.IsThreadSuspended(target));
    EXPECT_FALSE(threads.SuspendOrResumeThread(target, false)) << "not held any more";
    const std::uint64_t again = ThreadCpuTicks(child.pid(), spinners[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(ThreadCpuTicks(child.pid(), spinners[0]), again + 5) << "resume let it run";
}

TEST(LinuxThreadEnumTest, OwnProcessAndMissingThreadsRefuse)
{
    CNullWindowServices windows;
    CThreadHolder holder;
    CLinuxThreadEnum threads("/proc", windows, holder);
    // Gives the process a second thread, so the refusal is tested for more than the main thread.
    // It sleeps long enough to be there while the ids are walked.
    std::thread other([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    for (pid_t tid : ThreadIds(::getpid())) {
        const ThreadKey own = ThreadKeyOf(::getpid(), tid);
        // Linux does not let a process trace its own threads, so each of them has to be refused.
        EXPECT_FALSE(threads.CanOpenThread(own));
        EXPECT_FALSE(threads.SuspendOrResumeThread(own, true));
        EXPECT_EQ(ThreadSuspendedText(threads, own, ::getpid()), "Not Defined");
    }
    other.join();
    // Both ids are too large to exist. The calls must return false and not fail in some other way.
    const ThreadKey missing{0x7FFFFFF0, 0x7FFFFFF0, 1};
    EXPECT_FALSE(threads.CanOpenThread(missing));
    EXPECT_FALSE(threads.SuspendOrResumeThread(missing, true));
    EXPECT_FALSE(threads.IsThreadSuspended(missing));
}

namespace {

// The tracer and state of a thread as its status shows them.
bool IsUntouched(pid_t tid)
{
    std::ifstream in("/proc/" + std::to_string(tid) + "/status");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ProcStatus st;
    // A status that cannot be parsed counts as touched. The letters 't' and 'T' are the stopped
    // states, by a tracer and by a signal.
    return ParseProcStatus(text, st) && st.tracerPid == 0 && st.state != 't' && st.state != 'T';
}

// In a private PID namespace (ids are small and the next one can be chosen), a thread ends and
// its id is handed out again: to a new thread of the same process, or to a new process. A
// suspend or resume with the old thread's key must leave the newcomer running and untraced.
// Returns 0 when it does; 78 when ptrace is not available.
int ThreadReuseScenario(bool newcomerIsProcess)
{
    // Mounts are made private first, so that the new /proc does not spread to the rest of the
    // system. It has to be mounted again because the old one shows the ids of the outer namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        return 20;
    int quitA[2], startB[2], report[2];
    if (::pipe(quitA) != 0 || ::pipe(startB) != 0 || ::pipe(report) != 0)
        return 21;
    const pid_t target = ::fork();
    if (target == 0) {
        auto send = [&](pid_t id) { (void)!::write(report[1], &id, sizeof id); };
        // A reports its id and then waits in read, so that its key can be taken while it is still
        // alive.
        std::thread a([&] {
            send(static_cast<pid_t>(::syscall(SYS_gettid)));
            char c;
            (void)!::read(quitA[0], &c, 1);
        });
        a.join();
        // 0 is never a thread id, so the parent can tell this message from the ids sent through
        // the same pipe.
        send(0);  // A has ended: its id is free
        char c;
        (void)!::read(startB[0], &c, 1);
        // B starts only after a byte arrives in startB. When the newcomer is a process that byte
        // is never sent, and the target waits in read until it is killed.
        std::thread b([&] {
            send(static_cast<pid_t>(::syscall(SYS_gettid)));
            for (;;)
                ::pause();
        });
        for (;;)
            ::pause();
    }
    // After the fork, so that the child is not forked from a process with threads (a lock
    // held by another thread would stay held in the child), and before the ids are chosen,
    // since the holder's thread takes an id of its own.
    CNullWindowServices windows;
    CThreadHolder holder;
    CLinuxThreadEnum threads("/proc", windows, holder);
    if (!threads.IsOpenThreadAvailable()) {
        ::kill(target, SIGKILL);
        ::waitpid(target, nullptr, 0);
        // The target is killed and reaped first, as on the normal way out, so that no process is
        // left behind.
        return 78;
    }
    // An answer of the target within 5 s; -1 when none comes.
    auto receive = [&] {
        // The time limit keeps a target that died or hangs from blocking the test for ever. The -1
        // then fails one of the comparisons below.
        pollfd p{report[0], POLLIN, 0};
        pid_t id = -1;
        if (::poll(&p, 1, 5000) != 1 || ::read(report[0], &id, sizeof id) != sizeof id)
            return -1;
        return id;
    };
    const pid_t tidA = receive();
    const ThreadKey keyA = ThreadKeyOf(target, tidA);
    // Holds the first failure. Later checks run only while it is 0, but the function still goes on
    // to the clean-up at the end.
    int result = keyA.tid == static_cast<ThreadId>(tidA) ? 0 : 22;
    (void)!::write(quitA[1], "q", 1);
    if (result == 0 && receive() != 0)
        result = 23;
    // Start times are in clock ticks: let at least one pass so the two threads differ.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Linux gives out the id after the last one used, so with A at 7 the value written is 6 and
    // the next thread or process gets 7. Nothing else in the namespace may start one in between.
    // If the file cannot be written, the test ends with 24.
    if (FILE* f = std::fopen("/proc/sys/kernel/ns_last_pid", "w")) {
        std::fprintf(f, "%d", tidA - 1);
        std::fclose(f);
    }
    pid_t newcomer = -1;
    // A new thread belongs to the target, so this stays as it is unless a process is forked below.
    pid_t newcomerProcess = target;
    if (newcomerIsProcess) {
        // This process now has the holder's thread, so the child does nothing but call pause,
        // which needs no lock.
        newcomer = newcomerProcess = ::fork();
        if (newcomer == 0) {
            for (;;)
                ::pause();
        }
    } else {
        (void)!::write(startB[1], "s", 1);
        newcomer = receive();
    }
    if (result == 0 && newcomer != tidA)
        result = 24;  // the id was not taken again
    if (result == 0) {
        // Cleared so that an ESRCH left by an earlier call cannot pass for the answer of this one.
        errno = 0;
        // The suspend must fail, and with ESRCH, the error for a thread that does not exist. Any
        // other error would mean it was refused for a different reason.
        if (threads.SuspendOrResumeThread(keyA, true) || errno != ESRCH)
            result = 25;
        else if (threads.CanOpenThread(keyA) || threads.IsThreadSuspended(keyA) ||
                 threads.IsThreadStoppedByOther(keyA))
            result = 26;
    }
    // Gives a wrongly sent stop time to show in the status before it is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (result == 0 && !IsUntouched(newcomer))
        result = 27;  // the newcomer was stopped or traced
    // The newcomer held under its own key: a resume with the old key does not let it go.
    const ThreadKey keyB = ThreadKeyOf(newcomerProcess, newcomer);
    // Also shows that suspending this thread works at all, so the refusals above came from the old
    // key and not from missing rights.
    if (result == 0 && !threads.SuspendOrResumeThread(keyB, true))
        result = 28;
    if (result == 0 &&
        (threads.SuspendOrResumeThread(keyA, false) || !threads.IsThreadSuspended(keyB)))
        result = 29;
    // The right key still lets the thread go, so the failed resume with the old key did not
    // disturb the count.
    if (result == 0 &&
        (!threads.SuspendOrResumeThread(keyB, false) || threads.IsThreadSuspended(keyB)))
        result = 30;
    ::kill(target, SIGKILL);
    ::waitpid(target, nullptr, 0);
    // A new thread dies with the target, but a new process is a child of its own and has to be
    // ended and reaped here.
    if (newcomerIsProcess) {
        ::kill(newcomer, SIGKILL);
        ::waitpid(newcomer, nullptr, 0);
    }
    return result;
}

}  // namespace

TEST(LinuxThreadEnumTest, ThreadIdReuseIsNeverHit)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a private PID namespace needs root";
    // Runs both kinds of reuse, each in a new namespace, so the ids of the first run cannot affect
    // the second.
    for (bool newcomerIsProcess : {false, true}) {
        const int result =
            RunInPrivatePidNamespace([=] { return ThreadReuseScenario(newcomerIsProcess); });
        // The scenario never returns 77 itself, so this value comes from the helper that sets up
        // the namespace.
        if (result == 77)
            GTEST_SKIP() << "no private PID namespace here";
        if (result == 78)
            GTEST_SKIP() << "ptrace is not available here";
        // A number from 20 to 30 names the step that failed, which is the only detail that comes
        // back from the namespace.
        EXPECT_EQ(result, 0) << (newcomerIsProcess ? "a new process" : "a new thread");
    }
}
