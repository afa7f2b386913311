// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Start-up timer of scripts/bench-startup: runs a program on the X display and reports when its
// window is mapped, when it goes idle after that, and when it writes a given line on stderr.
//
//   startwatch [--mark TEXT] [--quiet-ms N] [--timeout-ms N] -- PROGRAM [ARG]...
//
// Prints "mapped_ms idle_ms mark_ms" (milliseconds since just before exec; -1 for what was not
// seen), then ends the program. "Mapped": the first map or property change on the root window
// after which the window manager's _NET_CLIENT_LIST holds a window whose _NET_WM_PID is the
// program (the window manager lists a client once it has mapped it). "Idle": the last
// time its CPU time (utime + stime of /proc/PID/stat, clock ticks) grew before it stayed the
// same for the quiet time (default 300 ms), measured from the mapping on.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

static double NowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

static int HasClientOf(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list, xcb_atom_t wmPid,
                       pid_t pid)
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), NULL);
    int found = 0;
    if (r && r->format == 32) {
        const xcb_window_t* w = xcb_get_property_value(r);
        const int n = xcb_get_property_value_length(r) / 4;
        for (int i = 0; i < n && !found; ++i) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w[i], wmPid, XCB_ATOM_CARDINAL, 0, 1), NULL);
            if (p && p->format == 32 && xcb_get_property_value_length(p) == 4 &&
                *(const uint32_t*)xcb_get_property_value(p) == (uint32_t)pid)
                found = 1;
            free(p);
        }
    }
    free(r);
    return found;
}

static long long CpuTicks(pid_t pid)
{
    char path[64], buf[4096];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    const size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    const char* p = strrchr(buf, ')');
    if (!p)
        return -1;
    unsigned long long utime = 0, stime = 0;
    // Fields 14 and 15; p points at the end of field 2.
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    return (long long)(utime + stime);
}

int main(int argc, char** argv)
{
    const char* mark = NULL;
    double quietMs = 300, timeoutMs = 60000;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (!strcmp(argv[i], "--mark") && i + 1 < argc)
            mark = argv[++i];
        else if (!strcmp(argv[i], "--quiet-ms") && i + 1 < argc)
            quietMs = atof(argv[++i]);
        else if (!strcmp(argv[i], "--timeout-ms") && i + 1 < argc)
            timeoutMs = atof(argv[++i]);
    }
    if (i + 1 >= argc) {
        fprintf(stderr, "usage: startwatch [--mark TEXT] [--quiet-ms N] -- PROGRAM [ARG]...\n");
        return 2;
    }
    char** program = argv + i + 1;

    int screen = 0;
    xcb_connection_t* c = xcb_connect(NULL, &screen);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "startwatch: no X display\n");
        return 1;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int s = 0; s < screen; ++s)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    // Frames are mapped as children of the root; the window manager then adds the client to
    // its list, a property of the root.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t list = Atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = Atom(c, "_NET_WM_PID");

    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0)
        return 1;
    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        dup2(err[1], 2);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, 1);
        execvp(program[0], program);
        _exit(127);
    }
    close(err[1]);

    double mapped = -1, idle = -1, marked = -1, lastChange = -1;
    long long ticks = -1;
    char line[4096];
    size_t used = 0;
    int errOpen = 1;
    for (;;) {
        const double now = NowMs();
        if (now - start > timeoutMs)
            break;
        if (mapped >= 0) {
            const long long t = CpuTicks(child);
            if (t < 0)
                break;
            if (t != ticks) {
                ticks = t;
                lastChange = now;
            }
            if (now - lastChange >= quietMs && (!mark || marked >= 0)) {
                idle = lastChange > mapped ? lastChange - start : mapped - start;
                break;
            }
        }
        struct pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {err[0], POLLIN, 0}};
        poll(fds, errOpen ? 2 : 1, mapped >= 0 ? 5 : 50);
        xcb_generic_event_t* e;
        int sawMap = 0;
        while ((e = xcb_poll_for_event(c)) != NULL) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY || type == XCB_PROPERTY_NOTIFY)
                sawMap = 1;
            free(e);
        }
        if (sawMap && mapped < 0 && HasClientOf(c, root, list, wmPid, child)) {
            mapped = NowMs();
            lastChange = mapped;
        }
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            const ssize_t n = read(err[0], line + used, sizeof line - 1 - used);
            if (n <= 0) {
                errOpen = 0;
            } else {
                used += (size_t)n;
                line[used] = 0;
                if (mark && marked < 0 && strstr(line, mark))
                    marked = NowMs() - start;
                // Keep only the unfinished last line.
                char* nl = strrchr(line, '\n');
                if (nl) {
                    used = strlen(nl + 1);
                    memmove(line, nl + 1, used + 1);
                } else if (used >= sizeof line - 1) {
                    used = 0;
                }
            }
        }
    }
    kill(child, SIGTERM);
    int status;
    for (int w = 0; w < 100 && waitpid(child, &status, WNOHANG) == 0; ++w)
        usleep(20000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    printf("%.1f %.1f %.1f\n", mapped >= 0 ? mapped - start : -1, idle, marked);
    xcb_disconnect(c);
    return 0;
}
