#include "core/records/record_operations.h"
#include "tests/records/record_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

namespace {

std::vector<int> ActiveFlags(const RecordList& list) {
    std::vector<int> flags;
    for (int i = 0; i < list.GetCount(); ++i)
        flags.push_back(list.GetRecord(i).m_active);
    return flags;
}

class RecordOperationsTest : public ::testing::Test {
protected:
    void SetUp() override { list.setObserver(&observer); }
    void TearDown() override { EXPECT_TRUE(observer.ok); }
    RecordList list;
    CheckingObserver observer{list};
};

// Marks are the only record of what was delivered: after any whole-list operation each record
// that is still there carries the mark it had, and the active flag unless the operation is the one
// that sets it. Three records sent (inactive, marked) and one left to send.
TEST(RecordFlagsTest, EveryWholeListOperationKeepsTheFlagsOfTheRecordsItKeeps) {
    const std::vector<RecordSpec> sent = {
        {"b;b@x.org", 0, 1}, {"c;c@x.org", 0, 1}, {"a;a@x.org", 0, 1}, {"d;d@x.org", 1, 0}};
    struct Case {
        const char* name;
        std::function<void(RecordList&)> run;
        std::vector<RecordSpec> after;
    };
    const Case cases[] = {
        {"sort",
         [](RecordList& l) {
             sortRecords(l, {"name", "mail"}, "name", ";", false);
         },
         {{"a;a@x.org", 0, 1}, {"b;b@x.org", 0, 1}, {"c;c@x.org", 0, 1}, {"d;d@x.org", 1, 0}}},
        {"sort descending",
         [](RecordList& l) {
             sortRecords(l, {"name", "mail"}, "mail", ";", true);
         },
         {{"d;d@x.org", 1, 0}, {"c;c@x.org", 0, 1}, {"b;b@x.org", 0, 1}, {"a;a@x.org", 0, 1}}},
        {"deduplicate",
         [](RecordList& l) {
             DeactivateDuplicates(l, ";", {"name", "mail"}, "mail", true);
         },
         sent},
        {"discard deactivated",
         [](RecordList& l) { discardDeactivated(l); },
         {{"d;d@x.org", 1, 0}}},
        {"discard blank", [](RecordList& l) { discardBlank(l, ";"); }, sent},
        {"invert",
         [](RecordList& l) { InvertAll(l); },
         {{"b;b@x.org", 1, 1}, {"c;c@x.org", 1, 1}, {"a;a@x.org", 1, 1}, {"d;d@x.org", 0, 0}}},
        {"activate all",
         [](RecordList& l) { SetAllActive(l, 1); },
         {{"b;b@x.org", 1, 1}, {"c;c@x.org", 1, 1}, {"a;a@x.org", 1, 1}, {"d;d@x.org", 1, 0}}},
        {"deactivate all",
         [](RecordList& l) { SetAllActive(l, 0); },
         {{"b;b@x.org", 0, 1}, {"c;c@x.org", 0, 1}, {"a;a@x.org", 0, 1}, {"d;d@x.org", 0, 0}}},
        // Loaded records join the list behind those already there, with their own flags.
        {"transfer loaded records",
         [](RecordList& l) {
             l.setLoadBuffer({CRecordItem("e;e@x.org", 0, 1)});
             l.TransferLoadedRecords();
         },
         {{"b;b@x.org", 0, 1},
          {"c;c@x.org", 0, 1},
          {"a;a@x.org", 0, 1},
          {"d;d@x.org", 1, 0},
          {"e;e@x.org", 0, 1}}},
    };
    for (const Case& c : cases) {
        RecordList list;
        Fill(list, sent);
        c.run(list);
        RecordList expected;
        Fill(expected, c.after);
        EXPECT_EQ(list.copyRecords(), expected.copyRecords()) << c.name;
    }
}

TEST_F(RecordOperationsTest, SetAllAndInvertMarkModified) {
    Fill(list, {{"a", 1, 1}, {"b", 0, 1}, {"c", 5, 0}});
    InvertAll(list);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{0, 1, 0}));
    SetAllActive(list, 1);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{1, 1, 1}));
    SetAllActive(list, 0);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(observer.modified, 3);
}

TEST_F(RecordOperationsTest, DeactivateDuplicatesOfWholeTexts) {
    // Without an e-mail field the whole text is the address, as Send takes it: blanks removed.
    Fill(list, {{"A", 1, 1}, {"a", 1, 0}, {"A ", 1, 0}, {"A", 1, 1}, {"", 1, 0}});
    DeactivateDuplicates(list, ";", {"name", "mail"}, "mail", false);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(observer.modified, 1);
}

