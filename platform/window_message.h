#pragma once
// Window handles and synchronous/asynchronous messages between threads.
//
// A MessageTarget belongs to the thread that constructs it. SendMessage runs the target's handler
// on that thread and blocks the caller until the handler returns (a direct call when the caller is
// already on that thread). PostMessage queues the call and returns at once. A handle whose target
// has been destroyed receives nothing: SendMessage returns 0 and PostMessage returns FALSE.
//
// A thread that owns targets must run a Qt event loop (or PumpMessages) for cross-thread messages
// to be delivered.
#include "platform/win_types.h"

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

// Dispatches up to n pending messages of the calling thread and returns without waiting.
void PumpMessages(int n);
