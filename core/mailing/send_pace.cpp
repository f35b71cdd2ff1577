#include "core/mailing/send_pace.h"

#include <algorithm>
#include <thread>

CSendPace::CSendPace(int messagesPerMinute) {
    if (messagesPerMinute > 0)
        m_spacing = std::chrono::duration_cast<Clock::duration>(std::chrono::minutes(1)) /
                    messagesPerMinute;
}

CSendPace::Clock::duration CSendPace::DelayAt(Clock::time_point now) const {
    if (!m_lastStart || m_spacing == Clock::duration::zero())
        return Clock::duration::zero();
    const Clock::time_point next = *m_lastStart + m_spacing;
    return next > now ? next - now : Clock::duration::zero();
}

bool CSendPace::WaitForTurn(const std::atomic<int>* keepGoing) {
    // An abort is noticed within this step, short beside any wait a user would watch.
    constexpr auto kStep = std::chrono::milliseconds(20);
    for (;;) {
        if (keepGoing && keepGoing->load() == 0)
            return false;
        const Clock::time_point now = Clock::now();
        const Clock::duration delay = DelayAt(now);
        if (delay == Clock::duration::zero()) {
            Started(now);
            return true;
        }
        std::this_thread::sleep_for(keepGoing ? std::min<Clock::duration>(delay, kStep) : delay);
    }
}
