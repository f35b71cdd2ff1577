/*
 * Tests calls from one thread to another, both as numbered window messages and as typed lambdas.
 * The test's main thread owns the targets and receivers, so a worker's blocking call completes
 * when that thread pumps its events or destroys the receiver. Hence the order in most worker
 * tests: start the worker, pump until it sets its flag, then join. Joining first would leave both
 * threads waiting for each other. The remaining tests cover posted calls, dead handles and the
 * rule that a target dies on its owner's thread.
 */
#include "core/platform/cross_thread.h"
#include "core/platform/messages.h"
#include "core/platform/window_message.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the Qt event loop of this (the UI) thread until done is set.
void pumpUntil(const std::atomic<bool>& done) {
    // Pumping is what lets a blocked worker go on, so a plain wait on the flag would hang.
    // processEvents returns once nothing is pending, so the loop looks at the flag again without
    // needing an event.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(WindowMessage, NumbersStartAt2024) {
    EXPECT_EQ(WM_SEND_STATUS, 2024u);
    EXPECT_EQ(WM_NEXT_RECORD, 2025u);
    EXPECT_EQ(WM_TEMPLATE_ERROR, 2026u);
    EXPECT_EQ(WM_SET_RECORD_STATE, 2027u);
    EXPECT_EQ(WM_PREVIEW_RECORD, 2028u);
    EXPECT_EQ(WM_PREVIEW_FIELD, 2029u);
    // The sequence has a gap here: 2030 is not among these messages.
    EXPECT_EQ(WM_EDIT_LOST_FOCUS, 2031u);
}

TEST(WindowMessage, SendFromWorkerRunsHandlerOnOwningThreadAndReturnsItsResult) {
    QThread* handlerThread = nullptr;
    MessageTarget target([&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        handlerThread = QThread::currentThread();
        // The three arguments land in separate digits, so a swapped or lost one shows: 1000 + 2 *
        // 10 + 3 = 1023.
        return static_cast<LRESULT>(msg) + static_cast<LRESULT>(w) * 10 + l;
    });
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::thread worker([&] {
        // result needs no atomic: it is written before done is set and read after the join.
        result = SendMessage(target.hwnd(), 1000, 2, 3);
        done = true;
    });
    pumpUntil(done);
    worker.join();
    EXPECT_EQ(result, 1023);
    EXPECT_EQ(handlerThread, QThread::currentThread());
}

TEST(WindowMessage, SendOnOwnThreadIsADirectCall) {
    int calls = 0;
    MessageTarget target([&](UINT, WPARAM, LPARAM) -> LRESULT { return ++calls; });
    // Nothing pumps here, so a send that queued its call and waited would never return.
    EXPECT_EQ(SendMessage(target.hwnd(), 1, 0, 0), 1);
    EXPECT_EQ(calls, 1);
}

