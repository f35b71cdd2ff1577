#include "core/platform/window_message.h"

#include "core/platform/cross_thread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

struct MessageTarget::Impl {
    Handler handler;
    std::atomic<bool> alive{true};
    QObject* context = nullptr; // lives in the owner thread; its queued calls run the handler
    QThread* owner = nullptr;
};

namespace {

// Every live target by handle. Calls are queued while this lock is held, and a target leaves the
// table under the same lock before its context is deleted, so a call never reaches a dead context.
struct TargetTable {
    std::mutex lock;
    std::unordered_map<HWND, std::shared_ptr<MessageTarget::Impl>> targets;
    HWND next = 0x1000;
};

TargetTable& table() {
    static TargetTable* t = new TargetTable; // never destroyed: targets may outlive static teardown
    return *t;
}

std::shared_ptr<MessageTarget::Impl> findTarget(HWND hwnd) {
    auto& t = table();
    auto it = t.targets.find(hwnd);
    return it == t.targets.end() ? nullptr : it->second;
}

// Queues fn to the target's thread, run only while the target is alive; the table's lock must be
// held.
PendingCall queueToTarget(const std::shared_ptr<MessageTarget::Impl>& target,
                          std::function<void()> fn) {
    return queueCall(target->context, [target, fn = std::move(fn)] {
        if (target->alive.load())
            fn();
    });
}

// Runs fn on the target's thread and waits: directly when already there.
bool callTarget(HWND hwnd, const std::function<void()>& fn) {
    auto& t = table();
    PendingCall pending;
    {
        std::unique_lock guard(t.lock);
        auto target = findTarget(hwnd);
        if (!target)
            return false;
        if (target->owner == QThread::currentThread()) {
            guard.unlock();
            fn();
            return true;
        }
        // fn is taken by reference: this thread waits below until the call ran or was dropped.
        pending = queueToTarget(target, [&fn] { fn(); });
    }
    return pending.wait();
}

} // namespace

MessageTarget::MessageTarget(Handler handler) : m_impl(std::make_shared<Impl>()) {
    m_impl->handler = std::move(handler);
    m_impl->context = new QObject;
    m_impl->owner = QThread::currentThread();
    auto& t = table();
    std::lock_guard guard(t.lock);
    m_hwnd = ++t.next;
    t.targets.emplace(m_hwnd, m_impl);
}

MessageTarget::~MessageTarget() {
    // Calls run on the owner thread; only there can the target know none is running right now.
    if (QThread::currentThread() != m_impl->owner) {
        std::fprintf(stderr, "MessageTarget %lu destroyed outside the thread that owns it\n",
                     static_cast<unsigned long>(m_hwnd));
        std::abort();
    }
    auto& t = table();
    {
        std::lock_guard guard(t.lock);
        t.targets.erase(m_hwnd);
        m_impl->alive = false;
    }
    // Pending calls for the context are deleted with it, which wakes their senders with 0.
    delete m_impl->context;
    m_impl->context = nullptr;
}

bool IsWindow(HWND hwnd) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    return hwnd != 0 && t.targets.count(hwnd) != 0;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    std::shared_ptr<MessageTarget::Impl> target;
    {
        std::lock_guard guard(table().lock);
        target = findTarget(hwnd);
    }
    if (!target)
        return 0;
    callTarget(hwnd, [&] { result = target->handler(msg, wParam, lParam); });
    return result;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto target = findTarget(hwnd);
    if (!target)
        return FALSE;
    MessageTarget::Impl* raw = target.get();
    queueToTarget(target, [raw, msg, wParam, lParam] { raw->handler(msg, wParam, lParam); });
    return TRUE;
}

bool callOnTarget(HWND hwnd, const std::function<void()>& fn) {
    return callTarget(hwnd, fn);
}

BOOL postToTarget(HWND hwnd, std::function<void()> fn) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto target = findTarget(hwnd);
    if (!target)
        return FALSE;
    queueToTarget(target, std::move(fn));
    return TRUE;
}

bool onTargetThread(HWND hwnd) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    const auto target = findTarget(hwnd);
    return target && target->owner == QThread::currentThread();
}

void PumpMessages(int n) {
    for (int i = 0; i < n; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
