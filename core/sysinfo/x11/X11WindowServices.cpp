// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The window services on X11 through xcb: client snapshots, owners, pings, close requests.
#include "sysinfo/x11/X11WindowServices.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "sysinfo/x11/UnixSocketDiag.h"
#include "sysinfo/x11/UnreadTracker.h"
#include "sysinfo/x11/WindowOwner.h"
#include "util/posix/UniqueFd.h"

namespace {

// Longest wait for the server's answers to one batch of requests; a server that takes longer is
// treated as gone, so a snapshot never hangs on it.
constexpr int kServerTimeoutMs = 1000;
// A client is pinged at most this often, however often snapshots are taken.
constexpr std::int64_t kPingIntervalMs = 500;
// A process whose sockets could not be found is looked for again after this long.
constexpr std::int64_t kSocketRetryMs = 5000;

// Milliseconds that setting the wall clock does not move, so deadlines and the tracker's ages stay
// right. A reading of 12 s and 345678901 ns gives 12345.
std::int64_t NowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// xcb allocates its replies with malloc, so they have to go back through free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// Writing to a connection whose server has died raises SIGPIPE in the writing thread. The
// signal is held back in this thread while xcb writes, and a SIGPIPE raised meanwhile is taken
// off before the mask is restored; the process's own handling of SIGPIPE is left alone.
class SigpipeGuard {
public:
    // Blocks the signal first and looks at what is pending second. In the other order a SIGPIPE
    // arriving between the two steps would be delivered instead of held.
    SigpipeGuard()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
        sigset_t pending;
        sigemptyset(&pending);
        // A SIGPIPE that was already pending belongs to someone else. Pending signals of one kind
        // merge, so the destructor could not tell it from one raised here and then leaves it in
        // place.
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeGuard()
    {
        if (!m_wasPending) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGPIPE);
            const timespec zero{};
            // With a zero timeout this polls: it takes off a pending SIGPIPE and fails once none
            // is left. It has to run before the mask is restored, because unblocking would deliver
            // the signal at once.
            while (sigtimedwait(&set, nullptr, &zero) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t m_old;
    bool m_wasPending = false;
};

// Empty when the name cannot be read. ClientMachineIsLocal then matches nothing, so no window's
// _NET_WM_PID is believed.
std::string LocalHostName()
{
    // One byte more than gethostname is given, so that a name cut at the limit still ends in a
    // NUL.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

// Takes off the leading NUL of an abstract address, so that a server listening on both kinds of
// socket is seen as one: "\0/tmp/.X11-unix/X0" and "/tmp/.X11-unix/X0" compare equal afterwards.
std::string_view StripAbstract(std::string_view name)
{
    if (!name.empty() && name.front() == '\0')
        name.remove_prefix(1);
    return name;
}

}  // namespace

// The public methods take the mutex and the methods here rely on it being held. Most queries are
// answered from snap without asking the server. The tracker and the sockets live across snapshots,
// because unread time has to add up over several of them; Disconnect clears both but leaves snap
// readable.
struct CX11WindowServices::Impl {
    struct Window {
        xcb_window_t id = XCB_WINDOW_NONE;
        ProcessId pid = kNoProcess;
        xcb_window_t transientFor = XCB_WINDOW_NONE;
        std::size_t ownerIndex = kNoIndex;  // same-process owner, cycle-free
        bool deletable = false;             // WM_DELETE_WINDOW in WM_PROTOCOLS
        bool pingable = false;              // _NET_WM_PING in WM_PROTOCOLS
    };
    struct Snapshot {
        std::vector<Window> windows;  // client order
        // Windows without an owner in their own process. One that is transient for another
        // process's window is listed here too, although HasOwner is true for it.
        std::vector<WindowId> top;
        std::unordered_map<WindowId, std::size_t> index;
        // Holds only processes that have a main window; an empty value means that it could not be
        // judged.
        std::unordered_map<ProcessId, std::optional<bool>> hung;
        std::unordered_map<ProcessId, std::int32_t> counts;
        // The first window in client order that names no WM_TRANSIENT_FOR. Its process is watched
        // and pinged through it.
        std::unordered_map<ProcessId, WindowId> mainWindow;
    };
    // The X connections found for one process, kept between snapshots so that its descriptors need
    // not be read each time.
    struct ProcessSockets {
        std::vector<std::uint32_t> inodes;
        // 0 stands for never looked up, which makes WatchClients look at once.
        std::int64_t lookedMs = 0;
        // Starts one interval in the past, so the first ping is due even at time 0.
        std::int64_t pingMs = -kPingIntervalMs;
    };

    std::string display;
    std::string procRoot;
    std::string hostName = LocalHostName();

    std::mutex mutex;
    // Null while there is no connection; Refresh then tries to connect again.
    xcb_connection_t* c = nullptr;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    int screen = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    // The bits of a resource id that a client chooses itself. Clearing them leaves the base that
    // all ids of one client share.
    std::uint32_t resourceMask = 0;
    bool haveRes = false;
    bool wmCloses = false;  // the window manager announces _NET_CLOSE_WINDOW
    xcb_atom_t atomProtocols = XCB_ATOM_NONE;
    xcb_atom_t atomDelete = XCB_ATOM_NONE;
    xcb_atom_t atomWmState = XCB_ATOM_NONE;

    Snapshot snap;
    CUnreadTracker tracker;
    std::unordered_map<ProcessId, ProcessSockets> sockets;

    // -- connection

    bool Connect();
    void Disconnect();
    // Waits until the server has answered every request sent so far; false when it broke or
    // did not answer in time.
    bool Sync();
    void DrainEvents();

    // -- snapshot

