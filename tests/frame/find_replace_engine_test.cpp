/*
 * Runs findNextMatch, replaceAndFindNext and replaceAllMatches over one small mailing held in
 * memory. The fixture owns the subject, body, record list and field names, and texts() lends out
 * their addresses, so a replacement shows directly in those members. A position is a part, an item
 * in it and a byte offset, and a search walks subject, message, records and then data fields. The
 * observer on the record list counts notifications, so its counters are cleared after filling,
 * before a test acts.
 */
#include "core/find/find_replace_engine.h"
#include "tests/records/record_test_util.h"

#include <gtest/gtest.h>

namespace {

// A small mailing: "Hello Ann" / "Dear Ann,\r\nbye" / records / field names.
class FindReplaceTest : public ::testing::Test {
protected:
    // The observer is attached before the list is filled and its counters are zeroed afterwards,
    // so a test counts only the changes it makes itself. Each row gives the text, m_active and
    // m_marked.
    void SetUp() override {
        list.setObserver(&observer);
        Fill(list, {{"Ann;ann@x", 1, 0}, {"Bob;bob@x", 0, 1}, {"anna;ANN@y", 1, 1}});
        observer.changes = 0;
        observer.modified = 0;
    }
    // Checked after each test, so a change that clears the observer's ok flag fails the test even
    // when its own expectations hold.
    void TearDown() override { EXPECT_TRUE(observer.ok); }

    // Built anew per call from member addresses, so a test may assign new contents to the members
    // between two searches.
    FindTexts texts() { return {&subject, &body, &list, &fields}; }
    FindResult next(const std::string& what, FindPosition from, bool matchCase = false,
                    FindScope scope = FindScope::All) {
        return findNextMatch(texts(), FindOptions{what, matchCase, scope}, from);
    }

