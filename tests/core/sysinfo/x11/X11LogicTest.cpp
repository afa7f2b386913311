// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The parts of the X11 window services that need no X server: the socket-diagnostics parser,
// the unread-queue rules of the not-responding test, window owners.
#include <gtest/gtest.h>

#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "sysinfo/x11/UnixSocketDiag.h"
#include "sysinfo/x11/UnreadTracker.h"
#include "sysinfo/x11/WindowOwner.h"

namespace {

// Builds netlink answers the way the kernel lays them out.
class NetlinkBuffer {
public:
    // Appends one complete socket message: the fixed unix_diag_msg, then its attributes. An empty
    // name or a zero peer leaves that attribute out altogether, while the queue length is written
    // even when it is 0.
    void Socket(std::uint32_t inode, std::uint32_t peer, std::uint32_t rq, const std::string& name)
    {
        // The aligned size makes the first attribute start where a netlink reader looks for it,
        // right after the padded struct.
        std::vector<std::uint8_t> body(NLMSG_ALIGN(sizeof(unix_diag_msg)));
        unix_diag_msg msg{};
        msg.udiag_family = AF_UNIX;
        msg.udiag_ino = inode;
        std::memcpy(body.data(), &msg, sizeof msg);
        if (!name.empty())
            Attr(body, UNIX_DIAG_NAME, name.data(), name.size());
        if (peer)
            Attr(body, UNIX_DIAG_PEER, &peer, sizeof peer);
        unix_diag_rqlen q{rq, 0};
        Attr(body, UNIX_DIAG_RQLEN, &q, sizeof q);
        Message(SOCK_DIAG_BY_FAMILY, body);
    }
    void Done() { Message(NLMSG_DONE, std::vector<std::uint8_t>(4)); }
    // The payload is all zeros, so its error code is 0, which netlink also uses for an
    // acknowledgement; RejectsMalformedBuffers expects a refusal all the same.
    void Error() { Message(NLMSG_ERROR, std::vector<std::uint8_t>(sizeof(nlmsgerr))); }
    std::vector<std::uint8_t> bytes;

private:
    static void Attr(std::vector<std::uint8_t>& body, std::uint16_t type, const void* data,
                     std::size_t len)
    {
        // The length covers header and data but not the padding: an 18-byte name gives 22, yet
        // takes up 24 bytes in the body.
        nlattr a{static_cast<std::uint16_t>(NLA_HDRLEN + len), type};
        // Taken before the resize, as an offset and not a pointer, because growing the vector may
        // move its storage.
        const std::size_t at = body.size();
        body.resize(at + NLA_ALIGN(NLA_HDRLEN + len));
        std::memcpy(body.data() + at, &a, sizeof a);
        std::memcpy(body.data() + at + NLA_HDRLEN, data, len);
    }
    void Message(std::uint16_t type, const std::vector<std::uint8_t>& body)
    {
        nlmsghdr h{};
        // For the second socket of the first test the body is 16 bytes of struct, 8 of peer and 12
        // of queue length, so the message length is 16 + 36 = 52.
        h.nlmsg_len = static_cast<std::uint32_t>(NLMSG_HDRLEN + body.size());
        h.nlmsg_type = type;
        const std::size_t at = bytes.size();
        bytes.resize(at + NLMSG_ALIGN(h.nlmsg_len));
        std::memcpy(bytes.data() + at, &h, sizeof h);
        std::memcpy(bytes.data() + at + NLMSG_HDRLEN, body.data(), body.size());
    }
};

TEST(UnixSocketDiag, ParsesSocketsAndStopsAtDone)
{
    NetlinkBuffer b;
    // The explicit length 18 keeps the leading NUL that marks an abstract socket name. Built from
    // the bare literal the string would be empty, and Socket would leave the name out.
    b.Socket(100, 200, 0, std::string("\0/tmp/.X11-unix/X1", 18));
    b.Socket(200, 100, 64, "");
    b.Done();
    std::vector<UnixSocketInfo> out;
    bool done = false;
    ASSERT_TRUE(ParseUnixDiagMessages(b.bytes.data(), b.bytes.size(), out, done));
    EXPECT_TRUE(done);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].inode, 100u);
    EXPECT_EQ(out[0].peerInode, 200u);
    EXPECT_EQ(out[0].name, std::string("\0/tmp/.X11-unix/X1", 18));
    EXPECT_EQ(out[1].receiveQueue, 64u);
    EXPECT_TRUE(out[1].hasReceiveQueue);
}

