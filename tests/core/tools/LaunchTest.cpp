// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Starting real programs: viewers with hostile process paths, Create Process both ways.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "TestChild.h"
#include "sysinfo/Spawn.h"
#include "tools/ProcessLauncher.h"
#include "tools/Viewers.h"

namespace fs = std::filesystem;

namespace {

std::string ArgvDumpPath()
{
    return std::string(KES_TEST_HELPER_DIR) + "/kes-argv-dump";
}

// A temporary folder that is also the working directory while the test runs, so a command that
// a shell wrongly ran ("touch X") would leave its file here.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pid keeps test processes that run at the same time apart, and the counter does so
        // for tests within one process.
        m_folder = fs::temp_directory_path() /
                   ("kes-launch-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++));
        fs::create_directories(m_folder);
        m_oldCwd = fs::current_path();
        fs::current_path(m_folder);
        // The launch functions start the helper themselves, so the place for its dump travels in
        // the environment that it inherits.
        m_dump = (m_folder / "argv.dump").string();
        ::setenv("KES_ARGV_DUMP", m_dump.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("KES_ARGV_DUMP");
        // The old folder must be current again before the next line removes the temporary one.
        fs::current_path(m_oldCwd);
        fs::remove_all(m_folder);
    }

    // The dump of kes-argv-dump: working directory, then the arguments; nullopt-like empty
    // vector when it did not come within five seconds.
    std::vector<std::string> WaitForDump()
    {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(m_dump, std::ios::binary);
            if (in) {
                const std::string text((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
                std::vector<std::string> parts;
                std::size_t start = 0;
                // Every part ends with a NUL, so an empty argument still counts as a part, and
                // bytes after the last NUL are ignored. A dump of "/tmp/d", "-x" and "5", each
                // with its NUL, gives three parts.
                for (std::size_t pos; (pos = text.find('\0', start)) != std::string::npos;
                     start = pos + 1)
                    parts.push_back(text.substr(start, pos - start));
                // Removed so that the next call waits for a new dump instead of reading this one
                // again.
                fs::remove(m_dump);
                return parts;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    // True when this process has no child at all, so no zombie of a launch stays with it.
    static bool NoChildren()
    {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while a child still runs and a pid for one that has
        // ended; only -1 with ECHILD means there is none. A test must not ask while it holds a
        // running TestChild.
        return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
    }

    static std::string ExeOf(pid_t pid)
    {
        // The link can name another program until the new one has been executed, hence the
        // repeated look. A file called kes-testchild is not accepted, so the caller has to start a
        // copy under another name. Empty after about five seconds.
        for (int i = 0; i < 500; ++i) {
            std::error_code error;
            const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
            if (!error && exe.filename() != "kes-testchild")
                return exe.string();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    static inline int s_next = 0;
    fs::path m_folder;
    fs::path m_oldCwd;
    std::string m_dump;
};

}  // namespace

TEST_F(LaunchTest, HostileProcessPathReachesTheViewerAsOneArgument)
{
    // Each name but the last would make a shell run touch: through a separator, a substitution, a
    // pipe or a line break. The last one would lose its outer spaces if the path were split or
    // trimmed.
    const char* const names[] = {
        "child; touch X",   "child $(touch X)",          "child `touch X`",
        "child && touch X", "it's \"quoted\" | touch X", "child\ntouch X",
        "  spaced  ",
    };
    const fs::path dir = m_folder / "dir with space; touch X";
    fs::create_directories(dir);
    // %PATH% stands without quotes on purpose: a path with spaces must still arrive as one
    // argument, so its value may not be split like the template.
    ViewerEntry viewer{ArgvDumpPath(), "Dump", "%PATH% %PID%"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path program = dir / name;
        // The program is copied under the hostile name because the path under test is the one the
        // system reports for a running process.
        fs::copy_file(TestChildPath(), program);
        TestChild child = TestChild::Program({program.string()});
        const std::string exe = ExeOf(child.pid());
        ASSERT_EQ(exe, program.string());

        ViewerContext context;
        context.path = exe;
        context.processId = static_cast<std::uint32_t>(child.pid());
        const ViewerLaunch launch = RunViewer(viewer, context);
        ASSERT_TRUE(launch.started) << launch.error;
        const std::vector<std::string> dump = WaitForDump();
        // The working directory, the path and the pid; a split path would give more parts.
        ASSERT_EQ(dump.size(), 3u);
        EXPECT_EQ(dump[1], exe);
        EXPECT_EQ(dump[2], std::to_string(child.pid()));
        // Both folders are checked, as a shell could have run in either of them.
        EXPECT_FALSE(fs::exists(m_folder / "X"));
        EXPECT_FALSE(fs::exists(dir / "X"));
    }
}

TEST_F(LaunchTest, ViewerLaunchLeavesNoZombieAndReportsFailure)
{
    ViewerContext context;
    context.path = "/bin/true";
    context.processId = 5;
    ASSERT_TRUE(RunViewer({ArgvDumpPath(), "", ""}, context).started);
    // The wait also makes sure that the viewer has really run before the check for leftover
    // children.
    ASSERT_EQ(WaitForDump().size(), 1u);  // an empty template: no arguments
    EXPECT_TRUE(NoChildren());

    // A viewer named without a folder is looked up in PATH.
    const fs::path bin = m_folder / "bin";
    fs::create_directories(bin);
    fs::copy_file(ArgvDumpPath(), bin / "kes-dump-in-path");
    // Copied into a string, since the pointer from getenv may not survive the setenv that follows.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    // PATH is put back before the result is checked; a failing ASSERT leaves the test at once and
    // would skip the restoring.
    const ViewerLaunch inPath = RunViewer({"kes-dump-in-path", "", "-x %PID%"}, context);
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(inPath.started);
    EXPECT_EQ(WaitForDump(), (std::vector<std::string>{m_folder.string(), "-x", "5"}));

    const ViewerEntry missing{(m_folder / "no such viewer").string(), "", "-p %PID% %PATH%"};
    const ViewerLaunch failed = RunViewer(missing, context);
    EXPECT_FALSE(failed.started);
    EXPECT_EQ(failed.error, ENOENT);
    // The text shows the command with its placeholders filled in: "-p %PID% %PATH%" becomes "-p 5
    // /bin/true".
    EXPECT_EQ(ViewerFailureText(missing, failed),
              "No such file or directory\n\n" + missing.applicationPath + "\n-p 5 /bin/true");

    // The opening quote is never closed. Such a template is refused with EINVAL instead of being
    // run with a guessed end.
    const ViewerLaunch unbalanced = RunViewer({ArgvDumpPath(), "", "\"%PATH%"}, context);
    EXPECT_FALSE(unbalanced.started);
    EXPECT_EQ(unbalanced.error, EINVAL);
    EXPECT_TRUE(NoChildren());
}

TEST_F(LaunchTest, CreateProcessDirectlyRunsExactlyThatFile)
{
    // The program's folder becomes its working directory; it gets no arguments.
    const fs::path sub = m_folder / "sub dir";
    fs::create_directories(sub);
    fs::copy_file(ArgvDumpPath(), sub / "dump");
    const std::string absolute = (sub / "dump").string();
    LaunchResult result = LaunchProcess(absolute, LaunchWay::Direct);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(WaitForDump(), std::vector<std::string>{sub.string()});

    // A relative path is the file relative to our working directory, also after the new process
    // changed to the file's folder.
    result = LaunchProcess("sub dir/dump", LaunchWay::Direct);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(WaitForDump(), std::vector<std::string>{sub.string()});
    EXPECT_TRUE(NoChildren());
}

TEST_F(LaunchTest, CreateProcessFailuresCarryTheSystemReason)
{
    const std::string text = (m_folder / "notes.txt").string();
    // The stream is a temporary that closes at the end of the statement, so the content is on file
    // before the launch.
    std::ofstream(text) << "not a program\n";
    fs::permissions(text, fs::perms::owner_read | fs::perms::owner_write);
    const std::string script = (m_folder / "noshebang").string();
    // Executable but without a #! line, so the system refuses it with ENOEXEC. A shell, or execvp
    // with its fallback to one, would run it as a script and create X.
    std::ofstream(script) << "touch X\n";
    fs::permissions(script, fs::perms::owner_all);

    // The third row shows that the whole text is taken as one file name, including the " --arg".
    const struct {
        std::string text;
        int error;
        const char* reason;
    } cases[] = {
        {text, EACCES, "Permission denied"},
        {script, ENOEXEC, "Exec format error"},
        {ArgvDumpPath() + " --arg", ENOENT, "No such file or directory"},  // no arguments
        {"kes-argv-dump", ENOENT, "No such file or directory"},            // no PATH search
        {"", ENOENT, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const LaunchResult result = LaunchProcess(c.text, LaunchWay::Direct);
        EXPECT_FALSE(result.started);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(CreateProcessFailureText(c.text, result),
                  "Cannot create process " + c.text + ".\n\nError:\n" + c.reason);
    }
    EXPECT_FALSE(fs::exists(m_folder / "X"));
    EXPECT_TRUE(NoChildren());
}

TEST_F(LaunchTest, CreateProcessOpensWithTheDefaultApplication)
{
    // A desktop of our own: one application, the default for plain text. GIO reads these
    // folders at its first use, which is in this test (each test runs in a process of its own).
    const fs::path data = m_folder / "data";
    const fs::path config = m_folder / "config";
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    std::ofstream(data / "applications" / "kes-test-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Kestrum test opener\nExec=" << ArgvDumpPath()
        << " %f\nMimeType=text/plain;\n";
    // Makes the opener the default for text/plain. Both config variables point to this folder,
    // which keeps the defaults of the machine's own desktop out.
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\ntext/plain=kes-test-opener.desktop\n";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", "/usr/share", 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");

    // The name holds a space and a shell command, yet %f must hand it over as one argument: the
    // dump has two parts, the working directory and this path.
    const std::string note = (m_folder / "a note; touch X.txt").string();
    std::ofstream(note) << "hello\n";
    const LaunchResult opened = LaunchProcess(note, LaunchWay::DefaultHandler);
    ASSERT_TRUE(opened.started) << opened.reason;
    const std::vector<std::string> dump = WaitForDump();
    ASSERT_EQ(dump.size(), 2u);
    EXPECT_EQ(dump[1], note);

    const std::string missing = (m_folder / "missing.txt").string();
    const LaunchResult failed = LaunchProcess(missing, LaunchWay::DefaultHandler);
    EXPECT_FALSE(failed.started);
    // The wording is not fixed here; the test only asks that there is a reason and that the
    // failure text passes it on.
    EXPECT_FALSE(failed.reason.empty());
    EXPECT_EQ(CreateProcessFailureText(missing, failed),
              "Cannot create process " + missing + ".\n\nError:\n" + failed.reason);
    EXPECT_FALSE(fs::exists(m_folder / "X"));
}
