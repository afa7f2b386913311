// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the external viewers: macro expansion, command-line splitting, menu text, where their
// file lives and when it is read again.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sysinfo/Spawn.h"
#include "tools/Viewers.h"
#include "util/PathUtil.h"

namespace fs = std::filesystem;

TEST(ViewersTest, ReplaceMacro)
{
    const struct {
        const char* text;
        const char* macro;
        const char* value;
        const char* expected;
    } cases[] = {
        {"%PID%", "%PID%", "42", "42"},
        {"-p %pid% -q %Pid%", "%PID%", "42", "-p 42 -q 42"},
        {"%PID%%PID%", "%PID%", "7", "77"},
        {"no macro", "%PID%", "7", "no macro"},
        {"%PID", "%PID%", "7", "%PID"},
        {"a%X%b", "%X%", "%X%%X%", "a%X%%X%b"},  // an inserted value is not searched again
        {"%X%%X%", "%X%", "", ""},
        {"\xC4\xB0%x%\xC4\xB0", "%X%", "v", "\xC4\xB0v\xC4\xB0"},  // non-ASCII around it kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceMacro(c.text, c.macro, c.value), c.expected) << c.text;
}

TEST(ViewersTest, ExpandViewerMacrosInOrder)
{
    const fs::path folder =
        fs::temp_directory_path() / ("kes-macros-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "real file").string();
    std::ofstream(file) << "x";
    const std::string link = (folder / "link").string();
    fs::create_symlink(file, link);
    const std::string missing = (folder / "missing").string();

    ViewerContext context;
    context.processId = 1234;
    context.threadId = 0;
    const std::string own = std::to_string(GetCurrentThreadIdValue());
    EXPECT_EQ(context.ownThreadId, GetCurrentThreadIdValue());

    const struct {
        std::string path;
        std::string text;
        std::string expected;
    } cases[] = {
        {link, "%PATH%", link},
        {link, "%SHORTPATH%", link},
        {link, "%LONGPATH%", file},
        {missing, "[%SHORTPATH%][%LONGPATH%] %PID%", "[][] 1234"},
        {"", "[%PATH%][%SHORTPATH%][%LONGPATH%]", "[][][]"},
        {link, "%PID% %TID% %PITID%", "1234 0 " + own},
        {link, "%pid%,%Pid%", "1234,1234"},
        {link, "", ""},
        // The path is expanded first, so macros inside it are expanded by the later steps,
        // except %PATH% itself.
        {"/tmp/%PID%/%TID%/%PATH%/x", "%PATH%", "/tmp/1234/0/%PATH%/x"},
        {"/tmp/%PITID%", "%PATH%", "/tmp/" + own},
    };
    for (const auto& c : cases) {
        context.path = c.path;
        EXPECT_EQ(ExpandViewerMacros(c.text, context), c.expected) << c.path << " | " << c.text;
    }
    fs::remove_all(folder);
}

TEST(ViewersTest, SplitCommandLineAsAShellUserWritesIt)
{
    using Args = std::vector<std::string>;
    const struct {
        const char* line;
        bool ok;
        Args expected;
    } cases[] = {
        {"", true, {}},
        {"  \t ", true, {}},
        {"-p %PID%", true, {"-p", "%PID%"}},
        {"  a   b\tc\nd ", true, {"a", "b", "c", "d"}},
        {"\"%PATH%\" x", true, {"%PATH%", "x"}},
        {"'a b' \"c d\"", true, {"a b", "c d"}},
        {"\"\" ''", true, {"", ""}},
        {"a\"b c\"'d e'f", true, {"ab cd ef"}},
        {"'it\"s' \"it's\"", true, {"it\"s", "it's"}},
        {"\"a\\\"b\\\\c\\$d\\x\"", true, {"a\"b\\c$d\\x"}},
        {"'a\\b'", true, {"a\\b"}},
        {"a\\ b \\\"c", true, {"a b", "\"c"}},
        {"; $(touch X) `y` | &", true, {";", "$(touch", "X)", "`y`", "|", "&"}},
        {"\"open", false, {}},
        {"'open", false, {}},
        {"ok 'open", false, {}},
        {"end\\", true, {"end\\"}},
    };
    for (const auto& c : cases) {
        Args args{"left over"};
        EXPECT_EQ(SplitCommandLine(c.line, args), c.ok) << c.line;
        EXPECT_EQ(args, c.expected) << c.line;
    }
}

TEST(ViewersTest, MacrosAreExpandedInsideArguments)
{
    ViewerContext context;
    context.processId = 77;
    context.path = "/tmp/a b/it's \"x\"; touch X $(rm -rf ~)\nnext";
    std::vector<std::string> args;
    ASSERT_TRUE(BuildViewerArguments("%PATH% --pid=%PID% '%PATH%' \"[%PATH%]\"", context, args));
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], context.path);
    EXPECT_EQ(args[1], "--pid=77");
    EXPECT_EQ(args[2], context.path);
    EXPECT_EQ(args[3], "[" + context.path + "]");
    EXPECT_FALSE(BuildViewerArguments("\"%PATH%", context, args));
}

