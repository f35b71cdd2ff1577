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

PendingCall QueueCall(QObject* receiver, std::function<void()> fn) {
    auto state = std::make_shared<PendingCall::State>();
    if (!receiver || !fn) {
        state->finish(false);
        return PendingCall(state);
    }
    auto guard = std::make_shared<DropGuard>(state);
    QMetaObject::invokeMethod(
        receiver,
        [fn = std::move(fn), guard = std::move(guard)] {
            fn();
            guard->state->finish(true);
        },
        Qt::QueuedConnection);
    return PendingCall(state);
}

bool BlockingCall(QObject* receiver, const std::function<void()>& fn) {
    if (!receiver)
        return false;
    if (receiver->thread() == QThread::currentThread()) {
        fn();
        return true;
    }
    // fn is captured by reference: this thread waits below until the call has run or is gone.
    return QueueCall(receiver, [&fn] { fn(); }).wait();
}