    bool TakeSnapshot(Snapshot& s);
    bool ClientsFromWindowManager(std::vector<xcb_window_t>& clients, bool& found);
    bool ClientsFromTree(const std::vector<xcb_window_t>& children,
                         std::vector<xcb_window_t>& clients);
    bool ReadWindows(const std::vector<xcb_window_t>& clients, Snapshot& s);
    void WatchClients(Snapshot& s);
    std::vector<std::uint32_t> FindSockets(ProcessId pid,
                                           const std::unordered_set<std::uint32_t>& xClients);
    bool DumpClientQueues(std::unordered_map<std::uint32_t, std::uint32_t>& queues);
    void Judge(Snapshot& s, std::int64_t now);
    void SendPing(xcb_window_t window);

    void Descendants(std::size_t index, std::vector<WindowId>& out) const;
    // The pointer leads into snap.windows and holds only until snap is replaced, so it must not be
    // kept beyond the lock.
    const Window* Find(WindowId id) const
    {
        auto it = snap.index.find(id);
        return it == snap.index.end() ? nullptr : &snap.windows[it->second];
    }
};

// On false c is null again and nothing is left allocated. Requests go out in batches, each closed
// by Sync, because xcb's own reply calls would wait without limit for a server that has stopped
// answering.
bool CX11WindowServices::Impl::Connect()
{
    c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen);
    // xcb_connect reports failure through a connection object in an error state, which still has
    // to be given back.
    if (c == nullptr || xcb_connection_has_error(c)) {
        if (c != nullptr)
            xcb_disconnect(c);
        c = nullptr;
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    resourceMask = setup->resource_id_mask;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // The screen number comes from the display name. The iterator runs out when the server has no
    // such screen, which the next check catches.
    for (int i = 0; i < screen && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        Disconnect();
        return false;
    }
    root = it.data->root;

    // Sends the extension query with this batch, so that xcb_get_extension_data below finds its
    // answer already there instead of waiting.
    xcb_prefetch_extension_data(c, &xcb_res_id);
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(c, &ewmh);
    const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE"};
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] =
            xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    // The call that would consume the cookies is not reached on this path, so they are freed here.
    // ewmhReady is still false, so Disconnect does not wipe ewmh a second time.
    if (ewmhCookies == nullptr || !Sync()) {
        std::free(ewmhCookies);
        xcb_ewmh_connection_wipe(&ewmh);
        Disconnect();
        return false;
    }
    // Every answer has arrived: the reply calls below return at once.
    ewmhReady = xcb_ewmh_init_atoms_replies(&ewmh, ewmhCookies, nullptr) != 0;
    xcb_atom_t* atoms[] = {&atomProtocols, &atomDelete, &atomWmState};
    for (int i = 0; i < 3; ++i) {
        XcbPtr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        *atoms[i] = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    if (!ewmhReady) {
        xcb_ewmh_connection_wipe(&ewmh);
        Disconnect();
        return false;
    }

    // QueryClientIds, which gives the client's pid, came with version 1.2.
    haveRes = false;
    // The reply belongs to xcb's extension cache and must not be freed, unlike the other replies
    // here.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_res_id);
    if (ext != nullptr && ext->present) {
        const auto ck = xcb_res_query_version(c, 1, 2);
        if (!Sync()) {
            Disconnect();
            return false;
        }
        XcbPtr<xcb_res_query_version_reply_t> v(xcb_res_query_version_reply(c, ck, nullptr));
        haveRes = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
    }
    return true;
}

// May be called at any stage of connecting, and twice: each part is released only when it exists.
// The tracker and the sockets go too, since an age measured before a break in the watch would
// wrongly count as continuous.
void CX11WindowServices::Impl::Disconnect()
{
    if (ewmhReady)
        xcb_ewmh_connection_wipe(&ewmh);
    ewmhReady = false;
    ewmh = {};
    if (c != nullptr)
        xcb_disconnect(c);
    c = nullptr;
    wmCloses = false;
    tracker.Clear();
    sockets.clear();
}

// Asks for the input focus merely because that request is small and has a reply. The server
// handles one client's requests in order, so once this answer is in, so are those to all earlier
// requests, and their reply calls no longer wait.
bool CX11WindowServices::Impl::Sync()
{
    const xcb_get_input_focus_cookie_t ck = xcb_get_input_focus(c);
    if (xcb_flush(c) <= 0)
        return false;
    const std::int64_t deadline = NowMs() + kServerTimeoutMs;
    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Looks without waiting. A reply and an error both count as an answer here, and the
        // contents of neither matter.
        const int got = xcb_poll_for_reply(c, ck.sequence, &reply, &error);
        std::free(reply);
        std::free(error);
        // Has to come before the test of got: on a broken connection xcb also reports the request
        // as finished, with no reply, which would pass for an answer.
        if (xcb_connection_has_error(c))
            return false;
        if (got)
            return true;
        const std::int64_t left = deadline - NowMs();
        if (left <= 0)
            return false;
        // The result is not needed. After a timeout, an interruption or new data the loop looks
        // again, and the deadline alone decides when to give up.
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
}

// xcb keeps each event in memory until it is taken, so without this the errors would pile up from
// snapshot to snapshot.
void CX11WindowServices::Impl::DrainEvents()
{
    // No events are selected; what arrives are the errors of requests sent unchecked (a ping
    // or a close request to a window that has just gone).
    while (xcb_generic_event_t* e = xcb_poll_for_event(c))
        std::free(e);
}

// False means that the server failed. True with found false means that no running window manager
// offers a client list, and TakeSnapshot turns to the window tree.
bool CX11WindowServices::Impl::ClientsFromWindowManager(std::vector<xcb_window_t>& clients,
                                                        bool& found)
{
    found = false;
    // Reset on each snapshot, because another window manager, or none, may be running by now.
    wmCloses = false;
    const auto checkCk = xcb_ewmh_get_supporting_wm_check(&ewmh, root);
    const auto listCk = xcb_ewmh_get_client_list(&ewmh, screen);
    const auto supportedCk = xcb_ewmh_get_supported(&ewmh, screen);
    if (!Sync())
        return false;
    xcb_window_t check = XCB_WINDOW_NONE;
    XcbPtr<xcb_get_property_reply_t> checkReply(xcb_get_property_reply(c, checkCk, nullptr));
    const bool haveCheck =
        checkReply && xcb_ewmh_get_window_from_reply(&check, checkReply.get()) != 0;
    // This reply and the next are collected before the early returns, although they may go unused:
    // xcb would hold on to a reply that nobody fetches.
    XcbPtr<xcb_get_property_reply_t> listReply(xcb_get_property_reply(c, listCk, nullptr));
    XcbPtr<xcb_get_property_reply_t> supportedReply(
        xcb_get_property_reply(c, supportedCk, nullptr));
    if (!haveCheck || check == XCB_WINDOW_NONE)
        return true;

    // The check window names itself while its window manager runs; one left behind by a window
    // manager that has ended is gone or no longer does.
    const auto selfCk = xcb_ewmh_get_supporting_wm_check(&ewmh, check);
    if (!Sync())
        return false;
    xcb_window_t self = XCB_WINDOW_NONE;
    XcbPtr<xcb_get_property_reply_t> selfReply(xcb_get_property_reply(c, selfCk, nullptr));
    if (!selfReply || !xcb_ewmh_get_window_from_reply(&self, selfReply.get()) || self != check)
        return true;

    xcb_ewmh_get_windows_reply_t list{};
    if (!listReply || !xcb_ewmh_get_windows_from_reply(&list, listReply.get()))
        return true;
    listReply.release();  // owned by list now
    // Copied before the wipe, which frees the reply that list.windows points into.
    clients.assign(list.windows, list.windows + list.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&list);
    found = true;

    xcb_ewmh_get_atoms_reply_t supported{};
    if (supportedReply && xcb_ewmh_get_atoms_from_reply(&supported, supportedReply.get())) {
        // Released only after the conversion has succeeded, since from then on the wipe below
        // frees it; on failure the smart pointer still owns it.
        supportedReply.release();
        wmCloses = std::find(supported.atoms, supported.atoms + supported.atoms_len,
                             ewmh._NET_CLOSE_WINDOW) != supported.atoms + supported.atoms_len;
        xcb_ewmh_get_atoms_reply_wipe(&supported);
    }
    return true;
}

// Finds the clients among the root's children with up to three round trips: state and attributes
// of each child, the children of possible frames, and the state of those. Batching keeps the count
// of round trips independent of the number of windows. Clients are appended in the order of the
// children.
bool CX11WindowServices::Impl::ClientsFromTree(const std::vector<xcb_window_t>& children,
                                               std::vector<xcb_window_t>& clients)
{
    const std::size_t n = children.size();
    std::vector<xcb_get_property_cookie_t> stateCk(n);
    std::vector<xcb_get_window_attributes_cookie_t> attrCk(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A length of 0 transfers no value. The reply's type alone tells whether the property
        // exists, as it is None for a missing one.
        stateCk[i] = xcb_get_property(c, 0, children[i], atomWmState, atomWmState, 0, 0);
        attrCk[i] = xcb_get_window_attributes(c, children[i]);
    }
    if (!Sync())
        return false;
    std::vector<bool> hasState(n), candidate(n);
    bool anyState = false;
    for (std::size_t i = 0; i < n; ++i) {
        xcb_generic_error_t* e = nullptr;
        // A window may have gone since it was listed. Its requests then bring errors and null
        // replies, which count as no state and no candidate.
        XcbPtr<xcb_get_property_reply_t> st(xcb_get_property_reply(c, stateCk[i], &e));
        std::free(e);
        e = nullptr;
        XcbPtr<xcb_get_window_attributes_reply_t> at(
            xcb_get_window_attributes_reply(c, attrCk[i], &e));
        std::free(e);
        hasState[i] = st && st->type != XCB_ATOM_NONE;
        anyState = anyState || hasState[i];
        // Windows with override_redirect, such as menus and tooltips, bypass the window manager,
        // and input-only windows show nothing, so neither kind is a client or a frame.
        candidate[i] = at && !at->override_redirect && at->map_state != XCB_MAP_STATE_UNMAPPED &&
                       at->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    }
    if (!anyState) {
        // No window manager: the mapped top-levels are the clients.
        for (std::size_t i = 0; i < n; ++i)
            if (candidate[i])
                clients.push_back(children[i]);
        return true;
    }
    // A window manager without EWMH: clients carry WM_STATE, at the top or inside a frame.
    std::vector<std::size_t> frames;
    std::vector<xcb_query_tree_cookie_t> treeCk;
    for (std::size_t i = 0; i < n; ++i) {
        // Only a candidate without WM_STATE can be a frame worth opening. frames holds indexes
        // into children, and treeCk, inner and innerCk run parallel to it.
        if (!hasState[i] && candidate[i]) {
            frames.push_back(i);
            treeCk.push_back(xcb_query_tree(c, children[i]));
        }
    }
    // Without a request there is nothing to wait for, so the round trip is saved.
    if (!treeCk.empty() && !Sync())
        return false;
    std::vector<std::vector<xcb_window_t>> inner(frames.size());
    std::vector<std::vector<xcb_get_property_cookie_t>> innerCk(frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        xcb_generic_error_t* e = nullptr;
        XcbPtr<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, treeCk[f], &e));
        std::free(e);
        // The frame has gone meanwhile; its inner list stays empty and it yields no client.
        if (!t)
            continue;
        const xcb_window_t* kids = xcb_query_tree_children(t.get());
        inner[f].assign(kids, kids + xcb_query_tree_children_length(t.get()));
        for (xcb_window_t k : inner[f])
            innerCk[f].push_back(xcb_get_property(c, 0, k, atomWmState, atomWmState, 0, 0));
    }
    if (!frames.empty() && !Sync())
        return false;
    // Indexed like children, not like frames: with frames {1, 4}, a client found in the second
    // frame goes to framed[4]. That lets the last loop keep the children's order.
    std::vector<xcb_window_t> framed(n, XCB_WINDOW_NONE);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (std::size_t k = 0; k < inner[f].size(); ++k) {
            xcb_generic_error_t* e = nullptr;
            XcbPtr<xcb_get_property_reply_t> st(xcb_get_property_reply(c, innerCk[f][k], &e));
            std::free(e);
            // Only the first inner window with WM_STATE counts, so a frame gives at most one
            // client.
            if (st && st->type != XCB_ATOM_NONE && framed[frames[f]] == XCB_WINDOW_NONE)
                framed[frames[f]] = inner[f][k];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (hasState[i])
            clients.push_back(children[i]);
        else if (framed[i] != XCB_WINDOW_NONE)
            clients.push_back(framed[i]);
    }
    return true;
}

