// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The module child the tests start (a library loaded, N threads), and a thread's CPU ticks.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

std::string TestLibraryPath();

// kes-modulechild, started with a library (the test library unless given) and N threads; the
// constructor returns when it has written its ready line. The destructor kills and reaps it.
class ModuleChild {
public:
    explicit ModuleChild(int threads, bool spin = false, std::string library = TestLibraryPath());
    ~ModuleChild();
    ModuleChild(const ModuleChild&) = delete;
    ModuleChild& operator=(const ModuleChild&) = delete;

    pid_t pid() const { return m_pid; }
    std::uint64_t entry() const { return m_entry; }  // its getauxval(AT_ENTRY)
    std::uint64_t libraryBase() const { return m_libBase; }

private:
    pid_t m_pid = -1;
    std::uint64_t m_entry = 0;
    std::uint64_t m_libBase = 0;
};

// utime + stime of one thread, clock ticks.
std::uint64_t ThreadCpuTicks(pid_t pid, pid_t tid);
