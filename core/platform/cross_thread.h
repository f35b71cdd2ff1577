#pragma once
// The one way this program calls from one thread into another. SendMessage and PostMessage
// (platform/window_message.h), runOnUiThread (platform/ui_thread.h), the message box and the tool
// tips are all built on queueCall.
//
// Thread rules of the program:
// - There are two kinds of thread: the UI thread, which owns every window, list and model and
//   makes the profile writes of the commands, and one worker per running send.
// - A worker reaches the UI only through calls that wait until the UI thread has run them
//   (blockingCall, SendMessage, runOnUiThread, MessageBox). So the UI thread never blocks on a
//   worker that may still call it: no wait on a worker's lock or flag, and no join before the
//   worker has said it is done. A worker may be waiting for the UI thread at any moment, and the
//   two would wait on each other for ever. The one join allowed comes after the worker's last
//   call, a queued one that waits for nothing (the completion of startSendWorker): the console
//   sender joins there before it exits, since nothing is left that the worker could wait for.
// - Closing or quitting while a mailing sends is decided without waiting for the worker: the
//   window refuses, or clears the sending flag and lets the worker end on its own. The worker's
//   job holds everything it uses (shared), and a call whose receiver has gone is dropped: its
//   waiter is released and told the call did not run.
// - Posting (queueCall without wait, PostMessage) never blocks. Anything named in a posted call
//   is looked up again when the call runs (a window through its handle, a record through its
//   ticket, records/record_list.h), because it may be gone by then.
// - A receiver belongs to one thread; a thread that owns receivers runs a Qt event loop (or
//   PumpMessages) for calls from other threads to run.
//
//     // On a worker: ask the UI thread and use its answer.
//     std::optional<int> count = blockingCallFor(app, [&] { return list.GetCount(); });
//
// Needs QtCore only.
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// A call queued to another thread, to wait for if the caller needs it to have run.
class PendingCall {
public:
    struct State;
    PendingCall() = default;
    explicit PendingCall(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    // Blocks until the call has run (true) or was dropped because its receiver went first
    // (false). Never call it on the receiver's thread: the call could not run while it waits.
    bool wait() const;

private:
    std::shared_ptr<State> m_state;
};

// Queues fn to run on receiver's thread at its next event-loop turn and returns at once. If the
// receiver is destroyed before then, fn is destroyed without running. A null receiver drops fn.
// Any thread; the caller makes sure receiver is not being destroyed during this call.
PendingCall queueCall(QObject* receiver, std::function<void()> fn);

// Runs fn on receiver's thread and waits until it ran or was dropped; a direct call when already
// there. Returns whether fn ran.
bool blockingCall(QObject* receiver, const std::function<void()>& fn);

// blockingCall with the function's result; std::nullopt when it did not run.
template <class F>
requires(!std::is_void_v<std::invoke_result_t<F&>>)
    std::optional<std::invoke_result_t<F&>> blockingCallFor(QObject* receiver, F fn) {
    std::optional<std::invoke_result_t<F&>> result;
    blockingCall(receiver, [&] { result.emplace(fn()); });
    return result;
}
