// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The child program the tests start and act on. It starts its threads, writes "ready" and a
// line end to stdout, then sleeps until it is ended.
//
//   kes-testchild [--threads N] [--exit-after MS] [--open-file PATH] [--listen-tcp PORTFILE]
//     --threads N             N threads in all, the main thread included (default 1)
//     --exit-after MS         exit by itself after MS milliseconds
//     --open-file PATH        keep PATH open for appending (created if missing), after writing
//                             "hello" to it, so its position is 5
//     --listen-tcp PORTFILE   keep a TCP socket listening on 127.0.0.1 at a port the system
//                             picks, and write that port's number to PORTFILE

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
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

// A socket listening on 127.0.0.1 at a port the system picks; that port, or -1.
int ListenOnLoopback()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(s, 1) != 0 || ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return -1;
    return ntohs(addr.sin_port);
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
        else if (std::strcmp(argv[i], "--open-file") == 0) {
            const int fd = ::open(argv[i + 1], O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, "hello", 5) != 5)
                return 4;
        } else if (std::strcmp(argv[i], "--listen-tcp") == 0) {
            const int port = ListenOnLoopback();
            FILE* f = std::fopen(argv[i + 1], "w");
            if (port < 0 || f == nullptr || std::fprintf(f, "%d\n", port) < 0 ||
                std::fclose(f) != 0)
                return 5;
        }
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