// Asks for the properties of all clients in one round trip, then fills s. s has to come in empty,
// because the index, the counts and the main windows are added to and not reset. A client that has
// gone still gets its entry, with whatever could not be read left at its default.
bool CX11WindowServices::Impl::ReadWindows(const std::vector<xcb_window_t>& clients, Snapshot& s)
{
    const std::size_t n = clients.size();
    std::vector<xcb_get_property_cookie_t> transientCk(n), protocolsCk(n), pidCk(n), machineCk(n);
    for (std::size_t i = 0; i < n; ++i) {
        transientCk[i] = xcb_icccm_get_wm_transient_for(c, clients[i]);
        protocolsCk[i] = xcb_icccm_get_wm_protocols(c, clients[i], atomProtocols);
        pidCk[i] = xcb_ewmh_get_wm_pid(&ewmh, clients[i]);
        // The 64 counts units of 4 bytes, so at most 256 bytes arrive, enough for the longest name
        // LocalHostName can return.
        machineCk[i] =
            xcb_get_property(c, 0, clients[i], XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 0, 64);
    }
    // One question for all clients: the X-Resource extension names a client by any of its ids.
    std::vector<xcb_res_client_id_spec_t> specs;
    if (haveRes) {
        std::unordered_set<std::uint32_t> bases;
        // One spec per client is enough, since its windows share a base. With the mask 0x1fffff,
        // windows 0x2400003 and 0x2400010 both give 0x2400000, and only the first adds a spec.
        for (xcb_window_t w : clients)
            if (bases.insert(w & ~resourceMask).second)
                specs.push_back({w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID});
    }
    xcb_res_query_client_ids_cookie_t resCk{};
    if (!specs.empty())
        resCk = xcb_res_query_client_ids(c, static_cast<std::uint32_t>(specs.size()), specs.data());
    if (!Sync())
        return false;

    std::unordered_map<std::uint32_t, std::uint32_t> pidOfClient;  // client id base -> pid
    if (!specs.empty()) {
        xcb_generic_error_t* e = nullptr;
        XcbPtr<xcb_res_query_client_ids_reply_t> r(xcb_res_query_client_ids_reply(c, resCk, &e));
        std::free(e);
        if (r) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem > 0;
                 xcb_res_client_id_value_next(&it)) {
                const xcb_res_client_id_value_t* v = it.data;
                // length counts bytes while the accessor counts 32-bit words, so a pid needs 4
                // bytes, which is one word. An answer without it is passed over, and the client
                // then has no entry in the map.
                if ((v->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && v->length >= 4 &&
                    xcb_res_client_id_value_value_length(v) >= 1)
                    pidOfClient[v->spec.client & ~resourceMask] =
                        xcb_res_client_id_value_value(v)[0];
            }
        }
    }

    s.windows.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Window& w = s.windows[i];
        w.id = clients[i];

        xcb_generic_error_t* e = nullptr;
        XcbPtr<xcb_get_property_reply_t> tr(xcb_get_property_reply(c, transientCk[i], &e));
        std::free(e);
        e = nullptr;
        xcb_window_t owner = XCB_WINDOW_NONE;
        // Kept even when the named window is not among the clients: HasOwner reports it, and it
        // keeps the window from becoming a main window.
        if (tr && xcb_icccm_get_wm_transient_for_from_reply(&owner, tr.get()))
            w.transientFor = owner;

        XcbPtr<xcb_get_property_reply_t> pr(xcb_get_property_reply(c, protocolsCk[i], &e));
        std::free(e);
        e = nullptr;
        xcb_icccm_get_wm_protocols_reply_t protocols{};
        if (pr && xcb_icccm_get_wm_protocols_from_reply(pr.get(), &protocols)) {
            pr.release();  // owned by protocols now
            for (std::uint32_t k = 0; k < protocols.atoms_len; ++k) {
                // A window may list several protocols in any order, so each flag stays set once
                // its atom has been seen.
                w.deletable = w.deletable || protocols.atoms[k] == atomDelete;
                w.pingable = w.pingable || protocols.atoms[k] == ewmh._NET_WM_PING;
            }
            xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
        }

        XcbPtr<xcb_get_property_reply_t> pp(xcb_get_property_reply(c, pidCk[i], &e));
        std::free(e);
        e = nullptr;
        std::optional<std::uint32_t> netPid;
        std::uint32_t value = 0;
        if (pp && xcb_ewmh_get_wm_pid_from_reply(&value, pp.get()))
            netPid = value;

        XcbPtr<xcb_get_property_reply_t> mr(xcb_get_property_reply(c, machineCk[i], &e));
        std::free(e);
        bool local = false;
        // A missing property, or one of another type, leaves local false, so the client's own pid
        // claim is not used.
        if (mr && mr->type == XCB_ATOM_STRING && mr->format == 8) {
            const auto len = static_cast<std::size_t>(xcb_get_property_value_length(mr.get()));
            local = ClientMachineIsLocal(
                std::string_view(static_cast<const char*>(xcb_get_property_value(mr.get())), len),
                hostName);
        }

        std::optional<std::uint32_t> resPid;
        // Looked up by the client's base, because the map has one entry per client, not per
        // window. Without an entry, ResolveWindowProcess can fall back on _NET_WM_PID.
        auto found = pidOfClient.find(w.id & ~resourceMask);
        if (found != pidOfClient.end())
            resPid = found->second;
        w.pid = ResolveWindowProcess(resPid, netPid, local);
    }

    for (std::size_t i = 0; i < n; ++i)
        s.index.emplace(s.windows[i].id, i);
    std::vector<std::size_t> owners(n, kNoIndex);
    for (std::size_t i = 0; i < n; ++i) {
        const Window& w = s.windows[i];
        auto it = s.index.find(w.transientFor);
        // A link counts only between windows of one known process. Two windows whose process is
        // unknown are not linked, as nothing shows that they belong together.
        if (w.transientFor != XCB_WINDOW_NONE && it != s.index.end() && w.pid != kNoProcess &&
            s.windows[it->second].pid == w.pid)
            owners[i] = it->second;
    }
    // Descendants recurses along these links and would not end on a cycle. If windows 0 and 1 name
    // each other, 0 keeps its owner 1, while 1 loses its link and becomes a top window.
    BreakOwnerCycles(n, owners.data());
    for (std::size_t i = 0; i < n; ++i) {
        Window& w = s.windows[i];
        w.ownerIndex = owners[i];
        if (w.ownerIndex == kNoIndex)
            s.top.push_back(w.id);
        if (w.pid != kNoProcess) {
            ++s.counts[w.pid];
            // emplace keeps the first entry, so later windows do not replace the main window. A
            // process whose windows are all transient is counted but gets no main window, and so
            // is not watched.
            if (w.ownerIndex == kNoIndex && w.transientFor == XCB_WINDOW_NONE)
                s.mainWindow.emplace(w.pid, w.id);
        }
    }
    return true;
}

