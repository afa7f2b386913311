// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The X11 test clients as processes whose stdout a test reads; the helpers' folder, DISPLAY set.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// A process the X11 tests started, with its stdout kept open to read what it reports (the test
// clients write "ready", "close NAME", ...). The destructor kills it if it still runs and
// reaps it.
class X11Process {
public:
    // argv[0] is a path; env entries are set (or replaced) in the child's environment.
    X11Process(const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& env = {});
    ~X11Process();
    X11Process(const X11Process&) = delete;
    X11Process& operator=(const X11Process&) = delete;

    pid_t pid() const { return m_pid; }
    // The next line of the child's stdout, without its line end; empty at end or time-out.
    std::optional<std::string> ReadLine(int timeoutMs);
    // Reads lines until one equals line; false at end or time-out.
    bool WaitFor(const std::string& line, int timeoutMs);
    void Signal(int sig);
    bool Reap(int timeoutMs);
    bool Alive() const;
    int ExitStatus() const { return m_status; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_reaped = false;
    int m_status = -1;
    std::string m_buffer;
};

// The test helper programs' folder and the command-line tool.
std::string HelperPath(const std::string& name);
bool HaveDisplay();
