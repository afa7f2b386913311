// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Holds threads of other processes stopped with ptrace, through one dedicated thread of ours.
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
// A held thread is known by its id and start time. Its id cannot pass to another thread while
// it is held (a tracee that ends stays a zombie until the holder collects it), but the caller's
// id may have passed on before it asked: Suspend checks, before seizing and again once it is
// seized, that the id still is the caller's thread, and Resume and SuspendCount answer only for
// the thread of that start time.
//
// Limits: held threads run again when the program ends (the kernel detaches the tracees of an
// exiting tracer); a thread that is already traced (a debugger) cannot be held.
class CThreadHolder {
public:
    CThreadHolder();
    ~CThreadHolder();
    CThreadHolder(const CThreadHolder&) = delete;
    CThreadHolder& operator=(const CThreadHolder&) = delete;

    // isTheThread tells whether the id tid now names the caller's thread (it reads the start
    // time); it runs on the holder's thread while the caller waits. False (errno set) when the
    // thread cannot be seized or stopped, ESRCH when tid names another thread.
    bool Suspend(pid_t tid, std::uint64_t startTime, const std::function<bool()>& isTheThread);
    // False when we do not hold the thread of that start time.
    bool Resume(pid_t tid, std::uint64_t startTime);
    // Our suspend count of the thread; 0 when we do not hold the thread of that start time.
    std::uint32_t SuspendCount(pid_t tid, std::uint64_t startTime);

private:
    struct Held {
        std::uint32_t count = 0;
        bool stopped = false;  // in the stop our interrupt asked for
        std::uint64_t startTime = 0;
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
