#pragma once
// The mailing a send worker works for: what the worker asks of it and tells it, as typed calls.
// A front end implements SendHost (the window with WindowSendHost, the console with its own
// record list); the worker never sees a window, a list or a pointer of the host's thread.
//
// Every SendHost call runs on the host's own thread, the one that made its SendHostLink, one at a
// time, so a host needs no lock; that thread keeps processing events during the run. The worker
// reaches the host only through callHost (waits) and postToHost (queued, in order with every other
// call), which run the call there:
//
//     SendHostLink link(host);                       // on the host's thread, kept for the run
//     job->host = link.ref();
//     ... on the worker:
//     std::string text;
//     callHost(job->host, [&](SendHost& h) { have = h.nextRecord(text); });
//
// Once the link is gone, calls to it are dropped: callHost returns false without running them.
#include "core/platform/window_message.h"

#include <cstddef>
#include <functional>
#include <string>

class SendHost {
public:
    virtual ~SendHost() = default;

    // Moves the cursor to the next active record with a non-empty text and copies that text;
    // false, with the cursor idle, when none is left.
    virtual bool nextRecord(std::string& text) = 0;
    // The text nextRecord would give now, without moving the cursor; false when none is left, or
    // when the host does not tell (the window's does not: its record list answers only the
    // cursor's messages). A worker whose job says lookAhead asks it to prepare the next message
    // while the current one is on its way.
    virtual bool peekNextRecord(std::string& text) {
        (void)text;
        return false;
    }
    // The cursor goes idle; the next nextRecord starts at the first record.
    virtual void resetCursor() = 0;
    // The record at the cursor has been dealt with: delivered (marked, then made inactive) or not
    // (made inactive). The worker calls it for delivered records only: a record that failed, or
    // that the user chose to stop on, gets no call and stays active for the next Send.
    virtual void recordDone(bool delivered) = 0;
    // "Sending to ..." and the counters, for the status bar.
    virtual void showStatus(const std::string& text) = 0;
    // A template fault: in the subject or the body, at a byte position.
    virtual void templateError(bool inSubject, std::size_t position) = 0;
};

// How the worker finds its host: the host and the handle its calls go through. Copyable; the
// host is only touched on its own thread, inside a call the handle let through.
struct SendHostRef {
    SendHost* host = nullptr;
    HWND hwnd = 0;
};

// The handle of a host for one run. Construct and destroy it on the host's thread; the host must
// outlive it.
class SendHostLink {
public:
    explicit SendHostLink(SendHost& host);
    SendHostLink(const SendHostLink&) = delete;
    SendHostLink& operator=(const SendHostLink&) = delete;

    SendHostRef ref() const { return {&m_host, m_target.hwnd()}; }

private:
    SendHost& m_host;
    MessageTarget m_target;
};

// Runs fn with the host on its thread and waits until it has run (a direct call when already
// there). False, fn not run, when there is no host or its link has gone.
bool callHost(const SendHostRef& ref, const std::function<void(SendHost&)>& fn);
// Queues fn to the host's thread and returns at once; dropped if the link goes first. On the
// host's thread itself, runs fn at once.
void postToHost(const SendHostRef& ref, std::function<void(SendHost&)> fn);

// The mailing window's host: sends the messages the window's parts answer, on the window's
// thread, with their numbers and in this order: nextRecord WM_NEXT_RECORD (0) to the record
// list, resetCursor WM_NEXT_RECORD (1), recordDone WM_SET_RECORD_STATE (1, 1) for a delivered
// record and then (0, 1), showStatus WM_SEND_STATUS to the main window, templateError
// WM_TEMPLATE_ERROR (1 subject, 0 body; the position) to the message view. A handle of 0 (or
// one whose window is gone) receives nothing: nextRecord then reports no record left.
class WindowSendHost final : public SendHost {
public:
    WindowSendHost(HWND mainWindow, HWND messageView, HWND recordList)
        : m_mainWindow(mainWindow), m_messageView(messageView), m_recordList(recordList) {}

    bool nextRecord(std::string& text) override;
    void resetCursor() override;
    void recordDone(bool delivered) override;
    void showStatus(const std::string& text) override;
    void templateError(bool inSubject, std::size_t position) override;

private:
    HWND m_mainWindow;
    HWND m_messageView;
    HWND m_recordList;
};
