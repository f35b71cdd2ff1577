#include "core/platform/cross_thread.h"

#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

struct PendingCall::State {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;

    void finish(bool hasRun) {
        std::lock_guard guard(lock);
        if (finished)
            return;
        finished = true;
        ran = hasRun;
        done.notify_all();
    }
};

namespace {

// Qt's event queue orders the queued call after the code that posted it, through locks inside
// Qt that ThreadSanitizer cannot see when Qt itself is not instrumented. A ThreadSanitizer build
// (.ci/run) says so here, so that it reports the races of the program, not that hand-over.
#if defined(__SANITIZE_THREAD__)
#define BREVOLIN_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BREVOLIN_TSAN 1
#endif
#endif
#ifdef BREVOLIN_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

// The last capture of a queued call. Once it has been moved into Qt's copy of the call, everything
// captured before it is written: release on the receiver's thread, which acquires before the call
// runs or is dropped, as Qt's queue of that thread does. After running, the receiver releases the
// call itself: the poster may be the one that deletes Qt's copy (its reference goes last).
thread_local void* t_postingTo = nullptr;
thread_local void* t_postedCall = nullptr;

void tsanRelease([[maybe_unused]] void* key) {
#ifdef BREVOLIN_TSAN
    __tsan_release(key);
#endif
}

void tsanAcquire([[maybe_unused]] void* key) {
#ifdef BREVOLIN_TSAN
    __tsan_acquire(key);
#endif
}

struct HandOver {
    HandOver() = default;
    HandOver(HandOver&&) noexcept {
        if (t_postingTo)
            tsanRelease(t_postingTo);
    }
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;
    HandOver& operator=(HandOver&&) = delete;
    // The poster's copies go while it posts; Qt's copy goes on the receiver's thread, or on the
    // poster's once the receiver is done with it.
    ~HandOver() {
        if (t_postingTo)
            tsanAcquire(t_postedCall);
        else
            received();
    }
    static void received() { tsanAcquire(QThread::currentThread()); }
};

// Travels with the queued function; when the function is destroyed without having run (its
// receiver went first), this releases the waiter with "not run".
struct DropGuard {
    explicit DropGuard(std::shared_ptr<PendingCall::State> s) : state(std::move(s)) {}
    DropGuard(const DropGuard&) = delete;
    DropGuard& operator=(const DropGuard&) = delete;
    ~DropGuard() { state->finish(false); }
    std::shared_ptr<PendingCall::State> state;
};

} // namespace

bool PendingCall::wait() const {
    if (!m_state)
        return false;
    std::unique_lock guard(m_state->lock);
    m_state->done.wait(guard, [&] { return m_state->finished; });
    return m_state->ran;
}

PendingCall queueCall(QObject* receiver, std::function<void()> fn) {
    auto state = std::make_shared<PendingCall::State>();
    if (!receiver || !fn) {
        state->finish(false);
        return PendingCall(state);
    }
    auto guard = std::make_shared<DropGuard>(state);
    t_postingTo = receiver->thread();
    t_postedCall = guard.get();
    QMetaObject::invokeMethod(
        receiver,
        [fn = std::move(fn), guard = std::move(guard), handOver = HandOver()] {
            HandOver::received();
            fn();
            guard->state->finish(true);
            tsanRelease(guard.get());
        },
        Qt::QueuedConnection);
    t_postingTo = nullptr;
    t_postedCall = nullptr;
    return PendingCall(state);
}

bool blockingCall(QObject* receiver, const std::function<void()>& fn) {
    if (!receiver)
        return false;
    if (receiver->thread() == QThread::currentThread()) {
        fn();
        return true;
    }
    // fn is captured by reference: this thread waits below until the call has run or is gone.
    return queueCall(receiver, [&fn] { fn(); }).wait();
}
