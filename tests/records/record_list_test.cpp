/*
 * Exercises RecordList through its public calls: inserting and deleting by index, the single
 * placeholder record that stands for an emptied list, the cursor that hands out records one by
 * one, the load buffer, and lookup by pointer or ticket. Tests fill a list, run an operation and
 * compare texts, flags or cursor. A walk starts at nextRecord, and the state setters then act on
 * the record it returned, so the order of those calls matters. A CheckingObserver attached to the
 * list follows its notifications, and its verdict is checked when a test ends.
 */
#include "core/records/record_list.h"
#include "core/records/record_operations.h"
#include "core/records/record_text_formats.h"
#include "tests/records/record_test_util.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Members are constructed in declaration order, so list has to come before observer, which takes a
// reference to it. Table tests that build their own RecordList are not covered by this observer
// and need one of their own if notifications matter.
class RecordListTest : public ::testing::Test {
protected:
    void SetUp() override { list.setObserver(&observer); }
    void TearDown() override { EXPECT_TRUE(observer.ok) << "unbalanced or miscounted change"; }

    RecordList list;
    CheckingObserver observer{list};
};

TEST_F(RecordListTest, NewRecordsAreActiveAndUnmarked) {
    EXPECT_EQ(CRecordItem().m_active, 1);
    EXPECT_EQ(CRecordItem().m_marked, 0);
    EXPECT_TRUE(CRecordItem().m_text.empty());
}

// Every operation that can leave the list empty leaves exactly the placeholder instead.
TEST_F(RecordListTest, EveryEmptyingOperationLeavesOnePlaceholder) {
    struct Case {
        const char* name;
        std::function<void(RecordList&)> run;
    };
    const Case cases[] = {
        {"delete all selected",
         [](RecordList& l) {
             l.DeleteSelectedRecords({0, 1, 2}, 1);
         }},
        {"clear", [](RecordList& l) { ClearRecords(l); }},
        {"discard deactivated",
         [](RecordList& l) {
             // The fill below already has b inactive, but a and c are active; without this step
             // discardDeactivated would keep those two and the case would not empty the list.
             SetAllActive(l, 0);
             discardDeactivated(l);
         }},
        {"discard blank",
         [](RecordList& l) {
             // With the separator ";" this text splits into two fields of one blank each, so each
             // record counts as blank although its text is not empty.
             for (int i = 0; i < l.GetCount(); ++i)
                 l.GetRecord(i).m_text = " ; ";
             discardBlank(l, ";");
         }},
        {"replace with nothing", [](RecordList& l) { l.replaceAllRecords({}); }},
        {"import of an empty file",
         [](RecordList& l) {
             RecordsImport import = parseRecordsText("", ";", "(none)");
             applyRecordsImport(l, import);
         }},
        {"import of headings only",
         [](RecordList& l) {
             RecordsImport import = parseRecordsText("Headings:x", ";", "(none)");
             applyRecordsImport(l, import);
         }},
        {"delete all, then transfer an empty buffer",
         [](RecordList& l) {
             // DeleteAllRecords by itself leaves no record at all, so here the placeholder has to
             // come from the transfer, even though the buffer holds nothing.
             l.DeleteAllRecords();
             l.setLoadBuffer({});
             l.TransferLoadedRecords();
         }},
    };
    for (const Case& c : cases) {
        // A new list and observer for each case keep one operation's leftovers or miscount from
        // showing up under another case's name.
        RecordList l;
        CheckingObserver check(l);
        l.setObserver(&check);
        Fill(l, {{"a", 1, 1}, {"b", 0, 0}, {"c", 1, 0}});
        c.run(l);
        EXPECT_TRUE(IsOnlyPlaceholder(l)) << c.name;
        EXPECT_TRUE(check.ok) << c.name;
    }
}

