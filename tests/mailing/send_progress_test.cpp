// The figures a running send shows: the time left from the pace so far, its text, the records a
// send walks, and the spacing of the pace limit.
#include "core/mailing/send_pace.h"
#include "core/mailing/send_progress.h"
#include "core/records/record_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(SendProgress, TimeLeftFollowsThePaceSoFar) {
    struct Case {
        const char* what;
        int done, total;
        std::chrono::nanoseconds walked, since, spacing;
        std::optional<long long> left; // seconds
    };
    const Case cases[] = {
        {"nothing done yet: unknown", 0, 10, 0s, 5s, 0s, std::nullopt},
        {"2 records in 10 s, 8 left", 2, 10, 10s, 0s, 0s, 40},
        {"time since the last record counts as spent", 2, 10, 10s, 3s, 0s, 37},
        {"a long wait holds at one record's share", 2, 10, 10s, 15s, 0s, 35},
        {"never below zero", 2, 3, 10s, 60s, 0s, 0},
        {"all done", 5, 5, 10s, 0s, 0s, 0},
        {"partial seconds round up", 3, 4, 1s, 0s, 0s, 1},
        {"the pace limit is the least a record takes", 1, 11, 50ms, 0s, 500ms, 5},
        {"a slower pace than the limit wins", 1, 11, 2s, 0s, 500ms, 20},
        {"more done than counted at the start", 12, 10, 12s, 0s, 0s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto left = estimateTimeLeft(c.done, c.total, c.walked, c.since, c.spacing);
        ASSERT_EQ(left.has_value(), c.left.has_value());
        if (left) {
            EXPECT_EQ(left->count(), *c.left);
        }
    }
}

TEST(SendProgress, TextsForTheBarAndTheConsole) {
    EXPECT_EQ(formatTimeLeft(0s), "0:00");
    EXPECT_EQ(formatTimeLeft(7s), "0:07");
    EXPECT_EQ(formatTimeLeft(725s), "12:05");
    EXPECT_EQ(formatTimeLeft(3725s), "1:02:05");
    EXPECT_EQ(formatTimeLeft(-3s), "0:00");
    SendProgress p;
    p.done = 3;
    p.total = 10;
    EXPECT_EQ(formatSendProgress(p), "3 of 10");
    p.timeLeft = 42s;
    EXPECT_EQ(formatSendProgress(p), "3 of 10, 0:42 left");
}

TEST(SendProgress, ASnapshotOfTheReport) {
    SendReport report;
    report.total = 4;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(progressOf(report, start).walking); // still waiting for the mail mutex

    report.walkStarted = reportTime(start);
    SendProgress p = progressOf(report, start + 1s);
    EXPECT_TRUE(p.walking);
    EXPECT_EQ(p.done, 0);
    EXPECT_EQ(p.total, 4);
    EXPECT_FALSE(p.timeLeft);

    report.sent = 1;
    report.failed = 1;
    report.lastCounted = reportTime(start + 4s);
    p = progressOf(report, start + 5s);
    EXPECT_EQ(p.done, 2);
    ASSERT_TRUE(p.timeLeft);
    EXPECT_EQ(p.timeLeft->count(), 3); // 2 s a record, 2 left, 1 s of it spent

    report.end = SendReport::End::Finished;
    EXPECT_FALSE(progressOf(report, start + 6s).walking);
}

TEST(SendProgress, WhileTheRunWaitsForAnAnswerNoTimeRunsDownAndTheWaitCountsForNothing) {
    SendReport report;
    report.total = 4;
    const Clock::time_point start = Clock::now();
    report.walkStarted = reportTime(start);
    report.failed = 1;
    countedAt(report, start + 2s); // 2 s a record, 3 left: 6 s
    {
        SendWaitScope waiting(&report); // the send exception question, say
        const SendProgress p = progressOf(report, start + 50s);
        EXPECT_TRUE(p.walking);
        EXPECT_TRUE(p.waiting);
        EXPECT_FALSE(p.timeLeft);
        EXPECT_EQ(formatSendProgress(p), "1 of 4, waiting for an answer");
    }
    EXPECT_FALSE(progressOf(report, start + 100s).waiting);
    // Say the answer took 98 s: right after it the estimate stands where it stood before.
    report.waitedNs = std::chrono::nanoseconds(98s).count();
    SendProgress p = progressOf(report, start + 100s);
    ASSERT_TRUE(p.timeLeft);
    EXPECT_EQ(p.timeLeft->count(), 6);
    // The next record took 2 s beside the wait: still 2 s a record, 2 left.
    report.sent = 1;
    countedAt(report, start + 102s);
    p = progressOf(report, start + 102s);
    ASSERT_TRUE(p.timeLeft);
    EXPECT_EQ(p.timeLeft->count(), 4);
}

