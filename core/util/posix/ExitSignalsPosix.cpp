// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The self-pipe that SIGTERM and SIGINT write one byte to, and its draining.
#include "util/ExitSignals.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int g_exitSignalPipe[2] = {-1, -1};

extern "C" void OnExitSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    const ssize_t written = ::write(g_exitSignalPipe[1], &byte, 1);
    static_cast<void>(written);  // a full pipe already holds the request
    errno = saved;
}

}  // namespace

int InstallExitSignalPipe()
{
    if (::pipe2(g_exitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    struct sigaction action {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return g_exitSignalPipe[0];
}

void DrainExitSignalPipe(int fd)
{
    char buf[64];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}
