// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Ending processes and setting or reading their priority class, each act checked by the key.
#pragma once

#include <cstdint>

#include "sysinfo/ProcessEnum.h"

// Acts on other processes. Every operation first makes sure the process is still the one of
// the key (same id, same start time); a process that is gone or was replaced counts as one that
// cannot be opened. None of them shows anything; a false result leaves the reason in errno
// (ESRCH: gone or replaced, EPERM: not allowed, ETIMEDOUT: the wait ran out, EALREADY: the
// process has ended and waits for its parent to collect it (a zombie), ENOTSUP: a kernel
// thread, which no signal ends, EDESTADDRREQ: no window took the close request).
// Waits are whole seconds; every wait is waitSeconds x 1000 ms.

// Kills the process; true when it was killed and, with a wait, has ended within it.
bool TerminateAndWait(const ProcessKey& process, std::int32_t waitSeconds);
// Sends a close request to each of the process's windows (top window, its dialogs, next top
// window, ...); without a wait, true when at least one window took the request; with a wait,
// true when the process ended within it (a process may end by itself without any request).
bool RequestClose(const ProcessKey& process, std::int32_t waitSeconds);
// True when the process ends within the wait or cannot be opened (gone already).
bool WaitForProcessEnd(const ProcessKey& process, std::int32_t waitSeconds);
// Sends one of the offered signals (sysinfo/ProcessSignals.h) to the process; true when the
// system took it. EINVAL: not an offered signal; ENOTSUP and EALREADY as above, since a kernel
// thread ignores signals and a zombie has ended.
bool SendProcessSignal(const ProcessKey& process, int signal);
// Stops every thread of the process (SIGSTOP), and lets it run again (SIGCONT); as
// SendProcessSignal.
bool SuspendProcess(const ProcessKey& process);
bool ResumeProcess(const ProcessKey& process);
// Asks the process to exit (SIGTERM; a stopped process is continued so that it can). With
// killAfterSeconds > 0 a process that has not ended within them is killed. With a wait, true
// when the process ended within it (counted after the kill when there is one); without,
// true when the signals were sent.
bool AskProcessToExit(const ProcessKey& process, std::int32_t killAfterSeconds,
                      std::int32_t waitSeconds);
// Gives every thread of the process the class; true when the main thread took it.
bool SetProcessPriority(const ProcessKey& process, std::uint32_t priorityClass);
// Reads the priority class of a process; 0 when it cannot be read.
std::uint32_t ReadPriorityClass(ProcessId pid);
