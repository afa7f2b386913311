// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Starting, ending and reaping the module child; the CPU ticks of one thread from procfs.
#include "ModuleChild.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "sysinfo/linux/ProcfsParse.h"

// Runs a helper process and learns two addresses from the one line it prints. The constructor
// spawns it with stdout on a pipe, blocks until that line ends, and parses it into the fields the
// accessors return. ThreadCpuTicks is independent of that object and reads procfs for whatever pid
// and tid it gets.
extern char** environ;

std::string TestLibraryPath()
{
    return std::string(KES_TEST_HELPER_DIR) + "/libtestkesmodule.so";
}

ModuleChild::ModuleChild(int threads, bool spin, std::string library)
{
    std::vector<std::string> args = {std::string(KES_TEST_HELPER_DIR) + "/kes-modulechild",
                                     std::move(library), "--threads", std::to_string(threads)};
    if (spin)
        args.push_back("--spin");
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate must come before the closes, which drop the original descriptors and leave
    // stdout as the child's write end.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // These pointers refer into args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("posix_spawn kes-modulechild");
    }
    std::string line;
    char c = 0;
    // Ends at the newline, or at end of file if the child exits early, since the parent's write
    // end is already closed.
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(fds[0]);
    unsigned long entry = 0;
    unsigned long base = 0;
    // Both numbers are hexadecimal: "ready 1040 7000" gives entry 0x1040 and base 0x7000.
    if (std::sscanf(line.c_str(), "ready %lx %lx", &entry, &base) != 2)
        throw std::runtime_error("kes-modulechild did not start: " + line);
    m_entry = entry;
    m_libBase = base;
}

ModuleChild::~ModuleChild()
{
    // Guards against kill(-1), which would signal every process the caller may signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::uint64_t ThreadCpuTicks(pid_t pid, pid_t tid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat");
    std::stringstream ss;
    ss << in.rdbuf();
    ProcStat st;
    // A result of 0 can therefore also mean the stat text did not parse.
    if (!ParseProcStat(ss.str(), st))
        return 0;
    return st.utime + st.stime;
}
