// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The console's close and break events routed to a pipe that an event loop watches.
#include "util/ExitSignals.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

int g_exitSignalPipe[2] = {-1, -1};

// Runs on a thread the system starts for the event: it writes one byte and lets the program's
// loop end the program, as the signal handler does on POSIX.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        const char byte = 1;
        (void)::_write(g_exitSignalPipe[1], &byte, 1);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

int InstallExitSignalPipe()
{
    if (::_pipe(g_exitSignalPipe, 256, _O_BINARY | _O_NOINHERIT) != 0)
        return -1;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    return g_exitSignalPipe[0];
}

void DrainExitSignalPipe(int fd)
{
    // Windows pipes do not read without blocking: read what is there and no more.
    const HANDLE pipe = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    char buf[64];
    DWORD available = 0;
    while (pipe != INVALID_HANDLE_VALUE &&
           ::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        const unsigned count = available < sizeof buf ? available : sizeof buf;
        if (::_read(fd, buf, count) <= 0)
            break;
    }
}