// Fills s with windows and owners but not with the hung states, which WatchClients adds. On false
// Refresh drops the connection along with the half-filled s.
bool CX11WindowServices::Impl::TakeSnapshot(Snapshot& s)
{
    std::vector<xcb_window_t> clients;
    bool fromWm = false;
    if (!ClientsFromWindowManager(clients, fromWm))
        return false;
    if (!fromWm) {
        const auto treeCk = xcb_query_tree(c, root);
        if (!Sync())
            return false;
        XcbPtr<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, treeCk, nullptr));
        if (!t)
            return false;
        const xcb_window_t* kids = xcb_query_tree_children(t.get());
        const std::vector<xcb_window_t> children(kids,
                                                 kids + xcb_query_tree_children_length(t.get()));
        if (!ClientsFromTree(children, clients))
            return false;
    }
    return ReadWindows(clients, s);
}

// Fills queues with the unread bytes of each client's connection to this server, keyed by the
// inode of the client's end. False when the kernel gives no dump or when this object's own
// connection is not in it, as with a display reached over TCP.
bool CX11WindowServices::Impl::DumpClientQueues(
    std::unordered_map<std::uint32_t, std::uint32_t>& queues)
{
    queues.clear();
    std::vector<UnixSocketInfo> all;
    if (!DumpUnixSockets(all))
        return false;
    // The server's end of this object's own connection names the socket the server listens
    // on; every server end with that name is the peer of one client's connection.
    struct stat own {};
    if (::fstat(xcb_get_file_descriptor(c), &own) != 0)
        return false;
    // The pointers lead into all, which must not change from here on.
    std::unordered_map<std::uint32_t, const UnixSocketInfo*> byInode;
    for (const UnixSocketInfo& s : all)
        byInode.emplace(s.inode, &s);
    // The inode that fstat gives for a socket is the number that the kernel's dump uses, which
    // ties the descriptor to its entry.
    auto self = byInode.find(static_cast<std::uint32_t>(own.st_ino));
    if (self == byInode.end())
        return false;
    auto server = byInode.find(self->second->peerInode);
    if (server == byInode.end() || server->second->name.empty())
        return false;
    const std::string_view listenName = StripAbstract(server->second->name);
    // Suppose this object's end is 100 and its peer 101 carries the server's name. If 205 has the
    // same name and peer 204, and 204 holds 96 unread bytes, then queues[204] becomes 96, while
    // 101 is skipped because its peer is this object.
    for (const UnixSocketInfo& s : all) {
        if (s.peerInode == 0 || s.name.empty() || StripAbstract(s.name) != listenName)
            continue;
        auto client = byInode.find(s.peerInode);
        if (client == byInode.end() || client->second->inode == own.st_ino ||
            !client->second->hasReceiveQueue)
            continue;
        queues.emplace(client->second->inode, client->second->receiveQueue);
    }
    return true;
}

