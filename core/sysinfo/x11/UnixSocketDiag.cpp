// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Listing unix sockets with their peers and receive queues through NETLINK_SOCK_DIAG.
#include "sysinfo/x11/UnixSocketDiag.h"

#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/posix/UniqueFd.h"

namespace {

// Copies the value out with memcpy, because a structure inside a byte buffer need not sit at T's
// alignment and reading it through a cast pointer would break the aliasing rules. No bounds are
// checked here: the caller has to have shown that sizeof(T) bytes remain at p.
template <typename T>
T ReadAt(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Netlink aligns every message and attribute to 4 bytes.
constexpr std::size_t Align4(std::size_t n)
{
    return (n + 3u) & ~std::size_t{3};
}

// Reads the fixed header, then walks the attributes behind it. Attributes of other types are
// skipped, and on false info may be half filled, so the caller drops it.
bool ParseUnixDiagMessage(const std::uint8_t* p, std::size_t len, UnixSocketInfo& info)
{
    if (len < sizeof(unix_diag_msg))
        return false;
    const auto msg = ReadAt<unix_diag_msg>(p);
    if (msg.udiag_family != AF_UNIX)
        return false;
    info.inode = msg.udiag_ino;
    std::size_t off = Align4(sizeof(unix_diag_msg));
    while (off + sizeof(nlattr) <= len) {
        const auto attr = ReadAt<nlattr>(p + off);
        // The lower bound keeps the loop advancing, since a length of 0 would never move off.
        // Subtracting off from len cannot wrap here, as the loop condition has shown that off is
        // below len. With off 16 and nla_len 8 the payload is 4 bytes and the next attribute
        // starts at 24.
        if (attr.nla_len < sizeof(nlattr) || attr.nla_len > len - off)
            return false;
        const std::uint8_t* payload = p + off + NLA_HDRLEN;
        const std::size_t payloadLen = attr.nla_len - NLA_HDRLEN;
        // The mask takes off the flag bits (nested, byte order) that share the type field.
        switch (attr.nla_type & NLA_TYPE_MASK) {
        case UNIX_DIAG_NAME:
            info.name.assign(reinterpret_cast<const char*>(payload), payloadLen);
            break;
        case UNIX_DIAG_PEER:
            if (payloadLen >= sizeof(std::uint32_t))
                info.peerInode = ReadAt<std::uint32_t>(payload);
            break;
        case UNIX_DIAG_RQLEN:
            if (payloadLen >= sizeof(unix_diag_rqlen)) {
                info.receiveQueue = ReadAt<unix_diag_rqlen>(payload).udiag_rqueue;
                info.hasReceiveQueue = true;
            }
            break;
        default: break;
        }
        off += Align4(attr.nla_len);
    }
    return true;
}

}  // namespace

bool ParseUnixDiagMessages(const std::uint8_t* data, std::size_t size,
                           std::vector<UnixSocketInfo>& out, bool& done)
{
    done = false;
    std::size_t off = 0;
    while (off + sizeof(nlmsghdr) <= size) {
        const auto hdr = ReadAt<nlmsghdr>(data + off);
        if (hdr.nlmsg_len < sizeof(nlmsghdr) || hdr.nlmsg_len > size - off)
            return false;
        // Only this message sets done. A buffer that ends without it is one part of a longer dump,
        // and the caller has to receive more.
        if (hdr.nlmsg_type == NLMSG_DONE) {
            done = true;
            return true;
        }
        if (hdr.nlmsg_type == NLMSG_ERROR)
            return false;
        if (hdr.nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            UnixSocketInfo info;
            if (!ParseUnixDiagMessage(data + off + NLMSG_HDRLEN, hdr.nlmsg_len - NLMSG_HDRLEN,
                                      info))
                return false;
            out.push_back(std::move(info));
        }
        off += Align4(hdr.nlmsg_len);
    }
    return true;
}

bool DumpUnixSockets(std::vector<UnixSocketInfo>& out)
{
    out.clear();
    const UniqueFd socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!socket)
        return false;
    const int fd = socket.get();
    struct {
        nlmsghdr hdr;
        unix_diag_req req;
    } request{};
    request.hdr.nlmsg_len = sizeof request;
    request.hdr.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.hdr.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.req.sdiag_family = AF_UNIX;
    // The mask has one bit per state, and unix sockets borrow TCP's state numbers, so connected
    // ones report as TCP_ESTABLISHED.
    request.req.udiag_states = 1u << TCP_ESTABLISHED;
    request.req.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_PEER | UDIAG_SHOW_RQLEN;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof request))
        return false;
    // The kernel answers at once; the poll only guards against a kernel that never does.
    static thread_local std::vector<std::uint8_t> buffer(64 * 1024);
    bool ok = false;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        // An interrupted receive goes back to the poll, which starts a new wait of one second.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bool done = false;
        if (!ParseUnixDiagMessages(buffer.data(), static_cast<std::size_t>(n), out, done))
            break;
        if (done) {
            // Success needs NLMSG_DONE: a timeout, a receive error or a malformed part leaves ok
            // false.
            ok = true;
            break;
        }
    }
    // A partial list would make living sockets look closed, so it is dropped whole.
    if (!ok)
        out.clear();
    return ok;
}
