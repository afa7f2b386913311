// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The cost of one window snapshot (CX11WindowServices::Refresh) with many windows on the display
// of DISPLAY: this process opens the windows on a connection of its own, which a thread keeps
// reading like a healthy client, then the services snapshot them. Without a display the
// benchmark is skipped.

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "sysinfo/WindowServices.h"
#include "sysinfo/x11/X11WindowServices.h"

namespace {

class Windows {
public:
    explicit Windows(int count)
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        auto atom = [&](const char* name) {
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
                m_c, xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr);
            const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
            std::free(r);
            return a;
        };
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        const xcb_atom_t list[] = {atom("WM_DELETE_WINDOW"), atom("_NET_WM_PING")};
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = xcb_generate_id(m_c);
            xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 50, 50, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 2,
                                list);
            if (i % 5 == 1)  // every fifth window a dialog of the one before
                xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR,
                                    XCB_ATOM_WINDOW, 32, 1, &m_windows.back());
            xcb_map_window(m_c, w);
            m_windows.push_back(w);
        }
        xcb_flush(m_c);
        m_reader = std::thread([this] {
            while (xcb_generic_event_t* e = xcb_wait_for_event(m_c))
                std::free(e);
        });
    }
    ~Windows()
    {
        if (m_reader.joinable()) {
            // Closing the socket ends the reader's wait.
            ::shutdown(xcb_get_file_descriptor(m_c), SHUT_RDWR);
            m_reader.join();
        }
        xcb_disconnect(m_c);
    }
    bool Ok() const { return !xcb_connection_has_error(m_c); }

private:
    xcb_connection_t* m_c = nullptr;
    std::vector<xcb_window_t> m_windows;
    std::thread m_reader;
};

void BM_WindowSnapshot(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no DISPLAY");
        return;
    }
    Windows windows(static_cast<int>(state.range(0)));
    CX11WindowServices services;
    const ProcessId self = static_cast<ProcessId>(::getpid());
    // Let a window manager take the windows in.
    for (int i = 0; i < 500 && services.CountThreadWindows(self, self) < state.range(0); ++i) {
        services.Refresh();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!windows.Ok() || services.CountThreadWindows(self, self) < state.range(0)) {
        state.SkipWithError("the windows did not show up");
        return;
    }
    for (auto _ : state) {
        services.Refresh();
        benchmark::DoNotOptimize(GetHungState(services, self));
    }
    state.counters["windows"] = static_cast<double>(services.CountThreadWindows(self, self));
}
BENCHMARK(BM_WindowSnapshot)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