// Lists which of the given X connections the process holds, by reading the links in its descriptor
// directory. Empty when that directory cannot be opened, for example because the process has ended
// or belongs to another user.
std::vector<std::uint32_t>
CX11WindowServices::Impl::FindSockets(ProcessId pid,
                                      const std::unordered_set<std::uint32_t>& xClients)
{
    std::vector<std::uint32_t> found;
    const std::string dir = procRoot + "/" + std::to_string(pid) + "/fd";
    UniqueFd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dfd)
        return found;
    // fdopendir takes the descriptor only when it succeeds.
    DIR* d = ::fdopendir(dfd.get());
    if (d == nullptr)
        return found;
    // From here on closedir closes the descriptor; keeping it in dfd would close it twice.
    dfd.release();
    char link[64];
    while (const dirent* e = ::readdir(d)) {
        // Passes over "." and "..", as the descriptors' own entries are numbers.
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        // readlinkat writes no NUL, so one byte is kept back for it. A longer link is cut, which
        // does no harm because a socket's link fits.
        const ssize_t n = ::readlinkat(::dirfd(d), e->d_name, link, sizeof link - 1);
        if (n <= 0)
            continue;
        link[n] = '\0';
        // A socket's link reads "socket:[INODE]".
        unsigned long inode = 0;
        char tail = 0;
        // Both values have to be read: "socket:[48213]" gives 48213 and the bracket, while
        // "pipe:[48213]" gives nothing. The set then leaves out sockets that are not connections
        // to this server.
        if (std::sscanf(link, "socket:[%lu%c", &inode, &tail) == 2 && tail == ']' &&
            xClients.count(static_cast<std::uint32_t>(inode)) != 0)
            found.push_back(static_cast<std::uint32_t>(inode));
    }
    ::closedir(d);
    // A duplicated descriptor shows the same inode twice. Kept twice, it would have one ping
    // counted as two, and HasReadSince would take a client that has not read for one that has.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Only queues the message in xcb's buffer; the caller has to flush. The answer is never looked at,
