// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Process control through pidfds, each pinned to the process of its key.
#pragma once

#include <cstdint>
#include <string>

#include "sysinfo/ProcessEnum.h"

class CWindowServices;
struct ProcStat;

// Process control through pidfds. Each operation opens a pidfd for the key's id, reads the start
// time of that id from procfs and goes on only when it is the key's: the pidfd then pins that
// very process, so a signal or a wait through it can never reach a process that later took the
// same id. A false result leaves the reason in errno.
class CLinuxProcessControl {
public:
    CLinuxProcessControl(std::string procRoot, CWindowServices& windows);

    bool EndProcess(const ProcessKey& process, bool polite, std::int32_t waitSeconds);
    bool TerminateAndWait(const ProcessKey& process, std::int32_t waitSeconds);
    bool RequestClose(const ProcessKey& process, std::int32_t waitSeconds);
    bool WaitForProcessEnd(const ProcessKey& process, std::int32_t waitSeconds);
    bool SetProcessPriority(const ProcessKey& process, std::uint32_t priorityClass);
    bool SendProcessSignal(const ProcessKey& process, int signal);
    bool AskProcessToExit(const ProcessKey& process, std::int32_t killAfterSeconds,
                          std::int32_t waitSeconds);
    std::uint32_t ReadPriorityClass(ProcessId pid);

    // A pidfd of the key's process, or -1 with errno ESRCH when it is gone or was replaced.
    // With stat, the process's stat as read for the check.
    int OpenProcess(const ProcessKey& process, ProcStat* stat = nullptr);

private:
    // The pidfd of a process that a signal can still reach and end, or -1 with errno ESRCH
    // (gone or replaced), EALREADY (a zombie) or ENOTSUP (a kernel thread): the kernel takes any
    // signal for the last two and does nothing with it, so reporting that as done would be false.
    int OpenSignallable(const ProcessKey& process, ProcStat& stat);

    std::string m_procRoot;
    CWindowServices& m_windows;
};

// Waits up to timeoutMs for the process of a pidfd to end; true when it has ended.
bool WaitPidfd(int pidfd, std::int64_t timeoutMs);
