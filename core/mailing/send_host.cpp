#include "core/mailing/send_host.h"

#include "core/platform/messages.h"

SendHostLink::SendHostLink(SendHost& host)
    : m_host(host), m_target([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }) {}

bool callHost(const SendHostRef& ref, const std::function<void(SendHost&)>& fn) {
    if (ref.host == nullptr)
        return false;
    SendHost* host = ref.host;
    return callOnTarget(ref.hwnd, [&] { fn(*host); });
}

void postToHost(const SendHostRef& ref, std::function<void(SendHost&)> fn) {
    if (ref.host == nullptr)
        return;
    // A worker that runs on the host's own thread (the console's) has nothing to queue behind:
    // every call it made before this one has run, so running it now keeps their order.
    if (onTargetThread(ref.hwnd)) {
        fn(*ref.host);
        return;
    }
    postToTarget(ref.hwnd, [host = ref.host, fn = std::move(fn)] { fn(*host); });
}

// The record list copies the record's text into the string named by lParam before it returns;
// the string is this thread's, so nothing of the list leaves the list's thread.
bool WindowSendHost::nextRecord(std::string& text) {
    return SendMessage(m_recordList, WM_NEXT_RECORD, 0, reinterpret_cast<LPARAM>(&text)) != 0;
}

void WindowSendHost::resetCursor() {
    SendMessage(m_recordList, WM_NEXT_RECORD, 1, 0);
}

void WindowSendHost::recordDone(bool delivered) {
    if (delivered)
        SendMessage(m_recordList, WM_SET_RECORD_STATE, 1, 1);
    SendMessage(m_recordList, WM_SET_RECORD_STATE, 0, 1);
}

void WindowSendHost::showStatus(const std::string& text) {
    SendMessage(m_mainWindow, WM_SEND_STATUS, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void WindowSendHost::templateError(bool inSubject, std::size_t position) {
    SendMessage(m_messageView, WM_TEMPLATE_ERROR, inSubject ? 1 : 0, static_cast<LPARAM>(position));
}
