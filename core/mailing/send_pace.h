#pragma once
// The pace limit of a send run: at most "Messages per minute" deliveries a minute ("Send
// Options"; 0, the default, sets no limit). Mail providers refuse or throttle a sender that goes
// faster, so the worker spaces the starts of its deliveries evenly, 60 s / the rate apart; the
// first delivery of a run never waits.
//
//     CSendPace pace(GetProfileInt(profile::MessagesPerMinute));   // 120: 500 ms apart
//     if (!pace.WaitForTurn(&sending))   // polls the flag: Abort send ends the wait at once
//         return;
//     deliver(...);                      // WaitForTurn counted this start
//
// The computations take the time as an argument, so tests give them any clock they like.
#include <atomic>
#include <chrono>
#include <optional>

class CSendPace {
public:
    using Clock = std::chrono::steady_clock;

    // A rate of 0 or below sets no limit.
    explicit CSendPace(int messagesPerMinute);

    // The time between two delivery starts; zero without a limit.
    Clock::duration spacing() const { return m_spacing; }

    // How long a delivery that would start at now has to wait; zero for the first one and
    // without a limit.
    Clock::duration DelayAt(Clock::time_point now) const;
    // Counts a delivery that starts at when.
    void Started(Clock::time_point when) { m_lastStart = when; }

    // Waits until the next delivery may start and counts it as started. While it waits it looks
    // at keepGoing (when given) every few milliseconds; once that is 0 it returns false at once
    // and counts nothing.
    bool WaitForTurn(const std::atomic<int>* keepGoing = nullptr);

private:
    Clock::duration m_spacing{};
    std::optional<Clock::time_point> m_lastStart;
};
