// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The thread that seizes, holds and releases other processes' threads with ptrace.
#include "sysinfo/linux/ThreadHolder.h"

#include <sys/ptrace.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace {

constexpr int kStopWaitMs = 1000;  // how long a suspend waits for the thread to stop
constexpr auto kPollPeriod = std::chrono::milliseconds(20);

}  // namespace

CThreadHolder::CThreadHolder() : m_thread([this] { Run(); }) {}

CThreadHolder::~CThreadHolder()
{
    Call([this] {
        for (auto& [tid, held] : m_held) {
            if (!held.stopped)
                Poll(tid, kStopWaitMs);
            ::ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
        }
        m_held.clear();
    });
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CThreadHolder::Call(const std::function<void()>& work)
{
    Request r{work};
    std::unique_lock lock(m_mutex);
    m_requests.push_back(&r);
    m_wake.notify_all();
    m_done.wait(lock, [&] { return r.done; });
}

void CThreadHolder::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_requests.empty() && !m_quit) {
            if (m_held.empty())
                m_wake.wait(lock);
            else
                m_wake.wait_for(lock, kPollPeriod);
        }
        while (!m_requests.empty()) {
            Request* r = m_requests.front();
            m_requests.pop_front();
            lock.unlock();
            r->work();
            lock.lock();
            r->done = true;
            m_done.notify_all();
        }
        if (m_quit)
            return;
        lock.unlock();
        PollAll();
        lock.lock();
    }
}

void CThreadHolder::PollAll()
{
    for (auto it = m_held.begin(); it != m_held.end();) {
        const pid_t tid = it->first;
        ++it;
        Poll(tid, 0);
    }
}

void CThreadHolder::Poll(pid_t tid, int blockMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(blockMs);
    for (;;) {
        auto found = m_held.find(tid);
        if (found == m_held.end())
            return;
        int status = 0;
        const pid_t r = ::waitpid(tid, &status, __WALL | WNOHANG);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            // Not our tracee any more (it ended and was reaped elsewhere).
            m_held.erase(found);
            return;
        }
        if (r == 0) {
            if (blockMs <= 0 || found->second.stopped ||
                std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            m_held.erase(found);
            return;
        }
        if (!WIFSTOPPED(status))
            continue;
        const int sig = WSTOPSIG(status);
        const int event = status >> 16;
        if (event == PTRACE_EVENT_STOP) {
            // Our interrupt's stop (SIGTRAP) or a group stop of the whole process: either way
            // the thread stays stopped until we let it go.
            found->second.stopped = true;
            continue;
        }
        // A signal arrived: deliver it, then stop the thread again.
        found->second.stopped = false;
        ::ptrace(PTRACE_CONT, tid, nullptr, reinterpret_cast<void*>(static_cast<long>(sig)));
        ::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr);
    }
}

bool CThreadHolder::Suspend(pid_t tid, std::uint64_t startTime,
                            const std::function<bool()>& isTheThread)
{
    bool ok = false;
    int error = 0;
    Call([&] {
        Poll(tid, 0);
        auto it = m_held.find(tid);
        if (it != m_held.end()) {
            if (it->second.startTime != startTime) {
                error = ESRCH;
                return;
            }
            ++it->second.count;
            ok = true;
            return;
        }
        if (!isTheThread()) {
            error = ESRCH;
            return;
        }
        if (::ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) {
            error = errno;
            return;
        }
        // The thread may have ended and its id passed on between the check and the seize; now
        // that the id is pinned to our tracee, look again before stopping anything. A seize
        // alone does not stop the thread.
        if (!isTheThread()) {
            ::ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
            error = ESRCH;
            return;
        }
        if (::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
            error = errno;
            ::ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
            return;
        }
        m_held[tid] = Held{1, false, startTime};
        Poll(tid, kStopWaitMs);
        ok = m_held.count(tid) != 0;
        if (!ok)
            error = ESRCH;
    });
    if (!ok)
        errno = error;
    m_wake.notify_all();
    return ok;
}

bool CThreadHolder::Resume(pid_t tid, std::uint64_t startTime)
{
    bool ok = false;
    Call([&] {
        Poll(tid, 0);
        auto it = m_held.find(tid);
        if (it == m_held.end() || it->second.startTime != startTime)
            return;
        ok = true;
        if (--it->second.count > 0)
            return;
        // Detaching needs the tracee stopped.
        if (!it->second.stopped)
            Poll(tid, kStopWaitMs);
        ::ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
        m_held.erase(tid);
    });
    return ok;
}

std::uint32_t CThreadHolder::SuspendCount(pid_t tid, std::uint64_t startTime)
{
    std::uint32_t count = 0;
    Call([&] {
        Poll(tid, 0);
        const auto it = m_held.find(tid);
        count = it == m_held.end() || it->second.startTime != startTime ? 0 : it->second.count;
    });
    return count;
}

CThreadHolder& GetThreadHolder()
{
    static CThreadHolder holder;
    return holder;
}
