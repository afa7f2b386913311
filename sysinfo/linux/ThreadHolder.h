// Kestrum - process viewer and task manager.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// Holds threads of other processes stopped, one by one, with ptrace: PTRACE_SEIZE and
// PTRACE_INTERRUPT stop exactly that thread (SIGSTOP would stop its whole process), detaching
// lets it run again. ptrace binds a tracee to the thread that seized it, so one dedicated thread
// of ours owns every held thread and does all the ptrace calls and waits; callers hand it
// requests and wait for the answer.
//
// Each held thread has a suspend count: Suspend raises it (seizing on the first), Resume lowers
// it (detaching at zero), so two suspends need two resumes. The holder waits on its tracees
// with __WALL (they are not its children); a signal that reaches a held thread is handed on and
// the thread stopped again; a thread that exits is forgotten. Only our own waits touch the
// tracees: every wait names its thread id.
//
// Limits: held threads run again when the program ends (the kernel detaches the tracees of an
// exiting tracer); a thread that is already traced (a debugger) cannot be held.
class CThreadHolder {
public:
    CThreadHolder();
    ~CThreadHolder();
    CThreadHolder(const CThreadHolder&) = delete;
    CThreadHolder& operator=(const CThreadHolder&) = delete;

    // False (errno set) when the thread cannot be seized or stopped.
    bool Suspend(pid_t tid);
    // False when we do not hold the thread.
    bool Resume(pid_t tid);
    // Our suspend count of the thread; 0 when we do not hold it.
    std::uint32_t SuspendCount(pid_t tid);

private:
    struct Held {
        std::uint32_t count = 0;
        bool stopped = false;  // in the stop our interrupt asked for
    };
    struct Request {
        std::function<void()> work;
        bool done = false;
    };

    void Run();
    void Call(const std::function<void()>& work);
    // Handles the thread's pending wait events; blockMs > 0 waits up to that long for one.
    void Poll(pid_t tid, int blockMs);
    void PollAll();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Request*> m_requests;
    bool m_quit = false;
    std::map<pid_t, Held> m_held;  // holder thread only
    std::thread m_thread;
};

// The holder of the program, started on first use.
CThreadHolder& GetThreadHolder();