// Each case but the last damages one field or the size of a copy of the same valid message, so a
// refusal can only come from that damage.
TEST(UnixSocketDiag, RejectsMalformedBuffers)
{
    NetlinkBuffer good;
    good.Socket(1, 2, 3, "name");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        auto b = good.bytes;
        // 56 of the 60 bytes remain while the header still says 60.
        b.resize(b.size() - 4);  // message longer than the buffer
        cases.push_back({"truncated message", b});
    }
    {
        auto b = good.bytes;
        const std::uint32_t huge = 0xFFFF;  // attribute claiming more than its message
        // Overwrites the length of the first attribute, the name, at offset 16 + 16 = 32. Only two
        // bytes are copied, so the attribute type behind it stays intact.
        std::memcpy(b.data() + NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(unix_diag_msg)), &huge, 2);
        cases.push_back({"attribute past its message", b});
    }
    {
        auto b = good.bytes;
        const std::uint32_t tiny = 4;  // shorter than a header
        std::memcpy(b.data(), &tiny, 4);
        cases.push_back({"message shorter than its header", b});
    }
    {
        NetlinkBuffer e;
        e.Error();
        cases.push_back({"netlink error", e.bytes});
    }
    for (const Case& c : cases) {
        std::vector<UnixSocketInfo> out;
        bool done = false;
        EXPECT_FALSE(ParseUnixDiagMessages(c.bytes.data(), c.bytes.size(), out, done)) << c.what;
    }
}

TEST(UnixSocketDiag, DumpsThisProcessSocketPair)
{
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    // What is written to sv[0] queues up at sv[1] and is left unread, so the dump must show 5
    // bytes on the other end, b.
    ASSERT_EQ(::write(sv[0], "12345", 5), 5);
    struct stat a {
    }, b{};
    ::fstat(sv[0], &a);
    ::fstat(sv[1], &b);
    std::vector<UnixSocketInfo> all;
    ASSERT_TRUE(DumpUnixSockets(all));
    // The dump also lists sockets of other processes. Without this flag the test would pass if the
    // pair were missing from it.
    bool found = false;
    for (const UnixSocketInfo& s : all) {
        if (s.inode == b.st_ino) {
            found = true;
            EXPECT_EQ(s.peerInode, a.st_ino);
            EXPECT_EQ(s.receiveQueue, 5u);
        }
    }
    EXPECT_TRUE(found);
    ::close(sv[0]);
    ::close(sv[1]);
}

// One connection's samples: (time ms, queued bytes, ping sent after the sample) and the verdict
// expected right after each sample.
struct Step {
    std::int64_t ms;
    std::uint32_t queued;
    // Sent after the verdict is checked, so it can only affect later steps.
    bool ping;
    bool hung;
};

TEST(UnreadTracker, VerdictsOverSampleSequences)
{
    // The sequences pin the limit at 5000 ms from the date given to the unread data. In the
    // shrinking case the drop from 96 to 64 at 2000 sets a new date: 6000 is only 4000 later and
    // passes, 7000 is hung. Dated from 1000, it would be hung at 6000 already.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a client that reads every ping",
         {{0, 0, true, false},
          {1000, 0, true, false},
          {6000, 0, true, false},
          {12000, 0, true, false}}},
        {"stopped after the first ping: dated from that ping",
         {{0, 0, true, false},
          {1000, 32, true, false},
          {4000, 128, true, false},
          {5000, 160, true, true},
          {6000, 192, true, true}}},
        {"reads again: running at once",
         {{0, 0, true, false},
          {3000, 32, true, false},
          {5000, 64, true, true},
          {6000, 0, true, false}}},
        {"data seen at the first look has no known age",
         {{0, 500, true, false}, {4000, 532, true, false}, {5000, 564, true, true}}},
        {"a shrinking queue means it read: the rest is dated anew",
         {{0, 0, true, false},
          {1000, 96, true, false},
          {2000, 64, true, false},
          {6000, 96, true, false},
          {7000, 128, true, true}}},
        {"without pings data is dated from the sample that first saw it",
         {{0, 0, false, false},
          {1000, 32, false, false},
          {5000, 32, false, false},
          {6000, 32, false, true}}},
        {"an empty queue without pings says nothing against it",
         {{0, 0, false, false}, {10000, 0, false, false}}},
    };
    for (const auto& c : cases) {
        CUnreadTracker t;
        // Before the first sample there is no verdict at all, which differs from "not hung".
        EXPECT_FALSE(t.IsHung(7, 0).has_value());
        for (const Step& s : c.steps) {
            t.Sample(7, s.queued, s.ms);
            EXPECT_EQ(t.IsHung(7, s.ms), s.hung) << c.what << " at " << s.ms;
            if (s.ping)
                t.Pinged(7);
        }
    }
}

