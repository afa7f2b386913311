// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The child program the tests start and act on. It starts its threads, writes "ready" and a
// line end to stdout, then sleeps until it is ended.
//
//   kes-testchild [--threads N] [--exit-after MS] [--signal-log FILE] [--ignore-term 1]
//     --threads N        N threads in all, the main thread included (default 1)
//     --exit-after MS    exit by itself after MS milliseconds
//     --signal-log FILE  on HUP, INT, QUIT, USR1 or USR2 append "signal N" and a line end to
//                        FILE (and go on running); the file is created before "ready"
//     --ignore-term 1    ignore SIGTERM: only a kill ends it

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

void* Sleeper(void*)
{
    for (;;)
        ::pause();
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    int threads = 1;
    long exitAfterMs = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--exit-after") == 0)
            exitAfterMs = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--signal-log") == 0) {
            g_signalLog = ::open(argv[i + 1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (g_signalLog < 0)
                return 4;
            struct sigaction sa {};
            sa.sa_handler = LogSignal;
            sa.sa_flags = SA_RESTART;
            for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2})
                ::sigaction(sig, &sa, nullptr);
        } else if (std::strcmp(argv[i], "--ignore-term") == 0)
            ::signal(SIGTERM, SIG_IGN);
    }
    for (int i = 1; i < threads; ++i) {
        pthread_t t;
        if (pthread_create(&t, nullptr, Sleeper, nullptr) != 0)
            return 3;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    if (exitAfterMs >= 0) {
        ::usleep(static_cast<useconds_t>(exitAfterMs) * 1000);
        return 0;
    }
    for (;;)
        ::pause();
}
