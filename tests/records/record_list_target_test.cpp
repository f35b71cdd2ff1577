/*
 * Drives a record list through the window handle of its target, as a sending thread does, and
 * checks the tickets that stand in for record pointers in posted messages. WM_NEXT_RECORD moves
 * the send cursor to the next active record that has text and can copy that text out;
 * WM_SET_RECORD_STATE then acts on the record at the cursor, so the order of the two matters.
 * Calls from a worker are answered on the thread that owns the list, which must keep its event
 * loop running meanwhile. Tickets are taken before a change to the list and looked up after it.
 */
#include "core/platform/messages.h"
#include "core/records/record_list_target.h"
#include "tests/records/record_test_util.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace {

// Runs this (the owning) thread's event loop, and so the list's handlers, until done.
void PumpUntil(const std::atomic<bool>& done) {
    // Each round handles events for at most about 10 ms and then looks at the flag again, so the
    // loop ends soon after the worker sets it.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Asks for one record and turns the result 0 into an empty optional, so a loop can run until the
// walk is over.
std::optional<std::string> Next(HWND hwnd) {
    // Starts with a text no record has, so a handler that returned 1 without writing would be
    // noticed.
    std::string text = "stale";
    if (SendMessage(hwnd, WM_NEXT_RECORD, 0, reinterpret_cast<LPARAM>(&text)) == 0)
        return std::nullopt;
    return text;
}

TEST(RecordListTarget, WorkerWalksMarksAndDeactivatesThroughTheHandle) {
    RecordList list;
    // The empty record and the inactive "b" must be passed over and left as they are; the other
    // three are visited.
    Fill(list, {{"a", 1, 0}, {"", 1, 0}, {"b", 0, 0}, {"c", 1, 0}, {"d", 1, 0}});
    RecordListTarget target(list);
    const HWND hwnd = target.hwnd();

    std::vector<std::string> seen;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The send loop: deliver a and d, fail c (deactivated, not marked).
        while (auto text = Next(hwnd)) {
            seen.push_back(*text);
            // The mark says that the record was delivered, so "c" goes without it. Making a record
            // inactive does not move the cursor, which stays until the next WM_NEXT_RECORD.
            if (*text != "c")
                SendMessage(hwnd, WM_SET_RECORD_STATE, 1, 1);
            SendMessage(hwnd, WM_SET_RECORD_STATE, 0, 1);
        }
        // Ends the walk by resetting the cursor to -1.
        SendMessage(hwnd, WM_NEXT_RECORD, 1, 0);
        done = true;
    });
    // Must come before join: the worker cannot finish unless this thread answers its messages.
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
    RecordList list;
    FillTexts(list, {"ann;ann.mailbox", "bob;bob.mailbox"});
    RecordListTarget target(list);
    std::string text;
    ASSERT_EQ(SendMessage(target.hwnd(), WM_NEXT_RECORD, 0, reinterpret_cast<LPARAM>(&text)), 1);
    list.GetRecord(0).m_text = "edited";
    // "bob" moves into index 0, where the cursor was. If the cursor just kept its index, the next
    // state change would fall on him and the next step would skip him.
    list.DeleteRecord(0);
    EXPECT_EQ(text, "ann;ann.mailbox");
    // The deleted record takes no state, and the walk goes on with the next one.
    SendMessage(target.hwnd(), WM_SET_RECORD_STATE, 1, 1);
    EXPECT_EQ(list.GetRecord(0).m_marked, 0);
    EXPECT_EQ(Next(target.hwnd()), "bob;bob.mailbox");
}

TEST(RecordListTarget, NullLParamMovesTheCursorWithoutCopying) {
    RecordList list;
    FillTexts(list, {"a", "b"});
    RecordListTarget target(list);
    // The cursor moves to "a" and the result is 1 although no text is copied, so the following
    // call gets "b".
    EXPECT_EQ(SendMessage(target.hwnd(), WM_NEXT_RECORD, 0, 0), 1);
    EXPECT_EQ(Next(target.hwnd()), "b");
    // Running off the end also starts the walk over, as the next call finds a record again.
    EXPECT_EQ(SendMessage(target.hwnd(), WM_NEXT_RECORD, 0, 0), 0);
    // Reset from the middle of a walk starts it over; its result is 0.
    EXPECT_EQ(SendMessage(target.hwnd(), WM_NEXT_RECORD, 0, 0), 1);
    EXPECT_EQ(SendMessage(target.hwnd(), WM_NEXT_RECORD, 5, 0), 0);
    EXPECT_EQ(Next(target.hwnd()), "a");
}

