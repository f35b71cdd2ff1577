#include "platform/messages.h"
#include "records/record_list_target.h"
#include "tests/records/record_test_util.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace {

// Runs this (the owning) thread's event loop, and so the list's handlers, until done.
void PumpUntil(const std::atomic<bool>& done) {
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::optional<std::string> Next(HWND hwnd) {
    std::string text = "stale";
    if (SendMessage(hwnd, WM_NEXT_RECORD, 0, reinterpret_cast<LPARAM>(&text)) == 0)
        return std::nullopt;
    return text;
}

TEST(RecordListTarget, WorkerWalksMarksAndDeactivatesThroughTheHandle) {
    CRecordList list;
    Fill(list, {{"a", 1, 0}, {"", 1, 0}, {"b", 0, 0}, {"c", 1, 0}, {"d", 1, 0}});
    CRecordListTarget target(list);
    const HWND hwnd = target.hwnd();

    std::vector<std::string> seen;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The send loop: deliver a and d, fail c (deactivated, not marked).
        while (auto text = Next(hwnd)) {
            seen.push_back(*text);
            if (*text != "c")
                SendMessage(hwnd, WM_SET_RECORD_STATE, 1, 1);
            SendMessage(hwnd, WM_SET_RECORD_STATE, 0, 1);
        }
        SendMessage(hwnd, WM_NEXT_RECORD, 1, 0);
        done = true;
    });
    PumpUntil(done);
    worker.join();

    EXPECT_EQ(seen, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(list.GetRecord(0), CRecordItem("a", 0, 1));
    EXPECT_EQ(list.GetRecord(1), CRecordItem("", 1, 0));
    EXPECT_EQ(list.GetRecord(2), CRecordItem("b", 0, 0));
    EXPECT_EQ(list.GetRecord(3), CRecordItem("c", 0, 0));
    EXPECT_EQ(list.GetRecord(4), CRecordItem("d", 0, 1));
    EXPECT_EQ(list.GetSendCursor(), -1);
}

TEST(RecordListTarget, TheCallerKeepsItsCopyWhenTheRecordIsDeleted) {
    CRecordList list;
    FillTexts(list, {"ann;ann.mailbox", "bob;bob.mailbox"});
    CRecordListTarget target(list);
    std::string text;
    ASSERT_EQ(SendMessage(target.hwnd(), WM_NEXT_RECORD, 0, reinterpret_cast<LPARAM>(&text)), 1);
    list.GetRecord(0).m_text = "edited";
    list.DeleteRecord(0);
    EXPECT_EQ(text, "ann;ann.mailbox");
    // The deleted record takes no state, and the walk goes on with the next one.
    SendMessage(target.hwnd(), WM_SET_RECORD_STATE, 1, 1);
    EXPECT_EQ(list.GetRecord(0).m_marked, 0);
    EXPECT_EQ(Next(target.hwnd()), "bob;bob.mailbox");
}

TEST(RecordListTarget, NullLParamMovesTheCursorWithoutCopying) {
    CRecordList list;
    FillTexts(list, {"a", "b"});
    CRecordListTarget target(list);
    EXPECT_EQ(SendMessage(target.hwnd(), WM_NEXT_RECORD, 0, 0), 1);
    EXPECT_EQ(Next(target.hwnd()), "b");
    EXPECT_EQ(SendMessage(target.hwnd(), WM_NEXT_RECORD, 0, 0), 0);
    // Reset from the middle of a walk starts it over; its result is 0.
    EXPECT_EQ(SendMessage(target.hwnd(), WM_NEXT_RECORD, 0, 0), 1);
    EXPECT_EQ(SendMessage(target.hwnd(), WM_NEXT_RECORD, 5, 0), 0);
    EXPECT_EQ(Next(target.hwnd()), "a");
}

TEST(RecordListTarget, AGoneHandleReportsNoRecordLeft) {
    CRecordList list;
    FillTexts(list, {"a"});
    HWND hwnd = 0;
    {
        CRecordListTarget target(list);
        hwnd = target.hwnd();
    }
    EXPECT_EQ(Next(hwnd), std::nullopt);
    EXPECT_EQ(SendMessage(hwnd, WM_SET_RECORD_STATE, 1, 1), 0);
    EXPECT_EQ(list.GetRecord(0).m_marked, 0);
}

} // namespace
