// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The child program the tests start and act on. It starts its threads, writes "ready" and a
// line end to stdout, then sleeps until it is ended.
//
//   kes-testchild [--threads N] [--exit-after MS]
//     --threads N      N threads in all, the main thread included (default 1)
//     --exit-after MS  exit by itself after MS milliseconds

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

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