// The exception to the placeholder rule: the list really holds zero records afterwards, and
// whoever calls this must put something back.
TEST_F(RecordListTest, DeleteAllRecordsLeavesTheListEmptyForTheCallerToRefill) {
    FillTexts(list, {"a", "b"});
    list.DeleteAllRecords();
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(RecordListTest, InsertBeforeIndexAppendsPastTheEnd) {
    FillTexts(list, {"a", "c"});
    // Index 1 puts b in front of c. Both 99 and -1 lie outside the list and append, giving d and
    // then e at the end. The null record is ignored although index 0 is valid.
    list.InsertRecord(std::make_unique<CRecordItem>("b", 1, 0), 1);
    list.InsertRecord(std::make_unique<CRecordItem>("d", 1, 0), 99);
    list.InsertRecord(std::make_unique<CRecordItem>("e", 1, 0), -1);
    list.InsertRecord(nullptr, 0);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(RecordListTest, DeleteRecordOutsideTheListDoesNothing) {
    FillTexts(list, {"a", "b"});
    // With two records the valid indexes are 0 and 1, so -1 and 2 are the nearest ones outside on
    // either side.
    list.DeleteRecord(-1);
    list.DeleteRecord(2);
    list.DeleteRecord(0);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"b"}));
}

TEST_F(RecordListTest, DeleteSelectedKeepsTheCaretOnItsRecordOrTheNextOne) {
    // Each expected caret is the old one minus the distinct valid selected indexes below it, kept
    // within the remaining records. For {4, 0, 2} with caret 3, indexes 0 and 2 lie below, so 3 -
    // 2 = 1. For {3, 4} with caret 4 the result 3 is past the three records left and becomes 2.
    struct Case {
        std::vector<int> selected;
        int caret;
        std::vector<std::string> left;
        int newCaret;
    };
    const Case cases[] = {
        {{1}, 3, {"a", "c", "d", "e"}, 2},           // caret record d moves up
        {{2}, 2, {"a", "b", "d", "e"}, 2},           // caret record gone: on its follower d
        {{1, 2}, 2, {"a", "d", "e"}, 1},             // caret on a deleted run: follower d
        {{4, 0, 2}, 3, {"b", "d"}, 1},               // any order
        {{3, 4}, 4, {"a", "b", "c"}, 2},             // nothing follows: the last record
        {{0, 0, 7, -2}, 0, {"b", "c", "d", "e"}, 0}, // duplicates and outside ignored
        {{}, -1, {"a", "b", "c", "d", "e"}, 0},      // no caret: 0
        {{0, 1, 2, 3, 4}, 2, {""}, 0},               // all gone: the placeholder
    };
    for (const Case& c : cases) {
        RecordList l;
        FillTexts(l, {"a", "b", "c", "d", "e"});
        EXPECT_EQ(l.DeleteSelectedRecords(c.selected, c.caret), c.newCaret) << c.caret;
        EXPECT_EQ(Texts(l), c.left) << c.caret;
    }
}

TEST_F(RecordListTest, SendCursorWalksActiveNonEmptyRecordsAndStartsOver) {
    Fill(list, {{"a", 1, 0}, {"", 1, 0}, {"b", 0, 0}, {"c", 1, 0}});
    std::vector<std::string> walk;
    for (int i = 0; i < 4; ++i) {
        const CRecordItem* r = list.nextRecord();
        walk.push_back(r ? r->m_text.str() : "<none>");
        // The third call finds nothing after c and returns null, which also puts the cursor back
        // to -1; that is why the fourth call yields a again.
        if (i == 2) {
            EXPECT_EQ(list.GetSendCursor(), -1);
        }
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"a", "c", "<none>", "a"}));
    // Walking is not an edit: handing out records must neither mark the list modified nor report a
    // change.
    EXPECT_EQ(observer.modified, 0);
    EXPECT_EQ(observer.changes, 0);
    // The fourth call left the cursor on a, so without the reset the next record would be c.
    list.resetCursor();
    EXPECT_EQ(list.GetSendCursor(), -1);
    EXPECT_EQ(list.nextRecord()->m_text, "a");
}

