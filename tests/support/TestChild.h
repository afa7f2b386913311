// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The child processes the tests start and act on, the identities of processes and threads, and
// a private PID namespace to run a scenario in.
#pragma once

#include <sys/types.h>

#include "sysinfo/ProcessEnum.h"
#include "sysinfo/ThreadEnum.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A child process the test started: kes-testchild (or another program), started with
// posix_spawn; the constructor returns once the test child has written "ready". The destructor
// kills it if it still runs and reaps it.
class TestChild {
public:
    TestChild() : TestChild(std::vector<std::string>{}) {}
    explicit TestChild(std::vector<std::string> args, bool waitReady = true);
    // Any program; with waitReady, returns once it has written its first line ("ready").
    static TestChild Program(std::vector<std::string> argv, bool waitReady = false);
    ~TestChild();
    TestChild(TestChild&& other) noexcept;
    TestChild(const TestChild&) = delete;
    TestChild& operator=(const TestChild&) = delete;

    pid_t pid() const { return m_pid; }
    // Reaps the child if it has ended (waiting up to timeoutMs); true when it was reaped.
    bool Reap(int timeoutMs);
    bool Alive() const;

private:
    struct Empty {};
    explicit TestChild(Empty) {}
    void Spawn(const std::vector<std::string>& argv, bool waitReady);
    pid_t m_pid = -1;
    bool m_reaped = false;
};

std::string TestChildPath();
// kes-signalchild: notes the signals it gets in a file, or ignores SIGTERM (see its source).
// Start it with TestChild::Program({SignalChildPath(), ...}, true).
std::string SignalChildPath();

// The identity (id and start time) of a running process, read from /proc; empty when none.
ProcessKey KeyOf(pid_t pid);
// The state letter of a process's stat ('S', 'T', ...); 0 when it cannot be read.
char StateOf(pid_t pid);

// The thread ids of a process, from /proc.
std::vector<pid_t> ThreadIds(pid_t pid);
// The identity of one thread of a process (its start time from the task's stat); tid 0 when
// the process has no such thread.
ThreadKey ThreadKeyOf(pid_t pid, pid_t tid);

// Runs scenario as pid 1 of a private PID namespace (and mount namespace, for its own /proc)
// and returns its exit code: 0 when it held, 77 when no such namespace can be made here.
// Process ids in there are the scenario's to hand out (ns_last_pid), so it can make an id be
// reused on purpose without touching any process outside.
int RunInPrivatePidNamespace(const std::function<int()>& scenario);

// The nice value this test process started with: children inherit it, and a test may run
// under nice, so expectations about a child's priority are relative to it.
int StartingNice();
// The priority class a child started now has: the class of this process's scheduling.
std::uint32_t StartingPriorityClass();
