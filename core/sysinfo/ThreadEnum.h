// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The thread walk of one process: thread keys, its entry and the walker's interface.
#pragma once

#include <cstdint>
#include <string>

#include "sysinfo/ProcessEnum.h"

using ThreadId = std::uint32_t;
// The end of a thread walk; a thread whose id is 0 ends it too.
inline constexpr ThreadId kNoThread = 0;

// The identity of a thread: its process, its id and its start time (clock ticks since boot).
// Thread ids are handed out again once a thread has ended, so every act on a thread names all
// three and is refused when the thread with that id is not the one of the key.
struct ThreadKey {
    ProcessId pid = kNoProcess;
    ThreadId tid = kNoThread;
    std::uint64_t startTime = 0;
    friend bool operator==(const ThreadKey&, const ThreadKey&) = default;
};

// The thread a walk is positioned on.
struct ThreadEntry {
    ProcessId ownerProcessId = kNoProcess;
    ThreadId threadId = kNoThread;
    std::int32_t basePriority = 0;
    std::int32_t deltaPriority = 0;
    std::uint64_t startTime = 0;
};

// The threads of one process and the few operations on one thread.
//
// Protocol: First(pid); while the result is not kNoThread read the getters, then Next(). The
// thread operations take the key of a thread (GetThreadKey of a walk) and need no walk; a key
// whose thread has ended answers false. Used by the GUI thread only.
class CThreadEnum {
public:
    virtual ~CThreadEnum();

    virtual bool IsOpenThreadAvailable() = 0;
    // "%d (%s)" of the base priority and ThreadPriorityName of that same number (an unknown
    // level gives an empty name: "8 ()").
    virtual std::string GetBasePriorityText();
    virtual std::int32_t GetDeltaPriority() = 0;
    virtual std::int32_t GetBasePriority() = 0;
    virtual ThreadId Next() = 0;
    virtual ThreadId First(ProcessId pid) = 0;
    // The key of the thread the walk is positioned on.
    virtual ThreadKey GetThreadKey() = 0;
    virtual bool CanOpenThread(const ThreadKey& thread);
    // Suspended by this program (SuspendOrResumeThread).
    virtual bool IsThreadSuspended(const ThreadKey& thread);
    // Stopped by a signal from elsewhere (SIGSTOP, SIGTSTP): such a stop holds the whole
    // process and only a SIGCONT to the process ends it; this program cannot resume the thread.
    virtual bool IsThreadStoppedByOther(const ThreadKey& thread);
    virtual bool SuspendOrResumeThread(const ThreadKey& thread, bool suspend);
    // The number of top-level windows of the thread; -1 when it has none or no count can be
    // taken.
    virtual std::int32_t CountThreadWindows(ThreadId tid);
};

// The one thread enumerator of the program, created on first use.
CThreadEnum& GetThreadEnum();