TEST_F(RecordListTest, RecordStateActsOnTheCursorRecordOnly) {
    Fill(list, {{"a", 1, 0}, {"b", 1, 0}});
    ASSERT_EQ(list.nextRecord()->m_text, "a");
    list.setMarkedAtCursor(true);
    list.setActiveAtCursor(false);
    EXPECT_EQ(list.GetRecord(0), CRecordItem("a", 0, 1));
    list.setActiveAtCursor(true);  // re-activates
    list.setMarkedAtCursor(false); // unmarks
    EXPECT_EQ(list.GetRecord(0), CRecordItem("a", 1, 0));
    list.setMarkedAtCursor(true);
    EXPECT_EQ(list.GetRecord(0).m_marked, 1);
    EXPECT_EQ(list.GetRecord(1), CRecordItem("b", 1, 0));
    // Flags set through the cursor do not count as a modification, unlike edits, but the observer
    // still hears of the change.
    EXPECT_EQ(observer.modified, 0);
    EXPECT_GT(observer.changes, 0); // repainted
}

TEST_F(RecordListTest, RecordStateOutsideAWalkChangesNothing) {
    Fill(list, {{"a", 1, 0}});
    list.setMarkedAtCursor(true); // idle
    ASSERT_NE(list.nextRecord(), nullptr);
    // The only record has been handed out, so this second call ends the walk and leaves the
    // setters below without a target.
    ASSERT_EQ(list.nextRecord(), nullptr); // walk ended
    list.setMarkedAtCursor(true);
    list.setActiveAtCursor(false);
    EXPECT_EQ(list.GetRecord(0), CRecordItem("a", 1, 0));
}

// The user may edit the list while a send runs; the state must still reach the record that was
// handed out, and the walk must neither skip nor repeat records.
TEST_F(RecordListTest, CursorFollowsItsRecordWhenTheListChangesInFront) {
    FillTexts(list, {"a", "b", "c", "d"});
    ASSERT_EQ(list.nextRecord()->m_text, "a");
    ASSERT_EQ(list.nextRecord()->m_text, "b");
    // Inserting at 0 moves b from index 1 to 2, and the cursor has to move along or the mark would
    // land on a.
    list.InsertRecord(std::make_unique<CRecordItem>("new", 1, 0), 0);
    list.setMarkedAtCursor(true);
    EXPECT_EQ(list.GetRecord(2), CRecordItem("b", 1, 1));
    list.DeleteRecord(0);
    list.DeleteRecord(0); // a
    list.setActiveAtCursor(false);
    EXPECT_EQ(list.GetRecord(0), CRecordItem("b", 0, 1));
    EXPECT_EQ(list.nextRecord()->m_text, "c");
}

TEST_F(RecordListTest, DeletingTheCursorRecordGoesOnWithTheNextAndSetsNoState) {
    FillTexts(list, {"a", "b", "c"});
    ASSERT_EQ(list.nextRecord()->m_text, "a");
    ASSERT_EQ(list.nextRecord()->m_text, "b");
    // c slides into index 1, where the cursor stood. If the setters acted on that index, c would
    // be marked and deactivated before being handed out, and the walk would skip it.
    list.DeleteRecord(1);
    list.setMarkedAtCursor(true);
    list.setActiveAtCursor(false);
    EXPECT_EQ(list.GetRecord(0), CRecordItem("a", 1, 0));
    EXPECT_EQ(list.GetRecord(1), CRecordItem("c", 1, 0));
    EXPECT_EQ(list.nextRecord()->m_text, "c");
}

TEST_F(RecordListTest, DiscardDuringAWalkKeepsTheWalkInPlace) {
    FillTexts(list, {"a", "b", "c", "d", "e"});
    for (int i = 0; i < 3; ++i) { // a, b, c sent and deactivated
        ASSERT_NE(list.nextRecord(), nullptr);
        list.setActiveAtCursor(false);
    }
    // This removes the cursor's own record c along with the two before it. The walk must go on at
    // d, now index 0, rather than skip to e or start over.
    discardDeactivated(list);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(list.nextRecord()->m_text, "d");
    list.setMarkedAtCursor(true);
    EXPECT_EQ(list.GetRecord(0).m_marked, 1);
}

TEST_F(RecordListTest, SortDuringAWalkKeepsTheStateOnTheHandedOutRecord) {
    FillTexts(list, {"b", "a", "c"});
    ASSERT_EQ(list.nextRecord()->m_text, "b");
    // Sorting moves b from index 0 to 1, so the mark has to follow the record and not the
    // position.
    sortRecords(list, {"name"}, "name", ";", false);
    list.setMarkedAtCursor(true);
    EXPECT_EQ(list.GetRecord(1), CRecordItem("b", 1, 1));
    EXPECT_EQ(list.GetRecord(0).m_marked, 0);
}