TEST(RecordListTarget, AnyNonZeroWParamOrLParamCounts) {
    RecordList list;
    FillTexts(list, {"a"});
    RecordListTarget target(list);
    ASSERT_EQ(Next(target.hwnd()), "a");
    // 7 and 9 work like 1 and 1 and mark the record; 0 and 5 then make it inactive.
    SendMessage(target.hwnd(), WM_SET_RECORD_STATE, 7, 9);
    SendMessage(target.hwnd(), WM_SET_RECORD_STATE, 0, 5);
    EXPECT_EQ(list.GetRecord(0), CRecordItem("a", 0, 1));
}

TEST(RecordListTarget, AGoneHandleReportsNoRecordLeft) {
    RecordList list;
    FillTexts(list, {"a"});
    HWND hwnd = 0;
    {
        // The target lives just for this block, while the handle value and the list outlive it.
        RecordListTarget target(list);
        hwnd = target.hwnd();
    }
    // Sending to the handle of a destroyed target gives 0, the same as the end of a walk, so a
    // sending loop stops by itself.
    EXPECT_EQ(Next(hwnd), std::nullopt);
    EXPECT_EQ(SendMessage(hwnd, WM_SET_RECORD_STATE, 1, 1), 0);
    EXPECT_EQ(list.GetRecord(0).m_marked, 0);
}

} // namespace