TEST(SendProgress, CountsTheRecordsASendWalks) {
    RecordList list;
    list.setLoadBuffer(
        {{"Ann;a@x.test", 1, 0}, {"Bob;b@x.test", 0, 0}, {"", 1, 0}, {"Cy;c@x.test", 1, 1}});
    list.TransferLoadedRecords();
    EXPECT_EQ(countSendableRecords(list), 2);
}

TEST(SendPace, SpacesDeliveryStartsEvenly) {
    EXPECT_EQ(SendPace(0).spacing(), Clock::duration::zero());
    EXPECT_EQ(SendPace(-5).spacing(), Clock::duration::zero());
    EXPECT_EQ(SendPace(120).spacing(), 500ms);
    EXPECT_EQ(SendPace(1).spacing(), 60s);
    EXPECT_EQ(SendPace(7).spacing(), std::chrono::duration_cast<Clock::duration>(60s) / 7);

    const Clock::time_point t0 = Clock::now();
    SendPace pace(120);
    EXPECT_EQ(pace.delayAt(t0), Clock::duration::zero()); // the first never waits
    pace.started(t0);
    EXPECT_EQ(pace.delayAt(t0 + 100ms), 400ms);
    EXPECT_EQ(pace.delayAt(t0 + 500ms), Clock::duration::zero());
    EXPECT_EQ(pace.delayAt(t0 + 2s), Clock::duration::zero()); // a slow delivery gains nothing

    SendPace unlimited(0);
    unlimited.started(t0);
    EXPECT_EQ(unlimited.delayAt(t0), Clock::duration::zero());
}

TEST(SendPace, NoSixtySecondWindowHoldsMoreStartsThanTheRate) {
    // Each start as early as the pace lets it, after deliveries of varying length; then every
    // window of 60 s that begins at a start (the fullest ones do) is counted, both ends included.
    for (const int rate : {1, 2, 7, 60, 120}) {
        SendPace pace(rate);
        std::vector<Clock::time_point> starts;
        Clock::time_point now = Clock::now();
        for (int i = 0; i < 3 * rate + 3; ++i) {
            now += pace.delayAt(now);
            pace.started(now);
            starts.push_back(now);
            now += std::chrono::milliseconds((i * 37) % 300); // the delivery itself
        }
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const auto inWindow =
                std::count_if(starts.begin() + static_cast<std::ptrdiff_t>(i), starts.end(),
                              [&](Clock::time_point t) { return t <= starts[i] + 60s; });
            EXPECT_LE(inWindow, rate) << "rate " << rate << ", window from start " << i;
        }
        // And no slower than a minute and the margin for each rate starts.
        EXPECT_LE(starts.back() - starts.front(),
                  (60s + SendPace::kWindowMargin) * (static_cast<int>(starts.size()) / rate + 1));
    }
}

TEST(SendPace, AnAbortEndsTheWaitAtOnce) {
    SendPace pace(1); // a minute between deliveries
    std::atomic<int> sending{1};
    EXPECT_TRUE(pace.waitForTurn(&sending)); // the first delivery
    std::thread abort([&] {
        std::this_thread::sleep_for(50ms);
        sending = 0;
    });
    EXPECT_FALSE(pace.waitForTurn(&sending)); // returns long before the minute is up
    abort.join();
    // The wait that was given up counted nothing: the next one still waits for the same slot.
    EXPECT_GT(pace.delayAt(Clock::now()), 50s);
}

} // namespace
