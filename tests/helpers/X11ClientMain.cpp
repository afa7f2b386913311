// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// An X11 client the tests start and act on. It maps its windows, writes "ready" and a line end
// to stdout once the server has them, then serves its connection: it answers _NET_WM_PING,
// and on WM_DELETE_WINDOW writes "close NAME" and destroys the window (or writes "ignore NAME"
// and keeps it). When its last window is gone it writes "exit" and ends.
//
//   kes-x11client [--windows N] [--dialogs K] [--no-delete] [--no-ping] [--ignore-close]
//     --windows N     N top-level windows "top0".."topN-1" (default 1)
//     --dialogs K     K dialogs "dialog0.0".. transient for top0 (default 0)
//     --no-delete     leave WM_DELETE_WINDOW out of WM_PROTOCOLS
//     --no-ping       leave _NET_WM_PING out of WM_PROTOCOLS
//     --ignore-close  keep the windows when asked to close them
//   SIGUSR1 makes it stop reading its connection for good (it keeps running).

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    int windows = 1;
    int dialogs = 0;
    bool withDelete = true;
    bool withPing = true;
    bool ignoreClose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--windows" && i + 1 < argc)
            windows = std::atoi(argv[++i]);
        else if (a == "--dialogs" && i + 1 < argc)
            dialogs = std::atoi(argv[++i]);
        else if (a == "--no-delete")
            withDelete = false;
        else if (a == "--no-ping")
            withPing = false;
        else if (a == "--ignore-close")
            ignoreClose = true;
        else {
            std::fprintf(stderr, "kes-x11client: unknown argument %s\n", argv[i]);
            return 2;
        }
    }

    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);
    const int sigfd = signalfd(-1, &usr1, SFD_CLOEXEC);

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fputs("kes-x11client: cannot open the display\n", stderr);
        return 3;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(c, "WM_DELETE_WINDOW");
    const xcb_atom_t ping = Atom(c, "_NET_WM_PING");
    const xcb_atom_t netPid = Atom(c, "_NET_WM_PID");

    std::map<xcb_window_t, std::string> names;
    xcb_window_t first = XCB_WINDOW_NONE;
    auto make = [&](const std::string& name, xcb_window_t transientFor) {
        const xcb_window_t w = xcb_generate_id(c);
        const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 120, 80, 1,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(name.size()), name.data());
        std::vector<xcb_atom_t> list;
        if (withDelete)
            list.push_back(deleteWindow);
        if (withPing)
            list.push_back(ping);
        if (!list.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(list.size()), list.data());
        const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        if (transientFor != XCB_WINDOW_NONE)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR,
                                XCB_ATOM_WINDOW, 32, 1, &transientFor);
        xcb_map_window(c, w);
        names[w] = name;
        return w;
    };
    for (int i = 0; i < windows; ++i) {
        const xcb_window_t w = make("top" + std::to_string(i), XCB_WINDOW_NONE);
        if (i == 0) {
            first = w;
            for (int k = 0; k < dialogs; ++k)
                make("dialog0." + std::to_string(k), first);
        }
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    Say("ready");

    for (;;) {
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {sigfd, POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            // Stop reading: the connection's receive queue now only grows.
            for (;;)
                ::pause();
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == protocols && m->data.data32[0] == ping) {
                    xcb_client_message_event_t reply = *m;
                    reply.response_type = XCB_CLIENT_MESSAGE;
                    reply.window = screen->root;
                    xcb_send_event(c, 0, screen->root,
                                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                                   reinterpret_cast<const char*>(&reply));
                } else if (m->type == protocols && m->data.data32[0] == deleteWindow) {
                    auto n = names.find(m->window);
                    if (n != names.end()) {
                        if (ignoreClose) {
                            Say("ignore " + n->second);
                        } else {
                            Say("close " + n->second);
                            xcb_destroy_window(c, m->window);
                            names.erase(n);
                        }
                    }
                }
            }
            std::free(e);
        }
        xcb_flush(c);
        if (names.empty()) {
            Say("exit");
            xcb_disconnect(c);
            return 0;
        }
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return 4;
        }
    }
}
