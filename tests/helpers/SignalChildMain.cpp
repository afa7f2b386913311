// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The child program the signal tests start: it notes the signals it gets in a file, writes
// "ready" and a line end to stdout, then sleeps until it is ended.
//
//   kes-signalchild [--signal-log FILE] [--ignore-term] [ARG...]
//     --signal-log FILE  on HUP, INT, QUIT, USR1 or USR2 append "signal N" and a line end to
//                        FILE (and go on running); the file is created before "ready"
//     --ignore-term      ignore SIGTERM: only a kill ends it
//     ARG                any other argument is ignored (it shows in the command line)

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

int g_signalLog = -1;

// Async-signal-safe: one write of a line built by hand.
void LogSignal(int signal)
{
    char line[32] = "signal ";
    std::size_t n = 7;
    char digits[8];
    std::size_t d = 0;
    for (int v = signal; v > 0 && d < sizeof digits; v /= 10)
        digits[d++] = static_cast<char>('0' + v % 10);
    while (d > 0)
        line[n++] = digits[--d];
    line[n++] = '\n';
    if (::write(g_signalLog, line, n) < 0)
        return;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--signal-log") == 0 && i + 1 < argc) {
            g_signalLog = ::open(argv[++i], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (g_signalLog < 0)
                return 4;
            struct sigaction sa {};
            sa.sa_handler = LogSignal;
            sa.sa_flags = SA_RESTART;
            for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2})
                ::sigaction(sig, &sa, nullptr);
        } else if (std::strcmp(argv[i], "--ignore-term") == 0) {
            ::signal(SIGTERM, SIG_IGN);
        }
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}
