/*
 * Holds each delivery start back until both the even spacing and the one-minute window allow it.
 * waitForTurn asks delayAt, which only computes, and counts the granted start through started, so
 * its caller must not count that start again.
 */
#include "core/mailing/send_pace.h"

#include <algorithm>
#include <thread>

SendPace::SendPace(int messagesPerMinute) {
    if (messagesPerMinute > 0) {
        m_rate = messagesPerMinute;
        m_spacing = std::chrono::duration_cast<Clock::duration>(std::chrono::minutes(1)) /
                    messagesPerMinute;
    }
}

SendPace::Clock::duration SendPace::delayAt(Clock::time_point now) const {
    if (m_starts.empty() || m_rate == 0)
        return Clock::duration::zero();
    Clock::time_point next = m_starts.back() + m_spacing;
    // At 120 a minute, once 120 starts are held, the front lies 120 places before the next start,
    // which waits until 61 s after it.
    if (static_cast<int>(m_starts.size()) == m_rate)
        next = std::max(next, m_starts.front() + std::chrono::minutes(1) + kWindowMargin);
    return next > now ? next - now : Clock::duration::zero();
}

void SendPace::started(Clock::time_point when) {
    if (m_rate == 0)
        return;
    // Dropping the oldest keeps the size within m_rate, which the equality test in delayAt relies
    // on.
    if (static_cast<int>(m_starts.size()) == m_rate)
        m_starts.pop_front();
    m_starts.push_back(when);
}

bool SendPace::waitForTurn(const std::atomic<int>* keepGoing) {
    // An abort is noticed within this step, short beside any wait a user would watch.
    constexpr auto kStep = std::chrono::milliseconds(20);
    for (;;) {
        if (keepGoing && keepGoing->load() == 0)
            return false;
        const Clock::time_point now = Clock::now();
        const Clock::duration delay = delayAt(now);
        if (delay == Clock::duration::zero()) {
            started(now);
            return true;
        }
        std::this_thread::sleep_for(keepGoing ? std::min<Clock::duration>(delay, kStep) : delay);
    }
}