TEST(WindowMessage, DeadHandleGetsNothingAndReturnsZero) {
    int calls = 0;
    HWND hwnd = 0;
    {
        MessageTarget target([&](UINT, WPARAM, LPARAM) -> LRESULT { return ++calls; });
        // The handle is a plain value that outlives the target, which is what the checks after
        // this block rely on.
        hwnd = target.hwnd();
        EXPECT_TRUE(IsWindow(hwnd));
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(SendMessage(hwnd, 1, 0, 0), 0);
    EXPECT_EQ(PostMessage(hwnd, 1, 0, 0), FALSE);
    EXPECT_EQ(SendMessage(0, 1, 0, 0), 0);
    // A worker must get its 0 without help, since this thread is in join and handles no events
    // meanwhile.
    std::thread([&] { EXPECT_EQ(SendMessage(hwnd, 1, 0, 0), 0); }).join();
    EXPECT_EQ(calls, 0);
}

TEST(WindowMessage, PendingSendIsReleasedWithZeroWhenTargetDies) {
    std::atomic<bool> sent{false};
    auto target =
        std::make_unique<MessageTarget>([](UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
    const HWND hwnd = target->hwnd();
    LRESULT result = -1;
    std::thread worker([&] {
        // Set before the call, because SendMessage blocks; the flag tells just that the call is
        // about to start, hence the sleep below.
        sent = true;
        result = SendMessage(hwnd, 1, 0, 0);
    });
    while (!sent)
        std::this_thread::yield();
    // Give the worker time to queue its call, then destroy the target without pumping.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // If destruction did not release the waiting worker, the join would never return.
    target.reset();
    worker.join();
    // 0 is the answer for a call released unhandled and 5 the handler's own. The initial -1 would
    // mean that no result was stored.
    EXPECT_TRUE(result == 0 || result == 5);
}

TEST(WindowMessage, PostQueuesUntilMessagesArePumped) {
    std::vector<int> seen;
    MessageTarget target([&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        seen.push_back(static_cast<int>(msg));
        return 0;
    });
    EXPECT_EQ(PostMessage(target.hwnd(), 7, 0, 0), TRUE);
    EXPECT_EQ(PostMessage(target.hwnd(), 8, 0, 0), TRUE);
    // Unlike a send, a post to the own thread does not call the handler at once.
    EXPECT_TRUE(seen.empty());
    PumpMessages(1);
    EXPECT_EQ(seen, (std::vector<int>{7, 8}));
}

TEST(CrossThread, ABlockingCallRunsOnTheReceiversThreadAndReturnsItsResult) {
    QObject receiver;
    std::atomic<bool> done{false};
    std::optional<int> answer;
    QThread* ranOn = nullptr;
    std::thread worker([&] {
        answer = blockingCallFor(&receiver, [&] {
            ranOn = QThread::currentThread();
            return 42;
        });
        done = true;
    });
    pumpUntil(done);
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_EQ(blockingCallFor(&receiver, [] { return 7; }), 7); // same thread: a direct call
}

TEST(CrossThread, ACallWhoseReceiverGoesFirstIsDroppedAndItsWaiterReleased) {
    auto receiver = std::make_unique<QObject>();
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    bool ran = false;
    // The lambda copies the shared pointer. Once the local one is reset, the queued call is the
    // sole owner, so watch expires exactly when that call is destroyed.
    PendingCall pending = queueCall(receiver.get(), [&ran, captured] { ran = true; });
    captured.reset();
    EXPECT_FALSE(watch.expired()); // the queued call holds what it captured
    receiver.reset();
    EXPECT_TRUE(watch.expired()); // and lets go of it unrun
    // The wait returns at once, and false says that the call did not run.
    EXPECT_FALSE(pending.wait());
    PumpMessages(1);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(queueCall(nullptr, [&] { ran = true; }).wait());
    EXPECT_FALSE(ran);
}

TEST(CrossThread, TypedCallsToATargetRunOnItsThreadOrNotAtAll) {
    MessageTarget target([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    std::vector<std::string> seen;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const std::string text = "typed";
        // text is captured by reference, which relies on callOnTarget returning only after the
        // lambda has run.
        EXPECT_TRUE(callOnTarget(target.hwnd(), [&] { seen.push_back(text); }));
        done = true;
    });
    pumpUntil(done);
    worker.join();
    EXPECT_EQ(postToTarget(target.hwnd(), [&] { seen.push_back("posted"); }), TRUE);
    PumpMessages(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"typed", "posted"}));
    EXPECT_FALSE(callOnTarget(0, [&] { seen.push_back("none"); }));
    EXPECT_EQ(postToTarget(0, [&] { seen.push_back("none"); }), FALSE);

    auto gone = std::make_unique<MessageTarget>([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    // TRUE says that the call was queued, not that it will run: the target goes before the next
    // pump, and seen keeps its two entries.
    EXPECT_EQ(postToTarget(gone->hwnd(), [&] { seen.push_back("late"); }), TRUE);
    gone.reset();
    PumpMessages(1);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(CrossThreadDeathTest, ATargetDestroyedOutsideItsOwnerThreadStopsTheProgram) {
    // In this style the child process starts the test binary afresh and runs just this test,
    // instead of going on from a fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto target =
                std::make_unique<MessageTarget>([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
            std::thread([&] { target.reset(); }).join();
        },
        "destroyed outside the thread that owns it");
}
