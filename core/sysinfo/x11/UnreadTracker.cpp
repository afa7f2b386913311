// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Judging X clients not responding from samples of their connections' unread bytes.
#include "sysinfo/x11/UnreadTracker.h"

void CUnreadTracker::Sample(std::uint32_t connection, std::uint32_t queuedBytes, std::int64_t nowMs)
{
    auto [it, added] = m_connections.try_emplace(connection);
    State& s = it->second;
    if (added) {
        // Data already waiting at the first look: its age is unknown, so it counts from now.
        if (queuedBytes > 0)
            s.unreadSinceMs = nowMs;
    } else if (queuedBytes == 0) {
        s.unreadSinceMs.reset();
        s.judgedHung = false;
    } else if (queuedBytes >= s.queued) {
        // Nothing was taken from the queue. What it holds has waited at least since the last
        // sample when that sample saw data or a ping went out right after it.
        if (!s.unreadSinceMs)
            s.unreadSinceMs = (s.queued > 0 || s.pingsSinceSample > 0) ? s.sampleMs : nowMs;
    } else {
        // The client read; what is left arrived after, at an unknown time.
        s.unreadSinceMs = nowMs;
        s.judgedHung = false;
    }
    s.queued = queuedBytes;
    s.sampleMs = nowMs;
    s.pingsSinceSample = 0;
}

void CUnreadTracker::Pinged(std::uint32_t connection)
{
    auto it = m_connections.find(connection);
    if (it != m_connections.end())
        ++it->second.pingsSinceSample;
}

bool CUnreadTracker::HasReadSince(std::uint32_t connection, std::uint32_t queuedBytes) const
{
    auto it = m_connections.find(connection);
    if (it == m_connections.end())
        return true;
    const State& s = it->second;
    const std::uint64_t expected = static_cast<std::uint64_t>(s.queued) +
                                   static_cast<std::uint64_t>(s.pingsSinceSample) * kX11EventBytes;
    return queuedBytes < expected || (expected == 0 && queuedBytes == 0);
}

void CUnreadTracker::JudgeNow(std::uint32_t connection, std::uint32_t queuedBytes)
{
    auto it = m_connections.find(connection);
    if (it == m_connections.end())
        return;
    State& s = it->second;
    const bool waiting = s.queued > 0 || s.pingsSinceSample > 0;
    if (waiting && !HasReadSince(connection, queuedBytes))
        s.judgedHung = true;
}

std::optional<bool> CUnreadTracker::IsHung(std::uint32_t connection, std::int64_t nowMs) const
{
    auto it = m_connections.find(connection);
    if (it == m_connections.end())
        return std::nullopt;
    const State& s = it->second;
    if (s.judgedHung)
        return true;
    return s.unreadSinceMs && nowMs - *s.unreadSinceMs >= kHungAfterMs;
}

void CUnreadTracker::Forget(std::int64_t sinceMs)
{
    for (auto it = m_connections.begin(); it != m_connections.end();)
        it = it->second.sampleMs < sinceMs ? m_connections.erase(it) : std::next(it);
}