TEST(UnreadTracker, OneShotWatchAndForgetting)
{
    CUnreadTracker t;
    t.Sample(1, 0, 0);
    t.Pinged(1);
    t.Sample(2, 0, 0);
    t.Pinged(2);
    EXPECT_FALSE(t.HasReadSince(1, 32));  // the ping still waits
    EXPECT_TRUE(t.HasReadSince(2, 0));
    // Gives a verdict at once from the bytes queued now: at 1000 ms the tracker would otherwise be
    // far from its 5000 ms limit.
    t.JudgeNow(1, 32);
    t.JudgeNow(2, 0);
    EXPECT_EQ(t.IsHung(1, 1000), true);
    EXPECT_EQ(t.IsHung(2, 1000), false);
    t.Sample(1, 64, 1000);  // still not reading: the judgement stands
    EXPECT_EQ(t.IsHung(1, 1000), true);
    t.Sample(1, 0, 2000);  // read: cleared
    EXPECT_EQ(t.IsHung(1, 2000), false);
    // Drops connections last sampled before the given time: 1 was sampled at 2000 and stays, 2 was
    // last sampled at 0 and goes.
    t.Forget(2000);
    EXPECT_TRUE(t.IsHung(1, 2000).has_value());
    EXPECT_FALSE(t.IsHung(2, 2000).has_value());
}

TEST(WindowOwner, ClientMachineAndProcess)
{
    // One trailing NUL is tolerated, but a prefix such as "bo" or a longer name is not a match.
    const struct {
        std::string value;
        bool local;
    } machines[] = {
        {"box", true}, {std::string("box\0", 4), true}, {"box.example", false}, {"bo", false},
        {"", false},   {std::string("\0", 1), false},
    };
    for (const auto& m : machines)
        EXPECT_EQ(ClientMachineIsLocal(m.value, "box"), m.local) << m.value;

    // A nonzero first id wins whatever the flag says. The second counts only when the flag is
    // true, and 0 is treated like a missing id.
    EXPECT_EQ(ResolveWindowProcess(41, 42, true), 41u);
    EXPECT_EQ(ResolveWindowProcess(41, 42, false), 41u);
    EXPECT_EQ(ResolveWindowProcess(std::nullopt, 42, true), 42u);
    EXPECT_EQ(ResolveWindowProcess(std::nullopt, 42, false), kNoProcess);
    EXPECT_EQ(ResolveWindowProcess(0, 42, true), 42u);
    EXPECT_EQ(ResolveWindowProcess(std::nullopt, 0, true), kNoProcess);
    EXPECT_EQ(ResolveWindowProcess(std::nullopt, std::nullopt, true), kNoProcess);
}

TEST(WindowOwner, OwnerCyclesAreBroken)
{
    // Each entry is the index of that window's owner, and N means none. In {1, 2, 1} window 0
    // leads into the loop between 1 and 2; only the link from 2 back to 1 is cut, so 0 keeps its
    // owner.
    const std::size_t N = kNoIndex;
    const struct {
        const char* what;
        std::vector<std::size_t> owners, expected;
    } cases[] = {
        {"a forest stays", {N, 0, 0, 1}, {N, 0, 0, 1}},
        {"self owner", {0, N}, {N, N}},
        {"two-cycle: the later link goes", {1, 0}, {1, N}},
        {"three-cycle behind an unvisited window", {1, 2, 1}, {1, 2, N}},
        {"owner out of range", {7, N}, {N, N}},
    };
    for (const auto& c : cases) {
        // BreakOwnerCycles edits the array in place, so it gets a copy of the const case.
        std::vector<std::size_t> owners = c.owners;
        BreakOwnerCycles(owners.size(), owners.data());
        EXPECT_EQ(owners, c.expected) << c.what;
    }
}

}  // namespace
