#include "core/records/record_operations.h"
#include "tests/records/record_test_util.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> ActiveFlags(const CRecordList& list) {
    std::vector<int> flags;
    for (int i = 0; i < list.GetCount(); ++i)
        flags.push_back(list.GetRecord(i).m_active);
    return flags;
}

bool NoneMarked(const CRecordList& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetRecord(i).m_marked != 0)
            return false;
    }
    return true;
}

class RecordOperationsTest : public ::testing::Test {
protected:
    void SetUp() override { list.SetObserver(&observer); }
    void TearDown() override { EXPECT_TRUE(observer.ok); }
    CRecordList list;
    CheckingObserver observer{list};
};

TEST_F(RecordOperationsTest, SetAllAndInvertClearMarksAndMarkModified) {
    Fill(list, {{"a", 1, 1}, {"b", 0, 1}, {"c", 5, 0}});
    InvertAll(list);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{0, 1, 0}));
    EXPECT_TRUE(NoneMarked(list));
    list.GetRecord(0).m_marked = 1;
    SetAllActive(list, 1);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(NoneMarked(list));
    SetAllActive(list, 0);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(observer.modified, 3);
}

TEST_F(RecordOperationsTest, DeactivateDuplicatesOfWholeTexts) {
    Fill(list, {{"A", 1, 1}, {"a", 1, 0}, {"A ", 1, 0}, {"A", 1, 1}, {"", 1, 0}});
    DeactivateDuplicates(list, ";", {"name", "mail"}, "mail", false);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_TRUE(NoneMarked(list));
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
                {"Eve;Ann@x", 1, 0}}); // case counts
    DeactivateDuplicates(list, ";", {"name", "mail", "city"}, "mail", true);
    EXPECT_EQ(ActiveFlags(list), (std::vector<int>{1, 0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(NoneMarked(list));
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
        CRecordList l;
        FillTexts(l, c.records);
        SortRecords(l, c.fields, c.sortField, c.separator, c.descending);
        EXPECT_EQ(Texts(l), c.sorted) << c.sortField << (c.descending ? " descending" : "");
    }
}

TEST_F(RecordOperationsTest, SortKeepsOnlyTheTexts) {
    Fill(list, {{"b", 0, 1}, {"a", 1, 1}});
    SortRecords(list, {"name"}, "name", ";", false);
    EXPECT_EQ(list.GetRecord(0), CRecordItem("a", 1, 0));
    EXPECT_EQ(list.GetRecord(1), CRecordItem("b", 1, 0));
    EXPECT_EQ(observer.modified, 1);
}

TEST_F(RecordOperationsTest, SortKeyEndsAtAZeroByte) {
    FillTexts(list, {std::string("b\0z", 3), std::string("b\0a", 3), "a"});
    SortRecords(list, {"name"}, "name", ";", false);
    // "b\0z" and "b\0a" have the same key "b" and keep their order.
    EXPECT_EQ(Texts(list),
              (std::vector<std::string>{"a", std::string("b\0z", 3), std::string("b\0a", 3)}));
}

TEST_F(RecordOperationsTest, DiscardDeactivatedKeepsTheRestInOrder) {
    Fill(list, {{"a", 0, 1}, {"b", 1, 1}, {"c", 0, 0}, {"d", 1, 0}});
    EXPECT_EQ(DiscardDeactivated(list), 2);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(list.GetRecord(0), CRecordItem("b", 1, 1));
    EXPECT_EQ(observer.modified, 1);
    EXPECT_EQ(DiscardDeactivated(list), 0);
    EXPECT_EQ(observer.modified, 1);
}

TEST_F(RecordOperationsTest, DiscardBlankExamples) {
    FillTexts(list, {"", "   ", ";;", ";Smith", " Smith;x", "Smith;", "Smith", "S m;"});
    EXPECT_EQ(DiscardBlank(list, ";"), 5);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Smith;", "Smith", "S m;"}));
}

TEST(IsBlankRecord, AnyCharacterOfTheSeparatorOrABlankFirst) {
    EXPECT_TRUE(IsBlankRecord(":x", "::"));
    EXPECT_TRUE(IsBlankRecord(",x", ";,"));
    EXPECT_TRUE(IsBlankRecord(std::string("\0x", 2), ";"));
    EXPECT_FALSE(IsBlankRecord("\tx", ";"));
    EXPECT_FALSE(IsBlankRecord("x", ""));
    // UTF-8 characters, not their bytes: the section sign and the pound sign share a first byte.
    EXPECT_TRUE(IsBlankRecord("\xc2\xa7x", "\xc2\xa7"));
    EXPECT_FALSE(IsBlankRecord("\xc2\xa3"
                               "5",
                               "\xc2\xa7"));
}

} // namespace
