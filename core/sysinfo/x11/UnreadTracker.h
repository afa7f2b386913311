// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The not-responding test on X11: whether a client reads its X connection.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

// The not-responding test on X11, from the outside: whether a client reads its X connection.
//
// A client that is not the window manager cannot see the answers to _NET_WM_PING (they go to the
// root window, to the window manager), but the kernel shows how many bytes wait unread in the
// receive queue of the client's socket. Each snapshot samples that queue for every watched
// connection and then pings the client, so a client that does not read is left holding at least
// the ping. A connection has held unread data continuously while every sample since has seen a
// queue that was not empty and did not shrink; the data is dated from the sample after which it
// was first seen held (the ping sent then), or from the first sample that saw it when nothing was
// sent. A connection that held unread data continuously for kHungAfterMs is not responding.
//
// Times are milliseconds of a monotonic clock, given by the caller, so the rules are testable.
class CUnreadTracker {
public:
    static constexpr std::int64_t kHungAfterMs = 5000;

    // Records a sample of one connection's receive queue (bytes), taken at nowMs.
    void Sample(std::uint32_t connection, std::uint32_t queuedBytes, std::int64_t nowMs);
    // Records that a message was sent to the connection's client after its last sample.
    void Pinged(std::uint32_t connection);
    // A one-shot caller that watched up to nowMs: a connection still holding what was sent or
    // waiting at its last sample has not read during the whole watch and is judged not responding.
    void JudgeNow(std::uint32_t connection, std::uint32_t queuedBytes);
    // True when the connection has held unread data for kHungAfterMs at nowMs (or was judged so
    // by JudgeNow since it last read); empty for a connection never sampled.
    std::optional<bool> IsHung(std::uint32_t connection, std::int64_t nowMs) const;
    // Whether the connection read after its last sample: its queue now is below what it held
    // then plus what was sent to it since.
    bool HasReadSince(std::uint32_t connection, std::uint32_t queuedBytes) const;
    // Forgets the connections not sampled at or after sinceMs (closed connections).
    void Forget(std::int64_t sinceMs);
    void Clear() { m_connections.clear(); }

private:
    struct State {
        std::uint32_t queued = 0;
        std::int64_t sampleMs = 0;
        std::uint32_t pingsSinceSample = 0;
        std::optional<std::int64_t> unreadSinceMs;
        bool judgedHung = false;
    };
    std::unordered_map<std::uint32_t, State> m_connections;
};

// Bytes one X event takes in a connection: a ping adds this much to the queue of a client that
// does not read.
inline constexpr std::uint32_t kX11EventBytes = 32;
