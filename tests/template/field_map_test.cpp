#include "core/template/field_map.h"

#include <gtest/gtest.h>

namespace {

const FieldList kNameAndCity = {"Name", "City"};

struct SplitCase {
    const char* line;
    const char* separator;
    const char* name;
    const char* city;
};

std::ostream& operator<<(std::ostream& os, const SplitCase& c) {
    return os << ::testing::PrintToString(c.line) << " cut at "
              << ::testing::PrintToString(c.separator);
}

class SplitRecordTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitRecordTest, GivesFieldsToNamesInOrder) {
    const SplitCase& c = GetParam();
    FieldMap map;
    ResetFieldMap(kNameAndCity, map);
    // A previous record with every field set: nothing of it may survive.
    SplitRecord(map, kNameAndCity, "Old;Town", ";");
    SplitRecord(map, kNameAndCity, c.line, c.separator);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map["Name"], c.name);
    EXPECT_EQ(map["City"], c.city);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitRecordTest,
    ::testing::Values(SplitCase{"Ann;Paris", ";", "Ann", "Paris"},
                      SplitCase{"Ann", ";", "Ann", ""},       // missing field
                      SplitCase{"Ann;", ";", "Ann", ""},      // separator at the very end
                      SplitCase{"", ";", "", ""},             // empty record
                      SplitCase{";Paris", ";", "", "Paris"},  // empty first field
                      SplitCase{"Ann;;Rome", ";", "Ann", ""}, // adjacent separators, surplus
                      SplitCase{"Ann;Paris;x;y", ";", "Ann", "Paris"},  // surplus fields ignored
                      SplitCase{"Ann||Paris||x", "||", "Ann", "Paris"}, // multi-byte separator
                      SplitCase{"A|B||C|", "||", "A|B", "C|"}, // part of a separator is text
                      SplitCase{"Ann, Paris", ", ", "Ann", "Paris"},
                      SplitCase{"Ann;Paris", "", "Ann;Paris", ""})); // nothing to cut at

TEST(FieldMap, ResetReplacesEveryEntryWithTheListsNamesEmpty) {
    FieldMap map = {{"Old", "x"}, {"Name", "Ann"}};
    ResetFieldMap({"Name", "City"}, map);
    EXPECT_EQ(map, (FieldMap{{"Name", ""}, {"City", ""}}));
}

TEST(FieldMap, SplitEmptiesKeysThatAreNotInTheList) {
    FieldMap map = {{"Name", "Ann"}, {"Extra", "kept?"}};
    SplitRecord(map, {"Name"}, "Bob", ";");
    EXPECT_EQ(map, (FieldMap{{"Name", "Bob"}, {"Extra", ""}}));
}

} // namespace

// A name given twice names its first column, as the record list's painting and de-duplication
// take it, so that the message goes where the list shows the address.
TEST(FieldMap, ANameGivenTwiceTakesItsFirstColumn) {
    const FieldList fields = {"mail", "Name", "mail"};
    FieldMap map;
    ResetFieldMap(fields, map);
    SplitRecord(map, fields, "ann@x.test;Ann;other@x.test", ";");
    EXPECT_EQ(map, (FieldMap{{"mail", "ann@x.test"}, {"Name", "Ann"}}));
    // A short line leaves the later column empty; the first keeps its value.
    SplitRecord(map, fields, "bob@x.test;Bob", ";");
    EXPECT_EQ(map["mail"], "bob@x.test");
}
