// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Starting a detached program through posix_spawn in a double fork, and our thread id.
#include "sysinfo/Spawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "util/posix/UniqueFd.h"

extern char** environ;

namespace {

// A spawn's attributes and file actions, prepared before the fork so that the intermediate
// child only calls posix_spawn, write and _exit.
class SpawnSetup {
public:
    SpawnSetup()
    {
        m_ok = posix_spawnattr_init(&m_attr) == 0;
        m_actionsOk = posix_spawn_file_actions_init(&m_actions) == 0;
    }
    ~SpawnSetup()
    {
        if (m_ok)
            posix_spawnattr_destroy(&m_attr);
        if (m_actionsOk)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // 0 or an errno value.
    int Prepare(const std::string& workingDirectory)
    {
        if (!m_ok || !m_actionsOk)
            return ENOMEM;
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        int error = posix_spawnattr_setsigmask(&m_attr, &none);
        if (error == 0)
            error = posix_spawnattr_setsigdefault(&m_attr, &all);
        if (error == 0)
            error = posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                          POSIX_SPAWN_SETSIGDEF);
        if (error == 0 && !workingDirectory.empty())
            error = posix_spawn_file_actions_addchdir_np(&m_actions, workingDirectory.c_str());
        return error;
    }

    posix_spawnattr_t* Attr() { return &m_attr; }
    posix_spawn_file_actions_t* Actions() { return &m_actions; }

private:
    posix_spawnattr_t m_attr;
    posix_spawn_file_actions_t m_actions;
    bool m_ok = false;
    bool m_actionsOk = false;
};

bool HasNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

// The program path as the new process must see it: a relative path is made absolute against our
// working directory, since the new process changes its directory before the program is loaded.
std::string ResolveProgram(const SpawnRequest& request)
{
    const std::string& program = request.program;
    const bool bare = program.find('/') == std::string::npos;
    if (program.empty() || program[0] == '/' || (bare && request.searchPath) ||
        request.workingDirectory.empty())
        return program;
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return program;
    std::string absolute = buffer;
    if (absolute.empty() || absolute.back() != '/')
        absolute += '/';
    return absolute + program;
}

}  // namespace

int SpawnDetached(const SpawnRequest& request)
{
    if (request.program.empty())
        return ENOENT;
    if (HasNul(request.program) || HasNul(request.workingDirectory))
        return EINVAL;
    for (const std::string& argument : request.arguments) {
        if (HasNul(argument))
            return EINVAL;
    }
    const std::string program = ResolveProgram(request);
    std::vector<char*> argv;
    argv.reserve(request.arguments.size() + 2);
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (const int error = setup.Prepare(request.workingDirectory); error != 0)
        return error;
    const bool searchPath = request.searchPath && program.find('/') == std::string::npos;

    // The program is started by an intermediate child that exits at once, so the program is
    // adopted by init (or the session's subreaper) and never becomes our zombie. The
    // intermediate child reports posix_spawn's result through the pipe.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return errno;
    UniqueFd readEnd(pipeFds[0]);
    UniqueFd writeEnd(pipeFds[1]);
    const pid_t intermediate = ::fork();
    if (intermediate < 0)
        return errno;
    if (intermediate == 0) {
        readEnd.reset();
        pid_t pid = 0;
        int error = searchPath ? posix_spawnp(&pid, program.c_str(), setup.Actions(), setup.Attr(),
                                              argv.data(), environ)
                               : posix_spawn(&pid, program.c_str(), setup.Actions(), setup.Attr(),
                                             argv.data(), environ);
        const char* bytes = reinterpret_cast<const char*>(&error);
        std::size_t left = sizeof error;
        while (left > 0) {
            const ssize_t n = ::write(writeEnd.get(), bytes, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    writeEnd.reset();
    int error = 0;
    char* bytes = reinterpret_cast<char*>(&error);
    std::size_t got = 0;
    while (got < sizeof error) {
        const ssize_t n = ::read(readEnd.get(), bytes + got, sizeof error - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    readEnd.reset();
    int status = 0;
    while (::waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != sizeof error)
        return ECHILD;
    return error;
}

std::uint32_t GetCurrentThreadIdValue()
{
    return static_cast<std::uint32_t>(::gettid());
}
