// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The "/proc floor" of scripts/bench-snapshot: the least procfs work a snapshot for the default
// columns of `kestrum-cli processes` can do, with no formatting and no output.
//
//   procfloor [PROCROOT]
//
// For every numeric entry of the procfs root (default /proc) it does what the default columns
// (name, path, parent, threads, priority class, base priority, references, window state)
// cannot do without, each file with one read into a fixed buffer:
// - stat: the parent, the thread count, the scheduling policy and nice value, the start time
//   (the identity every act is keyed to), the kernel's short name and the flags that mark a
//   kernel thread;
// - the exe link (readlink), except for kernel threads (flag PF_KTHREAD in stat), which have
//   none: the name and the path;
// - cmdline, only when the exe link cannot be read (another user's process without
//   privileges, or one that is exiting): the name then comes from the first argument.
// The user (the owner of the directory), the command line and the memory figures are not
// default columns and are left out, as are the system folders looked at for a path the exe
// link does not give (once per distinct name, not per process). Files are opened relative to
// a descriptor of the procfs root, the cheapest way to reach them.
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define PF_KTHREAD 0x00200000u

// One read of a whole small file; the number of bytes, -1 when it cannot be opened or read.
static ssize_t ReadOnce(int dirFd, const char* path, char* buf, size_t size)
{
    const int fd = openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    const ssize_t n = read(fd, buf, size);
    close(fd);
    return n;
}

// The flags field (the 9th) of a stat line, counted after the ')' that ends the short name.
static unsigned long StatFlags(const char* buf, ssize_t n)
{
    const char* end = buf + n;
    const char* p = memrchr(buf, ')', (size_t)n);
    if (p == NULL)
        return 0;
    // After ") ": state ppid pgrp session tty_nr tpgid flags.
    int field = 2;
    for (++p; p < end && field < 9; ++p)
        if (*p == ' ')
            ++field;
    return p < end ? strtoul(p, NULL, 10) : 0;
}

static int IsPidName(const char* s)
{
    if (*s == '\0')
        return 0;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return 0;
    return 1;
}

int main(int argc, char** argv)
{
    const char* root = argc > 1 ? argv[1] : "/proc";
    const int procFd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0) {
        perror(root);
        return 1;
    }
    DIR* dir = fdopendir(dup(procFd));
    if (dir == NULL) {
        perror(root);
        return 1;
    }
    static char buf[4096];
    static char link[4096];
    char path[64];
    unsigned long seen = 0;
    const struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        if (!IsPidName(e->d_name) || strlen(e->d_name) > 20)
            continue;
        snprintf(path, sizeof path, "%s/stat", e->d_name);
        const ssize_t n = ReadOnce(procFd, path, buf, sizeof buf);
        if (n <= 0)
            continue;
        ++seen;
        if (StatFlags(buf, n) & PF_KTHREAD)
            continue;
        snprintf(path, sizeof path, "%s/exe", e->d_name);
        if (readlinkat(procFd, path, link, sizeof link) >= 0)
            continue;
        snprintf(path, sizeof path, "%s/cmdline", e->d_name);
        ReadOnce(procFd, path, buf, sizeof buf);
    }
    closedir(dir);
    close(procFd);
    // Nothing is written: the count only keeps the loop from being judged dead.
    return seen == 0 ? 1 : 0;
}
