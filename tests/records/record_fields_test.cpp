#include "core/records/record_fields.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kNameMailCity = {"name", "mail", "city"};

TEST(FindFieldIndex, FirstExactCaseSensitiveMatch) {
    const std::vector<std::string> names = {"name", "Mail", "mail", "mail"};
    EXPECT_EQ(FindFieldIndex(names, "mail"), 2);
    EXPECT_EQ(FindFieldIndex(names, "name"), 0);
    EXPECT_EQ(FindFieldIndex(names, "MAIL"), -1);
    EXPECT_EQ(FindFieldIndex({}, "mail"), -1);
}

TEST(SplitAroundEmailField, CutsBeforeEmailAndAfter) {
    struct Case {
        std::string text, separator, emailField;
        std::string before, email, after;
    };
    const Case cases[] = {
        {"x/y/z", "/", "mail", "x/", "y", "/z"},
        {"x/y", "/", "mail", "x/", "y", ""},
        {"x", "/", "mail", "x", "", ""},
        {"x//z", "/", "mail", "x/", "", "/z"},
        {"x::y::z", "::", "mail", "x::", "y", "::z"},
        {"x/y/z", "/", "name", "", "x", "/y/z"},
        {"x/y/z/w", "/", "city", "x/y/", "z", "/w"},
        {"x/y/z", "/", "phone", "x/y/z", "", ""}, // not a field
        {"x/y/z", "/", "Mail", "x/y/z", "", ""},  // case counts
        {"x/y/z", "", "mail", "x/y/z", "", ""},   // no separator
        {"x/y/z", "/", "", "x/y/z", "", ""},      // no e-mail field
        {"", "/", "mail", "", "", ""},
    };
    for (const Case& c : cases) {
        const EmailFieldSplit s =
            SplitAroundEmailField(c.text, c.separator, kNameMailCity, c.emailField);
        EXPECT_EQ(s.before, c.before) << c.text << " " << c.emailField;
        EXPECT_EQ(s.email, c.email) << c.text << " " << c.emailField;
        EXPECT_EQ(s.after, c.after) << c.text << " " << c.emailField;
        EXPECT_EQ(s.before + s.email + s.after, c.text);
    }
}

TEST(GetFieldOfRecord, SortFieldRule) {
    struct Case {
        std::string text, separator;
        int k, fieldCount;
        std::string field;
    };
    const Case cases[] = {
        {"x;y", ";", 1, 3, ""},        // mail is not followed by a separator
        {"x;y", ";", 2, 3, ""},        // city: no second separator
        {"x;y;z;w", ";", 2, 3, "z;w"}, // the last field takes the rest
        {"x;y;z;w", ";", 0, 3, "x"},   {"a::b", "::", 1, 2, "b"},
        {"a;b;c", ";", 2, 3, "c"},     {"a;b;c", ";", 3, 3, ""}, // past the fields
        {"a;b;c", ";", -1, 3, ""},     {"a;b;c", ";", 0, 0, ""}, // no fields
        {"abc", ";", 0, 1, "abc"},                               // one field: the whole line
        {"abc", "", 0, 2, ""},                                   // an empty separator cuts nothing
        {"abc", "", 1, 2, "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFieldOfRecord(c.text, c.k, c.separator, c.fieldCount), c.field)
            << c.text << " k=" << c.k;
    }
}

TEST(RefreshFieldList, KeepsNonEmptyNamesAndAnEmailFieldThatIsStillOne) {
    const std::vector<std::string> items = {"name", "", "mail", "", "mail"};
    FieldListRefresh r = refreshFieldList(items, "mail");
    EXPECT_EQ(r.fieldList, (std::vector<std::string>{"name", "mail", "mail"}));
    EXPECT_EQ(r.emailField, "mail");
    EXPECT_EQ(r.emailEntry, 3); // the last equal entry
    r = refreshFieldList(items, "Mail");
    EXPECT_EQ(r.emailField, "(none)");
    EXPECT_EQ(r.emailEntry, 0);
    r = refreshFieldList({""}, "(none)");
    EXPECT_TRUE(r.fieldList.empty());
    EXPECT_EQ(r.emailField, "(none)");
}

} // namespace

TEST(RecordFields, FieldPositionInRecordNamesTheFieldAndTheCharacter) {
    struct Case {
        const char* text;
        const char* separator;
        std::size_t offset;
        RecordFieldPosition expected;
    };
    const Case cases[] = {
        {"Ann;ann.mailbox;Rome", ";", 0, {0, 0}},
        {"Ann;ann.mailbox;Rome", ";", 2, {0, 2}},
        // The separator itself belongs to the field before it.
        {"Ann;ann.mailbox;Rome", ";", 3, {0, 3}},
        {"Ann;ann.mailbox;Rome", ";", 4, {1, 0}},
        {"Ann;ann.mailbox;Rome", ";", 8, {1, 4}},
        {"Ann;ann.mailbox;Rome", ";", 16, {2, 0}},
        // Past the end: the end of the last field.
        {"Ann;ann.mailbox;Rome", ";", 99, {2, 4}},
        // A separator of several bytes, and a match that starts inside one.
        {"a::b::c", "::", 4, {1, 1}},
        {"a::b::c", "::", 5, {1, 2}},
        {"a::b::c", "::", 6, {2, 0}},
        // Characters, not bytes: "Zoë" has four bytes and three characters.
        {"Zo\xc3\xab;x", ";", 4, {0, 3}},
        {"Zo\xc3\xab;x\xc3\xa9y", ";", 8, {1, 2}},
        // No separator: one field.
        {"Ann;ann", "", 5, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.offset));
        EXPECT_EQ(fieldPositionInRecord(c.text, c.separator, c.offset), c.expected);
    }
}
