// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Starting, reading, signalling and reaping the X11 test clients; the helpers' folder, DISPLAY.
#include "X11Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

// Runs a client with an adjusted environment and reads its stdout line by line through a pipe. The
// constructor spawns it and keeps the read end in m_out; ReadLine moves bytes from there into
// m_buffer and hands out one line at a time, and WaitFor is built on it. Timeouts use the steady
// clock, so setting the system time does not shift them. Once Reap has collected the child,
// Signal, Alive and the destructor leave its pid alone.
extern char** environ;

namespace {

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string HelperPath(const std::string& name)
{
    return std::string(KES_TEST_HELPER_DIR) + "/" + name;
}

bool HaveDisplay()
{
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

X11Process::X11Process(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& env)
{
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        // An inherited entry gives way to the one in env, so the key is not passed twice: with
        // DISPLAY=:0 inherited and :5 in env, the child gets just DISPLAY=:5.
        if (env.count(key) == 0)
            envText.push_back(entry);
    }
    for (const auto& [k, v] : env)
        envText.push_back(k + "=" + v);
    // The pointers are taken once envText is complete, because a later push_back could move the
    // strings.
    std::vector<char*> cenv;
    for (std::string& e : envText)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    std::vector<char*> cargv;
    for (const std::string& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps both original descriptors out of the new program, while the dup2 copy on
    // stdout lacks the flag and survives.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const int rc = posix_spawn(&m_pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    m_out = fds[0];
    if (rc != 0) {
        m_pid = -1;
        throw std::runtime_error("posix_spawn " + argv[0]);
    }
}

X11Process::~X11Process()
{
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    if (m_out >= 0)
        ::close(m_out);
}

std::optional<std::string> X11Process::ReadLine(int timeoutMs)
{
    const std::int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        // The buffer is searched before the deadline is checked, so a line already there is
        // returned even with timeout 0. If one read brings two lines, the second stays here for
        // the next call.
        const std::size_t nl = m_buffer.find('\n');
        if (nl != std::string::npos) {
            std::string line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return line;
        }
        const std::int64_t left = deadline - NowMs();
        if (left <= 0)
            return std::nullopt;
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(m_out, buf, sizeof buf);
        if (n <= 0)
            return std::nullopt;
        m_buffer.append(buf, static_cast<std::size_t>(n));
    }
}

bool X11Process::WaitFor(const std::string& line, int timeoutMs)
{
    const std::int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        const std::int64_t left = deadline - NowMs();
        if (left <= 0)
            return false;
        const std::optional<std::string> got = ReadLine(static_cast<int>(left));
        if (!got)
            return false;
        // Lines that do not match are consumed and later calls will not see them, so wait for
        // lines in the order the child writes them.
        if (*got == line)
            return true;
    }
}

void X11Process::Signal(int sig)
{
    if (m_pid > 0 && !m_reaped)
        ::kill(m_pid, sig);
}

bool X11Process::Reap(int timeoutMs)
{
    if (m_pid <= 0 || m_reaped)
        return m_reaped;
    const std::int64_t deadline = NowMs() + timeoutMs;
    do {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            // Kept as waitpid gave it: on Linux exit code 3 is stored as 768 (3 << 8), and
            // WEXITSTATUS gets the 3 back.
            m_status = status;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (NowMs() < deadline);
    return false;
}

bool X11Process::Alive() const
{
    return m_pid > 0 && !m_reaped && ::kill(m_pid, 0) == 0;
}