TEST_F(RecordOperationsTest, AnInactiveFirstRecordStillCountsAsSeen) {
    Fill(list, {{"A", 0, 0}, {"A", 1, 0}, {"B", 1, 0}});
    DeactivateDuplicates(list, ";", {}, "(none)", false);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{0, 0, 1}));
}

TEST_F(RecordOperationsTest, DeactivateDuplicatesOfTheEmailField) {
    Fill(list, {{"Ann;ann@x;Rome", 1, 1},
                {"Anna;ann@x;Oslo", 1, 0}, // same address
                {"Bob;bob@x", 0, 0},       // inactive, first of its address: stays inactive
                {"Bob2;bob@x", 1, 0},
                {"Carl;", 1, 0},       // empty address
                {"Dan", 1, 0},         // no e-mail field at all
                {"Eve;Ann@x", 1, 0}}); // the part before the @ keeps its case
    DeactivateDuplicates(list, ";", {"name", "mail", "city"}, "mail", true);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{1, 0, 0, 0, 0, 0, 1}));
}

// The addresses Send delivers to the same mailbox are duplicates: it removes the blanks, and the
// domain has no case. Each row: the e-mail fields in list order and which stay active.
TEST(DuplicateAddressTest, AddressesCompareAsSendUsesThem) {
    struct Case {
        std::vector<std::string> addresses;
        std::vector<int> active;
    };
    const Case cases[] = {
        {{"a@x.org", "a@x.org ", " a@x.org", "a@X.ORG", "a @ x.org"}, {1, 0, 0, 0, 0}},
        {{"a@x.org", "\ta@x.org\t"}, {1, 0}},
        // The mailbox part is the server's to compare: A@x.org may be another mailbox.
        {{"a@x.org", "A@x.org"}, {1, 1}},
        {{"  ", "a@x.org", ""}, {0, 1, 0}},
        // The last @ starts the domain.
        {{"\"a@b\"@X.org", "\"a@b\"@x.ORG", "\"a@B\"@x.org"}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        RecordList list;
        for (const std::string& address : c.addresses)
            list.AddRecord(std::make_unique<CRecordItem>("n;" + address, 1, 0));
        DeactivateDuplicates(list, ";", {"name", "mail"}, "mail", true);
        std::vector<int> active;
        for (int i = 0; i < list.GetCount(); ++i)
            active.push_back(list.GetRecord(i).m_active);
        EXPECT_EQ(active, c.active) << c.addresses[0] << " ... " << c.addresses.back();
    }
}

TEST_F(RecordOperationsTest, SortExamples) {
    struct Case {
        std::vector<std::string> records;
        std::vector<std::string> fields;
        std::string sortField;
        std::string separator;
        bool descending;
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {{"b;2", "a;1", "c;3"}, {"name", "no"}, "name", ";", false, {"a;1", "b;2", "c;3"}},
        {{"b;2", "a;1", "c;3"}, {"name", "no"}, "name", ";", true, {"c;3", "b;2", "a;1"}},
        {{"x;10", "y;9", "z;100"}, {"name", "no"}, "no", ";", false, {"x;10", "z;100", "y;9"}},
        {{"smith", "Smith"}, {"name"}, "name", ";", false, {"Smith", "smith"}},
        // Bytes compare unsigned: a UTF-8 letter sorts after z.
        {{"\xc3\xa9", "z"}, {"name"}, "name", ";", false, {"z", "\xc3\xa9"}},
        // An empty name between name and mail: mail is the third part.
        {{"1;b;z", "2;a;y"}, {"name", "", "mail"}, "mail", ";", false, {"2;a;y", "1;b;z"}},
        {{"a::2", "b::1"}, {"x", "y"}, "y", "::", false, {"b::1", "a::2"}},
        // Equal keys keep their order, both ways; a field that matches nothing keeps the order.
        {{"b;1", "a;1", "c;0"}, {"name", "no"}, "no", ";", false, {"c;0", "b;1", "a;1"}},
        {{"b;1", "a;1", "c;2"}, {"name", "no"}, "no", ";", true, {"c;2", "b;1", "a;1"}},
        {{"b", "a", "c"}, {"name"}, "phone", ";", false, {"b", "a", "c"}},
        // Keys that share their first sixteen bytes or more, or end inside them.
        {{"person.name.long.b", "person.name.long.a", "person.name.long", "person.name.lon"},
         {"name"},
         "name",
         ";",
         false,
         {"person.name.lon", "person.name.long", "person.name.long.a", "person.name.long.b"}},
        {{"0123456789abcdefZ;1", "0123456789abcdef\xff;2", "0123456789abcdefZ;3"},
         {"name", "no"},
         "name",
         ";",
         true,
         {"0123456789abcdef\xff;2", "0123456789abcdefZ;1", "0123456789abcdefZ;3"}},
    };
    for (const Case& c : cases) {
        RecordList l;
        FillTexts(l, c.records);
        sortRecords(l, c.fields, c.sortField, c.separator, c.descending);
        EXPECT_EQ(Texts(l), c.sorted) << c.sortField << (c.descending ? " descending" : "");
    }
}

// The console sorts and discards the records it loaded without putting them into a list: the
// records, their flags and the counts come out as the list's operations leave them, the placeholder
// of an empty mailing included.
TEST(RecordsOutsideAList, SortAndDiscardLeaveWhatTheListLeaves) {
    const std::vector<std::vector<CRecordItem>> inputs = {
        {},
        {{"", 1, 0}},
        {{"b;2", 0, 1}, {" ; ", 1, 0}, {"a;1", 1, 1}, {"a;0", 0, 0}, {";", 0, 1}, {"c;", 1, 0}},
        {{"z;1", 1, 0}, {"y;1", 1, 1}, {"x;1", 0, 0}, {"w;0", 1, 1}, {"v;3", 1, 0}},
    };
    using ListOp = std::function<int(RecordList&)>;
    using VectorOp = std::function<int(std::vector<CRecordItem>&)>;
    const std::vector<std::string> fields = {"name", "no"};
    const std::vector<std::tuple<const char*, ListOp, VectorOp>> operations = {
        {"sort by no", [&](RecordList& l) { return sortRecords(l, fields, "no", ";", false), 0; },
         [&](std::vector<CRecordItem>& r) { return sortRecords(r, fields, "no", ";", false), 0; }},
        {"sort by name descending",
         [&](RecordList& l) { return sortRecords(l, fields, "name", ";", true), 0; },
         [&](std::vector<CRecordItem>& r) { return sortRecords(r, fields, "name", ";", true), 0; }},
        {"discard blank", [](RecordList& l) { return discardBlank(l, ";"); },
         [](std::vector<CRecordItem>& r) { return discardBlank(r, ";"); }},
        {"discard deactivated", [](RecordList& l) { return discardDeactivated(l); },
         [](std::vector<CRecordItem>& r) { return discardDeactivated(r); }},
    };
    for (const auto& records : inputs) {
        for (const auto& [name, listOp, vectorOp] : operations) {
            RecordList list;
            list.setLoadBuffer(records);
            list.TransferLoadedRecords();
            const int listCount = listOp(list);
            std::vector<CRecordItem> viaList = list.takeRecords();

            std::vector<CRecordItem> direct = records;
            EXPECT_EQ(vectorOp(direct), listCount) << name << ", " << records.size();
            EXPECT_EQ(direct, viaList) << name << ", " << records.size();
        }
    }
}

TEST_F(RecordOperationsTest, SortKeepsTheFlags) {
    Fill(list, {{"b", 0, 1}, {"a", 1, 1}});
    sortRecords(list, {"name"}, "name", ";", false);
    EXPECT_EQ(list.GetRecord(0), CRecordItem("a", 1, 1));
    EXPECT_EQ(list.GetRecord(1), CRecordItem("b", 0, 1));
    EXPECT_EQ(observer.modified, 1);
}

TEST_F(RecordOperationsTest, SortKeyEndsAtAZeroByte) {
    FillTexts(list, {std::string("b\0z", 3), std::string("b\0a", 3), "a"});
    sortRecords(list, {"name"}, "name", ";", false);
    // "b\0z" and "b\0a" have the same key "b" and keep their order.
    EXPECT_EQ(Texts(list),
              (std::vector<std::string>{"a", std::string("b\0z", 3), std::string("b\0a", 3)}));
}

TEST_F(RecordOperationsTest, DiscardDeactivatedKeepsTheRestInOrder) {
    Fill(list, {{"a", 0, 1}, {"b", 1, 1}, {"c", 0, 0}, {"d", 1, 0}});
    EXPECT_EQ(discardDeactivated(list), 2);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(list.GetRecord(0), CRecordItem("b", 1, 1));
    EXPECT_EQ(observer.modified, 1);
    EXPECT_EQ(discardDeactivated(list), 0);
    EXPECT_EQ(observer.modified, 1);
}

TEST_F(RecordOperationsTest, DiscardBlankExamples) {
    FillTexts(list, {"", "   ", ";;", " ; \t", ";Smith", " Smith;x", "Smith;", "Smith", "S m;"});
    EXPECT_EQ(discardBlank(list, ";"), 4);
    EXPECT_EQ(Texts(list),
              (std::vector<std::string>{";Smith", " Smith;x", "Smith;", "Smith", "S m;"}));
}

// A record is blank when none of its fields holds anything but blanks: a record whose first field
// is empty still has an address further on.
TEST(IsBlankRecord, NoFieldHoldsAnythingButBlanks) {
    struct Case {
        std::string text;
        std::string separator;
        bool blank;
    };
    const Case cases[] = {
        {"", ";", true},
        {" \t ", ";", true},
        {";;;;", ";", true},
        {" ; ;\t", ";", true},
        {"::::", "::", true},
        {std::string("\0x", 2), ";", true},
        {";x", ";", false},
        {" Smith;x", ";", false},
        {":x", "::", false},
        {",x", ";,", false},
        {"\tx", ";", false},
        {"x", "", false},
        {" ", "", true},
        {"\xc2\xa7\xc2\xa7", "\xc2\xa7", true},
        {"\xc2\xa7x", "\xc2\xa7", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isBlankRecord(c.text, c.separator), c.blank) << c.text << " / " << c.separator;
}

// A large list is sorted in buckets of its keys' first bytes, side by side: the order must
// still be the stable byte-wise one, with keys that share more than their first sixteen bytes,
// equal keys, empty keys and bytes above 0x7F, both ways, and the console's order the same.
TEST(LargeSortTest, BucketsGiveTheStableByteOrder) {
    struct Case {
        const char* what;
        std::function<std::string(int)> key;
    };
    const Case cases[] = {
        {"distinct", [](int i) { return "k" + std::to_string((i * 7919) % 100003); }},
        {"long shared beginnings",
         [](int i) { return "someone.at.a.long.name+" + std::to_string(i % 977) + "@x"; }},
        {"few values, some empty",
         [](int i) { return i % 7 == 0 ? std::string() : std::string(1, "ab\xe9"[i % 3]); }},
        {"all the same", [](int) { return std::string("same"); }},
    };
    for (const Case& c : cases) {
        for (const bool descending : {false, true}) {
            std::vector<CRecordItem> records;
            for (int i = 0; i < 70000; ++i)
                records.emplace_back(std::to_string(i) + ";" + c.key(i), 1, 0);
            std::vector<CRecordItem> expected = records;
            std::stable_sort(expected.begin(), expected.end(),
                             [descending](const CRecordItem& a, const CRecordItem& b) {
                                 const std::string_view x =
                                     a.m_text.view().substr(a.m_text.view().find(';') + 1);
                                 const std::string_view y =
                                     b.m_text.view().substr(b.m_text.view().find(';') + 1);
                                 return descending ? y < x : x < y;
                             });
            RecordList list;
            list.replaceRecords(records);
            sortRecords(list, {"no", "key"}, "key", ";", descending);
            EXPECT_TRUE(list.records() == expected) << c.what << (descending ? " descending" : "");
            const std::vector<int> order =
                sortedOrder(records, {"no", "key"}, "key", ";", descending);
            ASSERT_EQ(order.size(), records.size());
            bool same = true;
            for (size_t i = 0; i < order.size() && same; ++i)
                same = records[static_cast<size_t>(order[i])] == expected[i];
            EXPECT_TRUE(same) << c.what << (descending ? " descending" : "");
        }
    }
}

// Moves and copies of a record's text around the length it holds inside itself.
TEST(RecordTextTest, ShortAndLongTextsCopyMoveAndAssign) {
    for (const size_t length : {0, 1, 30, 31, 32, 200}) {
        std::string text(length, 'x');
        if (length > 2)
            text[1] = '\0';
        RecordText a(text);
        EXPECT_EQ(a, text) << length;
        RecordText copy(a);
        RecordText moved(std::move(copy));
        EXPECT_EQ(moved, text) << length;
        EXPECT_TRUE(copy.empty()) << length;
        RecordText other("something else entirely, longer than thirty-one");
        other = moved;
        EXPECT_EQ(other, text) << length;
        other = std::move(moved);
        EXPECT_EQ(other, text) << length;
        const RecordText& self = other;
        other = self;
        EXPECT_EQ(other, text) << length;
        // Assigned from its own bytes: a part of itself.
        other = other.view().substr(length / 2);
        EXPECT_EQ(other, std::string_view(text).substr(length / 2)) << length;
    }
}

} // namespace