// since the ping's purpose here is to put bytes into the client's queue.
void CX11WindowServices::Impl::SendPing(xcb_window_t window)
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = atomProtocols;
    ev.data.data32[0] = ewmh._NET_WM_PING;
    ev.data.data32[1] = XCB_CURRENT_TIME;
    ev.data.data32[2] = window;
    // An empty event mask sends the message to the client that created the window.
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
}

// Works out one answer per process from the tracker: hung as soon as one of its connections is,
// and unknown when no connection was found. It sends nothing, so Settle can repeat it on the
// stored snapshot after its longer watch.
void CX11WindowServices::Impl::Judge(Snapshot& s, std::int64_t now)
{
    s.hung.clear();
    for (const auto& [pid, window] : s.mainWindow) {
        (void)window;
        auto it = sockets.find(pid);
        if (it == sockets.end() || it->second.inodes.empty()) {
            s.hung[pid] = std::nullopt;
            continue;
        }
        bool hung = false;
        // A connection that the tracker does not know counts as responding.
        for (std::uint32_t inode : it->second.inodes)
            hung = hung || tracker.IsHung(inode, now).value_or(false);
        s.hung[pid] = hung;
    }
}

// The order matters: the queues are sampled first, then judged, and pinged last. The tracker
// counts pings from the last sample, so a ping sent before it would be mistaken for data that was
// already waiting.
void CX11WindowServices::Impl::WatchClients(Snapshot& s)
{
    std::unordered_map<std::uint32_t, std::uint32_t> queues;
    if (!DumpClientQueues(queues)) {
        // The ages are thrown away, because nobody can say whether a client read during the gap.
        // Its processes become unknown, not responding or hung.
        tracker.Clear();
        sockets.clear();
        for (const auto& [pid, window] : s.mainWindow)
            s.hung[pid] = std::nullopt;
        return;
    }
    std::unordered_set<std::uint32_t> xClients;
    for (const auto& [inode, queued] : queues)
        xClients.insert(inode);

    const std::int64_t now = NowMs();
    // Entries of processes without a main window go, so the map does not grow with each program
    // that ends.
    for (auto it = sockets.begin(); it != sockets.end();)
        it = s.mainWindow.count(it->first) ? std::next(it) : sockets.erase(it);
    for (const auto& [pid, window] : s.mainWindow) {
        (void)window;
        ProcessSockets& ps = sockets[pid];
        // One connection that has closed is enough to make the whole list stale.
        const bool valid = !ps.inodes.empty() &&
                           std::all_of(ps.inodes.begin(), ps.inodes.end(),
                                       [&](std::uint32_t i) { return xClients.count(i) != 0; });
        // A stale list is replaced at once, while an empty one waits, since reading a descriptor
        // directory again on each snapshot would be costly. Looked up in vain at 10000, a process
        // is passed over at 12000 and tried again at 15000.
        if (!valid &&
            (!ps.inodes.empty() || ps.lookedMs == 0 || now - ps.lookedMs >= kSocketRetryMs)) {
            ps.inodes = FindSockets(pid, xClients);
            ps.lookedMs = now;
        }
        // Each inode here is a key of queues: FindSockets returns only such ones, and an older
        // list has just been checked. The subscript therefore never makes up an empty queue.
        for (std::uint32_t inode : ps.inodes)
            tracker.Sample(inode, queues[inode], now);
    }
    // Relies on the samples above carrying this same now: they are not older than it and stay, and
    // connections that were not sampled this time are forgotten.
    tracker.Forget(now);
    Judge(s, now);

    bool sent = false;
    for (const auto& [pid, window] : s.mainWindow) {
        ProcessSockets& ps = sockets[pid];
        const Window* w = &s.windows[s.index.at(window)];
        // With snapshots every 200 ms, a client pinged at 0 is left out at 200 and 400 and pinged
        // again at 600. This limits how fast messages pile up at a client that does not read.
        if (!w->pingable || ps.inodes.empty() || now - ps.pingMs < kPingIntervalMs)
            continue;
        SendPing(w->id);
        ps.pingMs = now;
        for (std::uint32_t inode : ps.inodes)
            tracker.Pinged(inode);
        sent = true;
    }
    // xcb would otherwise keep the pings in its buffer, and the tracker would expect bytes that
    // were never sent. One flush serves all of them.
    if (sent)
        xcb_flush(c);
}