TEST(ViewersTest, EffectiveMenuText)
{
    EXPECT_EQ((ViewerEntry{"/usr/bin/gdb", "Debug", ""}).EffectiveMenuText(), "Debug");
    EXPECT_EQ((ViewerEntry{"/usr/bin/gdb", "", ""}).EffectiveMenuText(), "gdb");
    EXPECT_EQ((ViewerEntry{"C:\\Tools\\dbg.exe", "", ""}).EffectiveMenuText(), "dbg.exe");
    EXPECT_EQ((ViewerEntry{"", "", ""}).EffectiveMenuText(), "");
}

// The program, run as root from a folder it can write (as every folder is for root), keeps its
// viewers in the user's configuration folder unless the file is already beside it.
TEST(ViewersTest, FileLivesBesideTheProgramOnlyWhenItIsAlreadyThere)
{
    const fs::path root = fs::temp_directory_path() / ("kes-layout-" + std::to_string(::getpid()));
    const fs::path config = root / "config";
    fs::create_directories(config);
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string inConfig = (config / "Tarvelsoft" / "mdlhandlers.ini").string();

    // This test program's own folder holds no viewers file.
    ASSERT_FALSE(fs::exists(fs::path(GetModuleDirectory()) / "mdlhandlers.ini"));
    EXPECT_EQ(GetViewersFilePath(), inConfig);
    EXPECT_EQ(GetViewersSavePath(), inConfig);
    EXPECT_TRUE(fs::is_directory(config / "Tarvelsoft"));  // made for the save

    // A portable copy: the executable's folder with its viewers file.
    const fs::path bin = root / "portable";
    fs::create_directories(bin);
    const std::string moduleDir = bin.string() + "/";
    EXPECT_EQ(ChooseViewersFilePath(moduleDir, config.string(), false), inConfig);
    EXPECT_EQ(ChooseViewersFilePath(moduleDir, config.string(), true), inConfig);
    std::ofstream(bin / "mdlhandlers.ini") << "[GENERAL]\nCOUNT=0\n";
    EXPECT_EQ(ChooseViewersFilePath(moduleDir, config.string(), false),
              moduleDir + "mdlhandlers.ini");
    EXPECT_EQ(ChooseViewersFilePath(moduleDir, config.string(), true),
              moduleDir + "mdlhandlers.ini");
    // No configuration folder known: beside the program, the only place left.
    fs::remove(bin / "mdlhandlers.ini");
    EXPECT_EQ(ChooseViewersFilePath(moduleDir, "", false), moduleDir + "mdlhandlers.ini");

    // A relative XDG_CONFIG_HOME counts from the current folder, as for the settings file.
    ::setenv("XDG_CONFIG_HOME", "rel/conf", 1);
    EXPECT_EQ(GetViewersFilePath(),
              (fs::current_path() / "rel/conf/Tarvelsoft/mdlhandlers.ini").string());

    if (saved)
        ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(root);
}

namespace {

// Counts the opens of one file, as the kernel reports them (inotify), whoever opens it.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN);
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Valid() const { return m_fd >= 0; }
    // The opens since the last call.
    int Take()
    {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return opens;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opens += (event->mask & IN_OPEN) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

}  // namespace

// The viewers file is read once and again only when it changes; a 10 MB value is cut.
TEST(ViewersTest, FileIsReadAgainOnlyWhenItChangesAndValuesAreBounded)
{
    const fs::path config = fs::temp_directory_path() / ("kes-reads-" + std::to_string(::getpid()));
    fs::create_directories(config / "Tarvelsoft");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string path = GetViewersFilePath();
    ASSERT_EQ(path, (config / "Tarvelsoft" / "mdlhandlers.ini").string());
    const std::string huge = "/opt/" + std::string(10 * 1024 * 1024, 'v');
    std::ofstream(path) << "[GENERAL]\nCOUNT=2\n[ITEM0]\nPATH=" << huge << "\nMENU=\xC3\xA9"
                        << std::string(5000, 'm') << "\n[ITEM1]\nPATH=/usr/bin/gdb\nMENU=Debug\n";
    OpenCounter opens(path);
    ASSERT_TRUE(opens.Valid());

    ViewerList* list = &GetViewerList();
    ASSERT_EQ(list->Size(), 2u);
    EXPECT_EQ(list->entries[0].applicationPath.size(), kMaxViewerValueLength);
    EXPECT_EQ(list->entries[0].applicationPath, huge.substr(0, kMaxViewerValueLength));
    // Cut at a character: the two-byte "é" first, then whole ASCII letters.
    EXPECT_EQ(list->entries[0].menuText, "\xC3\xA9" + std::string(kMaxViewerValueLength - 2, 'm'));
    EXPECT_EQ(list->entries[1].EffectiveMenuText(), "Debug");
    EXPECT_EQ(opens.Take(), 1);
    // Taken after every call: the kernel merges an event with an unread one just like it.
    int later = 0;
    for (int i = 0; i < 50; ++i) {
        list = &GetViewerList();
        later += opens.Take();
    }
    EXPECT_EQ(later, 0);
    EXPECT_EQ(list->Size(), 2u);

    // Edited by hand (in place): read at the next use.
    std::ofstream(path) << "[GENERAL]\nCOUNT=1\n[ITEM0]\nPATH=/usr/bin/top\n";
    opens.Take();
    list = &GetViewerList();
    EXPECT_EQ(opens.Take(), 1);
    ASSERT_EQ(list->Size(), 1u);
    EXPECT_EQ(list->entries[0].applicationPath, "/usr/bin/top");
    fs::remove(path);
    EXPECT_TRUE(GetViewerList().Empty());

    if (saved)
        ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(config);
}