    std::string subject = "Hello Ann";
    // The line end counts as two bytes: "Ann" is at offset 5, the comma at 8 and "bye" at 11.
    std::string body = "Dear Ann,\r\nbye";
    // The empty name keeps its place in the numbering, so "mail" is item 2, not 1.
    std::vector<std::string> fields = {"name", "", "mail"};
    RecordList list;
    // Declared after list because it is initialised with it.
    CheckingObserver observer{list};
};

// The item is the zero-based record or field, and 0 for the subject and the message; offset and
// length are in bytes.
FindMatch M(FindPart part, int item, size_t offset, size_t length) {
    return FindMatch{{part, item, offset}, length};
}

TEST_F(FindReplaceTest, FindNextWalksEveryPartInOrderAndWraps) {
    // Every match of "ann" without Match Case, one after the other from the start.
    const std::vector<FindMatch> expected = {
        M(FindPart::Subject, 0, 6, 3), M(FindPart::Message, 0, 5, 3), M(FindPart::Records, 0, 0, 3),
        M(FindPart::Records, 0, 4, 3), M(FindPart::Records, 2, 0, 3), M(FindPart::Records, 2, 5, 3),
    };
    FindPosition from{};
    for (size_t i = 0; i < expected.size(); ++i) {
        FindResult r = next("ann", from);
        // Stops here on an empty optional, since the lines below dereference it.
        ASSERT_TRUE(r.match) << i;
        EXPECT_EQ(*r.match, expected[i]) << i;
        EXPECT_FALSE(r.wrapped) << i;
        // Going on from the end keeps the same match from being found again. After the subject's
        // match that is 6 + 3 = 9, the very end of the subject, so the search has to cross into
        // the message.
        from = r.match->end();
    }
    // The position is now offset 8 of the last record. Only "@y" and the field names are left and
    // none holds "ann", so the search starts over and says so in wrapped.
    FindResult r = next("ann", from);
    ASSERT_TRUE(r.match);
    EXPECT_EQ(*r.match, expected[0]);
    EXPECT_TRUE(r.wrapped);
}

TEST_F(FindReplaceTest, MatchCaseAndScopes) {
    // An empty match means nothing is found, and wrapped is then expected to stay false.
    struct Case {
        const char* what;
        bool matchCase;
        FindScope scope;
        FindPosition from;
        std::optional<FindMatch> match;
        bool wrapped;
    };
    // With Match Case "ANN" passes over four earlier places that differ only in case. The second
    // "mail" case starts one byte into its only match, so the search comes round to that same
    // match and reports a wrap. "bye" is in the body but not in the Subject scope, and an empty
    // search text matches nothing.
    const Case cases[] = {
        {"Ann", true, FindScope::All, {}, M(FindPart::Subject, 0, 6, 3), false},
        {"ANN", true, FindScope::All, {}, M(FindPart::Records, 2, 5, 3), false},
        {"ann", true, FindScope::Records, {}, M(FindPart::Records, 0, 4, 3), false},
        {"ann", false, FindScope::Message, {}, M(FindPart::Message, 0, 5, 3), false},
        // A position outside the scope starts at its beginning without wrapping.
        {"ann",
         false,
         FindScope::Records,
         {FindPart::Subject, 0, 0},
         M(FindPart::Records, 0, 0, 3),
         false},
        {"mail", false, FindScope::DataFields, {}, M(FindPart::DataFields, 2, 0, 4), false},
        {"mail",
         false,
         FindScope::DataFields,
         {FindPart::DataFields, 2, 1},
         M(FindPart::DataFields, 2, 0, 4),
         true},
        {"bye", false, FindScope::Subject, {}, std::nullopt, false},
        {"Bye", true, FindScope::All, {}, std::nullopt, false},
        {"", false, FindScope::All, {}, std::nullopt, false},
        // A line end in the body is found as it stands.
        {",\r\nb", false, FindScope::All, {}, M(FindPart::Message, 0, 8, 4), false},
    };
    for (const Case& c : cases) {
        FindResult r = next(c.what, c.from, c.matchCase, c.scope);
        EXPECT_EQ(r.match, c.match) << c.what;
        EXPECT_EQ(r.wrapped, c.wrapped) << c.what;
    }
}

TEST_F(FindReplaceTest, CaseFoldingCoversLettersBeyondAscii) {
    subject = "Grüße aus KÖLN";
    // The other parts are emptied so that only the subject can give a match.
    body.clear();
    list.DeleteAllRecords();
    fields.clear();
    FindResult r = next("köln", {});
    ASSERT_TRUE(r.match);
    EXPECT_EQ(*r.match, M(FindPart::Subject, 0, 12, 5)); // ü, ß and Ö take two bytes each
    // The matched text comes back with the capitals of the subject, not as it was typed in the
    // search.
    EXPECT_EQ(matchedText(texts(), *r.match), "KÖLN");
    EXPECT_FALSE(next("köln", {}, true).match);
    EXPECT_TRUE(next("GRÜ", {}).match);
    // A byte that is no character only matches itself.
    subject = std::string("a\xff"
                          "b");
    // The subject is now the bytes a, 0xff, b. Its literal is split because "\xffb" would read the
    // b as a further hex digit.
    r = next("\xff", {});
    ASSERT_TRUE(r.match);
    EXPECT_EQ(*r.match, M(FindPart::Subject, 0, 1, 1));
    // Bytes that are not valid UTF-8 must not be folded to one common character, or 0xfe would
    // match 0xff.
    EXPECT_FALSE(next("\xfe", {}).match);
    // Characters beyond ASCII that fold to an ASCII letter still match it.
    subject = "\xe2\x84\xaa"
              "elvin"; // KELVIN SIGN, then "elvin"
    // The sign takes three bytes, so the match is 3 + 5 = 8 bytes long although the search text
    // has 6. A match's length therefore has to be measured in the text searched.
    r = next("kelvin", {});
    ASSERT_TRUE(r.match);
    EXPECT_EQ(*r.match, M(FindPart::Subject, 0, 0, 8));
}

TEST_F(FindReplaceTest, ReplaceReplacesTheCurrentMatchThenFindsTheNext) {
    const FindOptions options{"ann", false, FindScope::Records};
    // Without a current match Replace only finds.
    ReplaceResult r = replaceAndFindNext(texts(), options, "Eve", std::nullopt, {});
    EXPECT_FALSE(r.replaced);
    ASSERT_TRUE(r.next.match);
    EXPECT_EQ(*r.next.match, M(FindPart::Records, 0, 0, 3));
    // Finding alone must not report the list as modified.
    EXPECT_EQ(observer.modified, 0);

    // The match just found is passed as the current one, with its end as the place to search from.
    r = replaceAndFindNext(texts(), options, "Eve", r.next.match, r.next.match->end());
    EXPECT_TRUE(r.replaced);
    EXPECT_EQ(r.changedPart, FindPart::Records);
    EXPECT_EQ(list.GetRecord(0).m_text, "Eve;ann@x");
    // The position after a replacement is its start plus the new text's length, 0 + 3, and the
    // next search goes on from there.
    EXPECT_EQ(r.after, (FindPosition{FindPart::Records, 0, 3}));
    ASSERT_TRUE(r.next.match);
    EXPECT_EQ(*r.next.match, M(FindPart::Records, 0, 4, 3));
    EXPECT_EQ(observer.changes, 1);
    EXPECT_EQ(observer.modified, 1);

    // A match the user has edited away since is not replaced.
    const FindMatch stale = M(FindPart::Records, 0, 4, 3);
    // Written straight into the record, so the stored match now covers "xxx" instead of "ann".
    list.GetRecord(0).m_text = "Eve;xxx@x";
    // The text at the match has to be compared again before replacing. Searching on from offset 4
    // finds nothing more in records 0 and 1, so record 2 gives the next match.
    r = replaceAndFindNext(texts(), options, "Eve", stale, stale.at);
    EXPECT_FALSE(r.replaced);
    EXPECT_EQ(list.GetRecord(0).m_text, "Eve;xxx@x");
    ASSERT_TRUE(r.next.match);
    EXPECT_EQ(*r.next.match, M(FindPart::Records, 2, 0, 3));
}

TEST_F(FindReplaceTest, ReplaceInSubjectAndBodyKeepsTheRestOfTheText) {
    const FindOptions options{"ann", false, FindScope::All};
    // "Joanna" itself holds "ann", at offset 8 of the new subject. Searching again from the
    // match's start at 6 would find it; the search has to resume behind the inserted text.
    ReplaceResult r = replaceAndFindNext(texts(), options, "Joanna", M(FindPart::Subject, 0, 6, 3),
                                         {FindPart::Subject, 0, 9});
    EXPECT_TRUE(r.replaced);
    EXPECT_EQ(subject, "Hello Joanna");
    // The replacement holds the search text but is not searched again.
    ASSERT_TRUE(r.next.match);
    EXPECT_EQ(*r.next.match, M(FindPart::Message, 0, 5, 3));
    // A replacement shorter than the match: the comma and the line end behind it move up
    // unchanged.
    r = replaceAndFindNext(texts(), options, "X", r.next.match, r.next.match->end());
    EXPECT_EQ(body, "Dear X,\r\nbye");
    EXPECT_EQ(r.changedPart, FindPart::Message);
}

TEST_F(FindReplaceTest, ReplaceAllCountsAndKeepsRecordFlags) {
    // Each case lists all four parts, so text outside the scope is checked to be untouched as
    // well.
    struct Case {
        const char* what;
        bool matchCase;
        FindScope scope;
        int count;
        std::string subject, body;
        std::vector<std::string> records, fields;
    };
    // Six matches of "ann" without Match Case: one each in subject and body, two each in records 0
    // and 2. "anna" becomes "Za" because only its first three letters match. With Match Case just
    // the lower-case "ann" of record 0 and the start of "anna" are left, so the count is 2.
    const Case cases[] = {
        {"ann",
         false,
         FindScope::All,
         6,
         "Hello Z",
         "Dear Z,\r\nbye",
         {"Z;Z@x", "Bob;bob@x", "Za;Z@y"},
         {"name", "", "mail"}},
        {"ann",
         true,
         FindScope::All,
         2,
         "Hello Ann",
         "Dear Ann,\r\nbye",
         {"Ann;Z@x", "Bob;bob@x", "Za;ANN@y"},
         {"name", "", "mail"}},
        {"a",
         false,
         FindScope::DataFields,
         2,
         "Hello Ann",
         "Dear Ann,\r\nbye",
         {"Ann;ann@x", "Bob;bob@x", "anna;ANN@y"},
         {"nZme", "", "mZil"}},
        {"@",
         true,
         FindScope::Records,
         3,
         "Hello Ann",
         "Dear Ann,\r\nbye",
         {"Ann;annZx", "Bob;bobZx", "anna;ANNZy"},
         {"name", "", "mail"}},
        {"nothing",
         false,
         FindScope::All,
         0,
         "Hello Ann",
         "Dear Ann,\r\nbye",
         {"Ann;ann@x", "Bob;bob@x", "anna;ANN@y"},
         {"name", "", "mail"}},
    };
    for (const Case& c : cases) {
        subject = "Hello Ann";
        body = "Dear Ann,\r\nbye";
        fields = {"name", "", "mail"};
        list.DeleteAllRecords();
        Fill(list, {{"Ann;ann@x", 1, 0}, {"Bob;bob@x", 0, 1}, {"anna;ANN@y", 1, 1}});
        // Zeroed after the refill, so that only the replacement is counted.
        observer.changes = observer.modified = 0;

        ReplaceAllResult r =
            replaceAllMatches(texts(), FindOptions{c.what, c.matchCase, c.scope}, "Z");
        EXPECT_EQ(r.count, c.count) << c.what;
        EXPECT_EQ(subject, c.subject) << c.what;
        EXPECT_EQ(body, c.body) << c.what;
        EXPECT_EQ(Texts(list), c.records) << c.what;
        EXPECT_EQ(fields, c.fields) << c.what;
        EXPECT_EQ(r.subjectChanged, subject != "Hello Ann") << c.what;
        // However many records change, one modification is expected: the "@" case changes three
        // records in a single call.
        EXPECT_EQ(r.recordsChanged, observer.modified == 1) << c.what;
        // Flags stay with their records.
        EXPECT_EQ(list.GetRecord(1).m_active, 0);
        EXPECT_EQ(list.GetRecord(1).m_marked, 1);
        EXPECT_EQ(list.GetRecord(2).m_marked, 1);
    }
}

// Each "a" becomes "aa", and the search goes on behind the inserted text, giving 3 replacements
// and six letters. Searching the inserted text again would never come to an end.
TEST_F(FindReplaceTest, ReplacementThatHoldsTheSearchTextEnds) {
    subject = "aaa";
    body.clear();
    ReplaceAllResult r =
        replaceAllMatches(texts(), FindOptions{"a", true, FindScope::Subject}, "aa");
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(subject, "aaaaaa");
}

} // namespace