TEST_F(RecordListTest, ClearDuringAWalkEndsIt) {
    FillTexts(list, {"a", "b"});
    ASSERT_NE(list.nextRecord(), nullptr);
    ClearRecords(list);
    // The handed-out record is gone, so the mark must not fall on the placeholder that took its
    // place. The placeholder's text is empty, so a new walk finds nothing to hand out.
    list.setMarkedAtCursor(true);
    EXPECT_TRUE(IsOnlyPlaceholder(list));
    EXPECT_EQ(list.nextRecord(), nullptr);
}

TEST_F(RecordListTest, TransferPutsLoadedRecordsBehindExistingOnesWithTheirFlags) {
    list.setLoadBuffer({CRecordItem("old", 1, 0)});
    // A second buffer replaces the first instead of adding to it: "old" never reaches the list,
    // and the count is 1 + 3 = 4.
    list.setLoadBuffer({CRecordItem("x", 0, 1), CRecordItem("", 1, 0), CRecordItem("y", 7, 0)});
    EXPECT_TRUE(list.hasLoadBuffer());
    FillTexts(list, {"first"});
    list.TransferLoadedRecords();
    EXPECT_FALSE(list.hasLoadBuffer());
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetRecord(0), CRecordItem("first", 1, 0));
    EXPECT_EQ(list.GetRecord(1), CRecordItem("x", 0, 1));
    EXPECT_EQ(list.GetRecord(2), CRecordItem("", 1, 0));
    // The active value 7 comes through unchanged; the transfer does not reduce it to 1.
    EXPECT_EQ(list.GetRecord(3), CRecordItem("y", 7, 0));
    EXPECT_EQ(list.copyRecords()[1], CRecordItem("x", 0, 1));
}

TEST_F(RecordListTest, TakeRecordsMovesEveryRecordOutInOrderAndEndsTheWalk) {
    list.setLoadBuffer({CRecordItem("x", 0, 1), CRecordItem("", 1, 0), CRecordItem("y", 1, 0)});
    list.TransferLoadedRecords();
    ASSERT_NE(list.nextRecord(), nullptr);
    // The ticket resolves to a record only while the list holds it, so after takeRecords it must
    // give null instead of a stale pointer.
    const LPARAM ticket = list.ticketFor(&list.GetRecord(0));
    EXPECT_EQ(list.takeRecords(),
              (std::vector<CRecordItem>{CRecordItem("x", 0, 1), CRecordItem("", 1, 0),
                                        CRecordItem("y", 1, 0)}));
    // Like DeleteAllRecords, taking the records out leaves no placeholder behind.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.GetSendCursor(), -1);
    EXPECT_EQ(list.recordForTicket(ticket), nullptr);
}

TEST_F(RecordListTest, TransferWithoutABufferGivesTheNewMailingsPlaceholder) {
    list.TransferLoadedRecords();
    EXPECT_TRUE(IsOnlyPlaceholder(list));
}

TEST_F(RecordListTest, IndexOfFindsTheRecordsOfTheListOnly) {
    FillTexts(list, {"a", "b"});
    // Inserting z in front puts b at index 2, so indexOf must report the present position, not the
    // one at which b was added.
    list.InsertRecord(std::make_unique<CRecordItem>("z", 1, 0), 0);
    CRecordItem* b = list.recordPtr(2);
    EXPECT_EQ(list.indexOf(b), 2);
    EXPECT_EQ(b->m_text, "b");
    // A pointer inside the array that is not at a record's start is none of them.
    EXPECT_EQ(
        list.indexOf(reinterpret_cast<const CRecordItem*>(reinterpret_cast<const char*>(b) + 8)),
        -1);
    const CRecordItem stranger;
    EXPECT_EQ(list.indexOf(&stranger), -1);
    EXPECT_EQ(list.recordPtr(5), nullptr);
}

} // namespace
