#include "platform/window_message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace {

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// What a blocked sender waits on. The call event signals it when the handler has run, or with 0
// when the event is thrown away because its target went away first.
struct Reply {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    LRESULT result = 0;

    void finish(LRESULT value) {
        std::lock_guard guard(lock);
        if (finished)
            return;
        result = value;
        finished = true;
        done.notify_all();
    }
};

} // namespace

struct MessageTarget::Impl {
    Handler handler;
    std::atomic<bool> alive{true};
    QObject* context = nullptr; // lives in the target's thread; receives the call events
};

namespace {

class CallEvent : public QEvent {
public:
    CallEvent(std::shared_ptr<MessageTarget::Impl> target, UINT msg, WPARAM w, LPARAM l,
              std::shared_ptr<Reply> reply)
        : QEvent(kCallEvent), m_target(std::move(target)), m_msg(msg), m_w(w), m_l(l),
          m_reply(std::move(reply)) {}
    ~CallEvent() override {
        if (m_reply)
            m_reply->finish(0);
    }

    void deliver() {
        LRESULT result = 0;
        if (m_target->alive.load())
            result = m_target->handler(m_msg, m_w, m_l);
        if (m_reply)
            m_reply->finish(result);
    }

private:
    std::shared_ptr<MessageTarget::Impl> m_target;
    UINT m_msg;
    WPARAM m_w;
    LPARAM m_l;
    std::shared_ptr<Reply> m_reply;
};

class CallContext : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == kCallEvent) {
            static_cast<CallEvent*>(e)->deliver();
            return true;
        }
        return QObject::event(e);
    }
};

// Every live target by handle. Events are posted while this lock is held, and a target leaves the
// table under the same lock before its context is deleted, so a post never reaches a dead context.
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

// Queues a call to the target on its thread; the table's lock must be held.
void postCall(std::shared_ptr<MessageTarget::Impl> target, UINT msg, WPARAM w, LPARAM l,
              std::shared_ptr<Reply> reply) {
    QObject* context = target->context;
    QCoreApplication::postEvent(context,
                                new CallEvent(std::move(target), msg, w, l, std::move(reply)));
}

} // namespace

MessageTarget::MessageTarget(Handler handler) : m_impl(std::make_shared<Impl>()) {
    m_impl->handler = std::move(handler);
    m_impl->context = new CallContext;
    auto& t = table();
    std::lock_guard guard(t.lock);
    m_hwnd = ++t.next;
    t.targets.emplace(m_hwnd, m_impl);
}

MessageTarget::~MessageTarget() {
    auto& t = table();
    {
        std::lock_guard guard(t.lock);
        t.targets.erase(m_hwnd);
        m_impl->alive = false;
    }
    // Pending events for the context are deleted with it, which wakes their senders with 0. An
    // event being delivered right now runs on this same thread, so none is in flight here.
    delete m_impl->context;
    m_impl->context = nullptr;
}

bool IsWindow(HWND hwnd) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    return hwnd != 0 && t.targets.count(hwnd) != 0;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& t = table();
    auto reply = std::make_shared<Reply>();
    {
        std::unique_lock guard(t.lock);
        auto target = findTarget(hwnd);
        if (!target)
            return 0;
        if (target->context->thread() == QThread::currentThread()) {
            guard.unlock();
            return target->handler(msg, wParam, lParam);
        }
        postCall(std::move(target), msg, wParam, lParam, reply);
    }
    std::unique_lock wait(reply->lock);
    reply->done.wait(wait, [&] { return reply->finished; });
    return reply->result;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto target = findTarget(hwnd);
    if (!target)
        return FALSE;
    postCall(std::move(target), msg, wParam, lParam, nullptr);
    return TRUE;
}

void PumpMessages(int n) {
    for (int i = 0; i < n; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