namespace {

// The destinations view's side of WM_PREVIEW_RECORD: the record is looked up again from its
// ticket when the posted message is handled.
struct PreviewHandler {
    // The handler captures this, so the object has to stay where it was built, and the list must
    // outlive it.
    explicit PreviewHandler(RecordList& l) : list(l) {}
    RecordList& list;
    // Holds one entry for each request handled, with a null pointer where the ticket led to no
    // record.
    std::vector<CRecordItem*> seen;
    // Declared last and so destroyed first, while the list reference and the vector its handler
    // uses still exist.
    MessageTarget target{[this](UINT msg, WPARAM, LPARAM ticket) -> LRESULT {
        if (msg == WM_PREVIEW_RECORD)
            seen.push_back(list.recordForTicket(ticket));
        return 0;
    }};
};

TEST(RecordTickets, ARecordDeletedBetweenPostingAndHandlingIsNeverTouched) {
    struct Case {
        const char* what;
        std::function<void(RecordList&)> deleteIt; // deletes record 1, "b"
        // False where the call takes out every record, so that the ticket for "c" must fail as
        // well.
        bool othersStay;
    };
    const Case cases[] = {
        {"DeleteRecord", [](RecordList& l) { l.DeleteRecord(1); }, true},
        {"DeleteSelectedRecords", [](RecordList& l) { l.DeleteSelectedRecords({1}, 0); }, true},
        {"RemoveRecordsIf",
         [](RecordList& l) {
             l.removeRecordsIf([](const CRecordItem& r) { return r.m_text == "b"; });
         },
         true},
        {"DeleteAllRecords", [](RecordList& l) { l.DeleteAllRecords(); }, false},
        {"ReplaceAllRecords", [](RecordList& l) { l.replaceAllRecords({}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordList list;
        Fill(list, {{"a", 1, 0}, {"b", 1, 0}, {"c", 1, 0}});
        PreviewHandler view(list);
        // Both tickets are taken while the list is whole: one for the record about to go, one for
        // its neighbour.
        const LPARAM doomed = list.ticketFor(list.recordPtr(1));
        const LPARAM kept = list.ticketFor(list.recordPtr(2));
        ASSERT_NE(doomed, 0);
        // Posting just queues the message. The deletion below therefore happens before the handler
        // looks up the ticket.
        ASSERT_TRUE(PostMessage(view.target.hwnd(), WM_PREVIEW_RECORD, 0, doomed));
        c.deleteIt(list);
        // New records may take the freed memory; the ticket must not lead to them.
        for (int i = 0; i < 8; ++i)
            list.AddRecord(std::make_unique<CRecordItem>("new", 1, 0));
        // The handler runs here, after the deletion and after the new records were added.
        PumpMessages(1);
        ASSERT_EQ(view.seen.size(), 1u);
        EXPECT_EQ(view.seen[0], nullptr);
        // A record that stayed is found again, wherever it moved.
        CRecordItem* stayed = list.recordForTicket(kept);
        if (c.othersStay) {
            ASSERT_NE(stayed, nullptr);
            EXPECT_EQ(stayed->m_text, "c");
        } else {
            EXPECT_EQ(stayed, nullptr);
        }
    }
}

TEST(RecordTickets, ALiveRecordIsFoundOnceAndOnlyByItsOwnList) {
    RecordList list;
    RecordList other;
    Fill(list, {{"a", 1, 0}, {"b", 1, 0}});
    Fill(other, {{"x", 1, 0}});
    const LPARAM ticket = list.ticketFor(list.recordPtr(1));
    // Another list does not know the ticket, and asking there does not use it up: the lookup in
    // its own list below still succeeds.
    EXPECT_EQ(other.recordForTicket(ticket), nullptr);
    // The numbers are old indexes in their new order, so {1, 0} puts the old record 1 first.
    list.reorderRecords({1, 0});
    EXPECT_EQ(list.recordForTicket(ticket), list.recordPtr(0)); // "b", moved to the front
    EXPECT_EQ(list.recordForTicket(ticket), nullptr);           // used
    EXPECT_EQ(list.recordForTicket(0), nullptr);
    EXPECT_EQ(list.ticketFor(other.recordPtr(0)), 0); // not this list's record
    // Only the newest tickets are kept.
    const LPARAM oldest = list.ticketFor(list.recordPtr(0));
    // Each call issues a further ticket, even for the same record, so this many push the oldest
    // one out.
    for (std::size_t i = 0; i < RecordList::kMaxTickets; ++i)
        list.ticketFor(list.recordPtr(1));
    EXPECT_EQ(list.recordForTicket(oldest), nullptr);
}

// The records are held side by side, so a ticket follows its record by its place: through every
// change that moves the record it still leads to it, and to nothing once it is deleted.
TEST(RecordTickets, ATicketFollowsItsRecordThroughEveryChange) {
    struct Case {
        const char* what;
        std::function<void(RecordList&)> change;
        bool kept;
    };
    // The ticket is for "c" at index 2. It moves to 3 when a record is inserted before it, to 1
    // after the reversal and to 0 when the others are removed. Replacing everything brings in a
    // record with the same text, but it is a different record, so the ticket must not find it.
    const Case cases[] = {
        {"insert before",
         [](RecordList& l) { l.InsertRecord(std::make_unique<CRecordItem>("z", 1, 0), 0); }, true},
        {"insert after",
         [](RecordList& l) { l.AddRecord(std::make_unique<CRecordItem>("z", 1, 0)); }, true},
        {"delete before", [](RecordList& l) { l.DeleteRecord(0); }, true},
        {"delete it", [](RecordList& l) { l.DeleteRecord(2); }, false},
        {"remove others",
         [](RecordList& l) {
             l.removeRecordsIf([](const CRecordItem& r) { return r.m_text != "c"; });
         },
         true},
        {"remove it",
         [](RecordList& l) {
             l.removeRecordsIf([](const CRecordItem& r) { return r.m_text == "c"; });
         },
         false},
        {"reverse",
         [](RecordList& l) {
             l.reorderRecords({3, 2, 1, 0});
         },
         true},
        {"delete selected around it",
         [](RecordList& l) {
             l.DeleteSelectedRecords({0, 3}, 0);
         },
         true},
        {"replace all", [](RecordList& l) { l.replaceRecords({CRecordItem("c", 1, 0)}); }, false},
    };
    for (const Case& c : cases) {
        RecordList list;
        Fill(list, {{"a", 1, 0}, {"b", 1, 0}, {"c", 1, 0}, {"d", 1, 0}});
        // Taken before the change, so the lookup afterwards depends on the list having kept the
        // ticket up to date.
        const LPARAM ticket = list.ticketFor(list.recordPtr(2));
        c.change(list);
        CRecordItem* found = list.recordForTicket(ticket);
        if (c.kept) {
            // Checked with ASSERT because the next line reads through the pointer.
            ASSERT_NE(found, nullptr) << c.what;
            EXPECT_EQ(found->m_text, "c") << c.what;
        } else {
            EXPECT_EQ(found, nullptr) << c.what;
        }
    }
}

} // namespace
