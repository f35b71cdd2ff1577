#pragma once
// The record list's window handle: answers the send cursor's messages on the thread that owns the
// list, so that the window's send host (mailing/send_host.h, which runs on that thread for the
// worker) and the field preview can walk it.
//
//   std::string text;
//   SendMessage(hwnd, WM_NEXT_RECORD, 0, reinterpret_cast<LPARAM>(&text))
//       Moves the cursor to the next active record with a non-empty text. Returns 1 and copies
//       that record's text into text (a std::string owned by the caller) when there is one;
//       returns 0 and goes idle when none is left. lParam 0 moves the cursor without copying.
//       The copy is taken on the owning thread before the call returns, so a record the user
//       edits or deletes during a send is never read after it is gone.
//   SendMessage(hwnd, WM_NEXT_RECORD, 1, 0)
//       Resets the cursor to idle (any non-zero wParam). Returns 0.
//   SendMessage(hwnd, WM_SET_RECORD_STATE, 1, v)
//       The record at the cursor becomes marked (v != 0) or unmarked (v == 0). Returns 0.
//   SendMessage(hwnd, WM_SET_RECORD_STATE, 0, v)
//       The record at the cursor becomes inactive (v != 0) or active (v == 0). Returns 0.
//   Outside a walk (cursor idle, or the record at the cursor deleted) WM_SET_RECORD_STATE does
//   nothing. Neither message marks the document modified.
//
// Construct it on the owning thread; the list must outlive it. Once it is destroyed, messages to
// its handle return 0 (a send then sees "no record left").
#include "core/platform/window_message.h"
#include "core/records/record_list.h"

class RecordListTarget {
public:
    explicit RecordListTarget(RecordList& list);
    RecordListTarget(const RecordListTarget&) = delete;
    RecordListTarget& operator=(const RecordListTarget&) = delete;

    HWND hwnd() const { return m_target.hwnd(); }

    // What the handle answers; public so that a control can forward the two messages itself.
    static LRESULT handleMessage(RecordList& list, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    RecordList& m_list;
    MessageTarget m_target;
};
