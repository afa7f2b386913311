// Kestrum - process viewer and task manager.
#pragma once

#include <cstdint>
#include <string>

#include "sysinfo/ProcessEnum.h"

using ThreadId = std::uint32_t;
// The end of a thread walk; a thread whose id is 0 ends it too.
inline constexpr ThreadId kNoThread = 0;

// The thread a walk is positioned on.
struct ThreadEntry {
    ProcessId ownerProcessId = kNoProcess;
    ThreadId threadId = kNoThread;
    std::int32_t basePriority = 0;
    std::int32_t deltaPriority = 0;
};

// The threads of one process and the few operations on one thread.
//
// Protocol: First(pid); while the result is not kNoThread read the getters, then Next(). The
// thread operations take a thread id and need no walk. Used by the GUI thread only.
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
    virtual bool CanOpenThread(ThreadId tid);
    virtual bool IsThreadSuspended(ThreadId tid);
    virtual bool SuspendOrResumeThread(ThreadId tid, bool suspend);
    // The number of top-level windows of the thread; -1 when it has none or no count can be
    // taken.
    virtual std::int32_t CountThreadWindows(ThreadId tid);
};

// The one thread enumerator of the program, created on first use.
CThreadEnum& GetThreadEnum();