// Appends each owned window followed by its own descendants, and ends because the links have no
// cycles. If 1 and 3 belong to 0, and 2 belongs to 1, index 0 gives 1, 2, 3.
void CX11WindowServices::Impl::Descendants(std::size_t index, std::vector<WindowId>& out) const
{
    for (std::size_t i = 0; i < snap.windows.size(); ++i) {
        if (snap.windows[i].ownerIndex == index) {
            out.push_back(snap.windows[i].id);
            Descendants(i, out);
        }
    }
}

// Does not connect yet; that is left to the first Refresh, and until then the queries find an
// empty snapshot.
CX11WindowServices::CX11WindowServices(std::string display, std::string procRoot)
    : m(std::make_unique<Impl>())
{
    m->display = std::move(display);
    m->procRoot = std::move(procRoot);
}

CX11WindowServices::~CX11WindowServices()
{
    std::lock_guard<std::mutex> lock(m->mutex);
    SigpipeGuard guard;
    m->Disconnect();
}

// Replaces the snapshot, connecting first where needed. The hung states build on earlier calls: a
// client's unread data has to be seen over kHungAfterMs before it counts as not responding.
void CX11WindowServices::Refresh()
{
    std::lock_guard<std::mutex> lock(m->mutex);
    SigpipeGuard guard;
    // Emptied before anything can fail, so a lost server leaves no windows behind instead of
    // outdated ones.
    m->snap = {};
    // A connection that broke since the last call is dropped here, so the same call can already
    // set up a new one.
    if (m->c != nullptr && xcb_connection_has_error(m->c))
        m->Disconnect();
    if (m->c == nullptr && !m->Connect())
        return;
    m->DrainEvents();
    Impl::Snapshot s;
    if (!m->TakeSnapshot(s)) {
        m->Disconnect();
        return;
    }
    // Needs the windows and main windows that TakeSnapshot has filled in, and has to finish before
    // s is moved away.
    m->WatchClients(s);
    m->snap = std::move(s);
}

// Looks at xcb's error flag without a round trip, so a server that has just died shows only after
// a later read or write has failed.
bool CX11WindowServices::Connected()
{
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->c != nullptr && !xcb_connection_has_error(m->c);
}

// True even for an empty list, which may mean no windows or no connection.
bool CX11WindowServices::TopLevelWindows(std::vector<WindowId>& out)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    out = m->snap.top;
    return true;
}

ProcessId CX11WindowServices::WindowProcessId(WindowId window)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    const Impl::Window* w = m->Find(window);
    return w ? w->pid : kNoProcess;
}

// Goes by the window's own WM_TRANSIENT_FOR, not by the cycle-free link, so it is also true when
// the owner belongs to another process or is not a client.
bool CX11WindowServices::HasOwner(WindowId window)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    const Impl::Window* w = m->Find(window);
    return w != nullptr && w->transientFor != XCB_WINDOW_NONE;
}

std::vector<WindowId> CX11WindowServices::DescendantWindows(WindowId window)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    std::vector<WindowId> out;
    auto it = m->snap.index.find(window);
    if (it != m->snap.index.end())
        m->Descendants(it->second, out);
    return out;
}

bool CX11WindowServices::IsWindow(WindowId window)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->Find(window) != nullptr;
}

// Windows of one process share one answer. It is empty for a window not in the snapshot, for a
// process without a main window, and for one whose connections could not be found.
std::optional<bool> CX11WindowServices::IsHungWindow(WindowId window)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    const Impl::Window* w = m->Find(window);
    if (w == nullptr)
        return std::nullopt;
    auto it = m->snap.hung.find(w->pid);
    return it == m->snap.hung.end() ? std::nullopt : it->second;
}

bool CX11WindowServices::TakesCloseRequest(WindowId window)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    const Impl::Window* w = m->Find(window);
    return w != nullptr && w->deletable;
}

// True says that the request was handed over, not that the window closed or the client agreed.
// With a timeoutMs of 0 the request is only flushed; any other value asks for a round trip under
// Sync's own limit.
bool CX11WindowServices::SendCloseRequest(WindowId window, std::uint32_t timeoutMs)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    SigpipeGuard guard;
    const Impl::Window* w = m->Find(window);
    // Without WM_DELETE_WINDOW a client has no way to be asked; a window manager given
    // _NET_CLOSE_WINDOW for such a window may kill the client instead, so nothing is sent.
    if (m->c == nullptr || w == nullptr || !w->deletable)
        return false;
    if (m->wmCloses) {
        // The window manager forwards WM_DELETE_WINDOW and runs its own hang handling.
        xcb_ewmh_request_close_window(&m->ewmh, m->screen, w->id, XCB_CURRENT_TIME,
                                      XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    } else {
        // Laid out like the ping in SendPing, with WM_DELETE_WINDOW as the protocol, and sent
        // straight to the client.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w->id;
        ev.type = m->atomProtocols;
        ev.data.data32[0] = m->atomDelete;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m->c, 0, w->id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    }
    // The server takes the request in order; a round trip shows it was delivered. X gives no
    // answer from the client itself, so the wait is never longer than the server's.
    if (timeoutMs > 0 ? !m->Sync() : xcb_flush(m->c) <= 0) {
        // The snapshot stays readable after this; the next Refresh connects again.
        m->Disconnect();
        return false;
    }
    return true;
}

