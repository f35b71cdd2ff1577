#pragma once
// Window handles and synchronous/asynchronous messages between threads, built on queueCall
// (platform/cross_thread.h, which also states the program's thread rules).
//
// A MessageTarget belongs to the thread that constructs it and is destroyed there (anywhere else
// the program stops with a message). SendMessage runs the target's handler on that thread and
// blocks the caller until the handler returns (a direct call when the caller is already on that
// thread). PostMessage queues the call and returns at once. A handle whose target has been
// destroyed receives nothing: SendMessage returns 0 and PostMessage returns FALSE; a call still
// queued when its target goes is dropped, and a sender waiting for it gets 0.
//
// The message numbers (platform/messages.h) are the program's vocabulary between windows and the
// worker. Where the number does not matter, callOnTarget and postToTarget carry a typed call
// instead of integers in WPARAM and LPARAM:
//
//     postToTarget(view.hwnd(), [ticket] { view.ShowPreview(ticket); });
//
// A pointer handed to a posted message is looked up again before use (for records, a ticket of
// the record list); it may be gone by the time the message is handled.
//
// A thread that owns targets must run a Qt event loop (or PumpMessages) for cross-thread messages
// to be delivered.
#include "core/platform/win_types.h"

#include <functional>
#include <memory>

class MessageTarget {
public:
    using Handler = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

    explicit MessageTarget(Handler handler);
    ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    HWND hwnd() const { return m_hwnd; }

    struct Impl;

private:
    HWND m_hwnd = 0;
    std::shared_ptr<Impl> m_impl;
};

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool IsWindow(HWND hwnd);

// Runs fn on the thread of hwnd's target and waits for it (directly when already there). False,
// and fn not run, when the handle has no target or the target goes before the call runs.
bool callOnTarget(HWND hwnd, const std::function<void()>& fn);
// Queues fn to the thread of hwnd's target; it is dropped if the target goes first. FALSE when
// the handle has no target.
BOOL postToTarget(HWND hwnd, std::function<void()> fn);
// Whether the calling thread is the one hwnd's target belongs to (false when it has none).
bool onTargetThread(HWND hwnd);

// Dispatches up to n pending messages of the calling thread and returns without waiting.
void PumpMessages(int n);
