// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A child for the module and thread tests. It loads a library, starts its threads, then writes
// one line and sleeps until it is ended:
//   ready ENTRY BASE
// ENTRY: its own program entry point (getauxval(AT_ENTRY)); BASE: the library's load address
// (the start of its mapping at file offset 0), both in hex.
//
//   kes-modulechild LIBRARY [--threads N] [--spin]
//     --threads N  N threads in all, the main thread included (default 1)
//     --spin       the extra threads spin on the CPU instead of sleeping

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile unsigned long g_sink = 0;

void* Sleeper(void*)
{
    for (;;)
        ::pause();
    return nullptr;
}

void* Spinner(void*)
{
    for (;;)
        g_sink = g_sink + 1;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    int threads = 1;
    bool spin = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--spin") == 0)
            spin = true;
    }
    void* lib = ::dlopen(argv[1], RTLD_NOW);
    if (lib == nullptr)
        return 3;
    link_map* map = nullptr;
    if (::dlinfo(lib, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return 4;
    for (int i = 1; i < threads; ++i) {
        pthread_t t;
        if (pthread_create(&t, nullptr, spin ? Spinner : Sleeper, nullptr) != 0)
            return 5;
    }
    std::printf("ready %lx %lx\n", ::getauxval(AT_ENTRY), static_cast<unsigned long>(map->l_addr));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