// X does not tie windows to threads, so the whole count is reported for the thread whose id equals
// the process id. Other threads, and processes without windows, get -1.
std::int32_t CX11WindowServices::CountThreadWindows(ProcessId pid, ProcessId tid)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    if (pid != tid)
        return -1;
    auto it = m->snap.counts.find(pid);
    return it == m->snap.counts.end() ? -1 : it->second;
}

// Lets a caller that takes a single snapshot get a verdict without several refreshes over
// kHungAfterMs. It builds on the samples and pings of the last Refresh; when it returns early,
// that snapshot's hung states stay as they were.
void CX11WindowServices::Settle(std::uint32_t maxWaitMs)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    if (m->c == nullptr)
        return;
    std::vector<std::uint32_t> watched;
    for (const auto& [pid, ps] : m->sockets)
        watched.insert(watched.end(), ps.inodes.begin(), ps.inodes.end());
    if (watched.empty())
        return;
    // Taken before the round trip, so the time spent in Sync counts against maxWaitMs.
    const std::int64_t deadline = NowMs() + maxWaitMs;
    // The pings of the snapshot are in the clients' sockets once the server has answered a
    // later request: it writes a client's events out in the same pass as the answer to us.
    SigpipeGuard guard;
    if (!m->Sync()) {
        m->Disconnect();
        return;
    }
    // Then the queues are looked at until every client has read, first at once, then after
    // waits that double from 1 ms up to 20 ms: a client that reads does so within a few
    // milliseconds, and one that does not is watched for the whole time given.
    std::unordered_map<std::uint32_t, std::uint32_t> queues;
    std::int64_t waitMs = 1;
    for (;;) {
        if (!m->DumpClientQueues(queues))
            return;
        const bool allRead = std::all_of(watched.begin(), watched.end(), [&](std::uint32_t i) {
            auto q = queues.find(i);
            // A connection missing from the queues has closed and has nothing left to wait for.
            return q == queues.end() || m->tracker.HasReadSince(i, q->second);
        });
        const std::int64_t left = deadline - NowMs();
        // Tested after the look, so the queues are read at least once even with a maxWaitMs of 0.
        if (allRead || left <= 0)
            break;
        // Cutting the wait to what is left keeps the sleep from running past the deadline. The
        // waits go 1, 2, 4, 8, 16, 20, 20 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMs, left)));
        waitMs = std::min<std::int64_t>(waitMs * 2, 20);
    }
    // Uses the queues of the last look. A client sampled at 0 bytes and pinged once should hold
    // 32: if it still does, it is judged hung, and at 0 it has read.
    for (std::uint32_t inode : watched) {
        auto q = queues.find(inode);
        if (q != queues.end())
            m->tracker.JudgeNow(inode, q->second);
    }
    // Carries the new verdicts into the stored snapshot, where IsHungWindow finds them.
    m->Judge(m->snap, NowMs());
}

// The choice is made on the first call and kept for the life of the process. Each object is a
// static in its own branch, so only the chosen one is ever built.
CWindowServices& GetWindowServices()
{
    // Without a display there is nothing to connect to, now or later.
    static CWindowServices& services = []() -> CWindowServices& {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            static CNullWindowServices none;
            return none;
        }
        static CX11WindowServices x11;
        return x11;
    }();
    return services;
}

// Asks the server directly instead of the snapshot, so the window need not be in it. The result
// stays empty when there is no connection, no icon property or no usable size in it.
WindowIcon CX11WindowServices::GetWindowIcon(WindowId window, std::uint32_t size)
{
    std::lock_guard<std::mutex> lock(m->mutex);
    WindowIcon out;
    if (m->c == nullptr || !m->ewmhReady || window == kNoWindow)
        return out;
    SigpipeGuard guard;
    const xcb_get_property_cookie_t ck =
        xcb_ewmh_get_wm_icon(&m->ewmh, static_cast<xcb_window_t>(window));
    if (!m->Sync()) {
        m->Disconnect();
        return out;
    }
    xcb_ewmh_get_wm_icon_reply_t icons{};
    if (!xcb_ewmh_get_wm_icon_reply(&m->ewmh, ck, &icons, nullptr))
        return out;
    // The property is a list of (width, height, pixels); the iterator stops at a size that
    // claims more data than the property holds.
    std::uint32_t bestW = 0, bestH = 0;
    const std::uint32_t* bestData = nullptr;
    for (xcb_ewmh_wm_icon_iterator_t it = xcb_ewmh_get_wm_icon_iterator(&icons); it.rem;
         xcb_ewmh_get_wm_icon_next(&it)) {
        // The upper limit keeps the product below at no more than 1048576 pixels, whatever the
        // client wrote into its property.
        if (it.width == 0 || it.height == 0 || it.width > 1024 || it.height > 1024)
            continue;
        const bool fits = it.width >= size;
        const bool bestFits = bestW >= size;
        // Takes the narrowest icon at least size wide, or the widest one when none reaches it;
        // heights are not compared. From widths 16, 48 and 128, a size of 32 picks 48 and a size
        // of 256 picks 128.
        const bool better = bestData == nullptr || (fits && !bestFits) ||
                            (fits && bestFits && it.width < bestW) ||
                            (!fits && !bestFits && it.width > bestW);
        if (better) {
            bestW = it.width;
            bestH = it.height;
            bestData = it.data;
        }
    }
    if (bestData) {
        out.width = bestW;
        out.height = bestH;
        // Copied before the wipe, because bestData points into the reply that it frees.
        out.pixels.assign(bestData, bestData + static_cast<std::size_t>(bestW) * bestH);
    }
    xcb_ewmh_get_wm_icon_reply_wipe(&icons);
    return out;
}
