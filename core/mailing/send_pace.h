#pragma once
// The pace limit of a send run: at most "Messages per minute" deliveries a minute ("Send
// Options"; 0, the default, sets no limit). Mail providers refuse or throttle a sender that goes
// faster, so the worker spaces the starts of its deliveries evenly, 60 s / the rate apart; the
// first delivery of a run never waits. Even spacing alone lets rate + 1 starts fall into one
// minute counted from a start (the first and the last of them exactly 60 s apart), and a provider
// counts when a message arrives, which varies with the connection; so a start also waits until the
// one rate places before it is more than kWindowMargin past a minute old. Any 60-second window
// then holds at most rate starts.
//
//     SendPace pace(GetProfileInt(profile::MessagesPerMinute));   // 120: 500 ms apart
//     if (!pace.waitForTurn(&sending))   // polls the flag: Abort send ends the wait at once
//         return;
//     deliver(...);                      // waitForTurn counted this start
//
// The computations take the time as an argument, so tests give them any clock they like.
#include <atomic>
#include <chrono>
#include <deque>

class SendPace {
public:
    using Clock = std::chrono::steady_clock;
    // How much more than a minute lies between a start and the one rate places after it.
    static constexpr std::chrono::seconds kWindowMargin{1};

    // A rate of 0 or below sets no limit.
    explicit SendPace(int messagesPerMinute);

    // The time between two delivery starts; zero without a limit.
    Clock::duration spacing() const { return m_spacing; }

    // How long a delivery that would start at now has to wait; zero for the first one and
    // without a limit.
    Clock::duration delayAt(Clock::time_point now) const;
    // Counts a delivery that starts at when.
    void started(Clock::time_point when);

    // Waits until the next delivery may start and counts it as started. While it waits it looks
    // at keepGoing (when given) every few milliseconds; once that is 0 it returns false at once
    // and counts nothing.
    bool waitForTurn(const std::atomic<int>* keepGoing = nullptr);

private:
    Clock::duration m_spacing{};
    int m_rate = 0;
    // The starts of the last minute and more, up to rate of them, oldest first.
    std::deque<Clock::time_point> m_starts;
};
