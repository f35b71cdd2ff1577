/*
 * Runs the merge of a message template with a record and compares both the text it returns and the
 * message boxes it raises. A fixture holds what a merge works on: the field names, the map of
 * their current values, a recorder of boxes and a temporary folder for inserted files. Its helper
 * splits a record line into the map and then calls Init, Merge and GetResult, in that order, on a
 * fresh template. The tests cover field tokens, conditional inserts and file inserts, then faulty
 * or cut-off input, and towards the end wrapping and how long a result lives.
 */
#include "core/template/message_template.h"

#include "core/platform/string_table.h"
#include "core/template/insert_file.h"
#include "tests/support/test_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a new fixture, so map, boxes and folder start afresh. Within one test the
// recorder keeps the boxes of earlier merges until clear() is called, and that is why some tests
// compare a list from several merges.
class MergeTest : public ::testing::Test {
protected:
    // m_list is initialised at its declaration, so it already holds its names when this body runs.
    MergeTest() { ResetFieldMap(m_list, m_fields); }

    // Merges text with the record line (separator ";") at a width that wraps nothing.
    std::string merge(const std::string& text, const std::string& record = "Ann;Paris;ann@x.test",
                      int width = 100000) {
        // The values must be in the map before Merge runs, because the template is given the
        // address of the map and reads it while merging.
        SplitRecord(m_fields, m_list, record, ";");
        CMessageTemplate tpl;
        tpl.Init(text, width, &m_fields);
        tpl.Merge();
        return tpl.GetResult();
    }

    // Creates the file in the temporary folder and returns its full path. A failed write is
    // checked with EXPECT because the ASSERT macros need a function that returns void.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    // No test creates a file of this name, so an insert that names it cannot be read.
    std::string missing() const { return m_dir.filePath("missing.txt").toStdString(); }

    // "<%IF field op "constant" kind "argument" %>" as the Conditional Insert tool writes it.
    static std::string conditional(const std::string& field, const std::string& op,
                                   const std::string& constant, const std::string& kind,
                                   const std::string& argument) {
        return "<%IF " + field + " " + op + " \"" + constant + "\" " + kind + " \"" + argument +
               "\" %>";
    }

    // The order counts: the values of a record line go to these names from left to right, and a
    // name beyond the last value is left empty.
    FieldList m_list = {"Name", "City", "e-mail"};
    FieldMap m_fields;
    MessageBoxRecorder m_boxes;
    QTemporaryDir m_dir;
};

TEST_F(MergeTest, FieldTokensTakeTheRecordsValues) {
    EXPECT_EQ(merge("Dear <%FIELD_Name%>, hello"), "Dear Ann, hello");
    EXPECT_EQ(merge("<%FIELD_Name%> of <%FIELD_City%> <%FIELD_e-mail%>"),
              "Ann of Paris ann@x.test");
    // A record without a City after one with it: the value is gone.
    EXPECT_EQ(merge("[<%FIELD_City%>]", "Bob"), "[]");
    EXPECT_TRUE(m_boxes.texts().empty());
}

// Covers the three sources of inserted text: a field value, a TEXT argument and a file. If the
// output were scanned again, the first case would give "Paris" instead of the token text.
TEST_F(MergeTest, InsertedValuesAreNotScannedForTokens) {
    EXPECT_EQ(merge("<%FIELD_Name%>", "<%FIELD_City%>;Paris"), "<%FIELD_City%>");
    EXPECT_EQ(merge(conditional("City", "=", "Paris", "TEXT", "<%FIELD_Name%>")), "<%FIELD_Name%>");
    EXPECT_EQ(merge("<%FILE " + file("t.txt", "<%FIELD_Name%>") + " %>"), "<%FIELD_Name%>");
}

// The merge leaves alone what it does not insert itself, even the unclosed "<%" at the end, and
// raises no box for it. Validate is stricter and rejects tokens such as "<%PRE%>".
TEST_F(MergeTest, OtherTokensAndStrayClosersAreCopied) {
    const std::string text = "<%BR%><%P%><%PRE%><%/IF_x%><%if a%> %> <%";
    EXPECT_EQ(merge(text), text);
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST_F(MergeTest, UnknownFieldTokenReportsAndInsertsNothing) {
    const std::string text = "a<%FIELD_Town%>b";
    EXPECT_EQ(merge(text), "ab");
    // The position is that of the name, not of the token: "a" is at 0, "<%" at 1 and 2, "FIELD_"
    // at 3 to 8, so "Town" starts at 9.
    EXPECT_EQ(m_boxes.texts(), std::vector<std::string>{"Wrong field name, at position 9 (Town)."});
}

TEST_F(MergeTest, UnclosedTokensReportAndDropTheirOpeningBracket) {
    // Only the "<" is lost; the scan resumes at the "%" and copies the rest as plain text.
    // Position 1 is that of the dropped bracket.
    EXPECT_EQ(merge("x<%FIELD_Name"), "x%FIELD_Name");
    EXPECT_EQ(merge("x<%FILE abc"), "x%FILE abc");
    EXPECT_EQ(m_boxes.texts(),
              (std::vector<std::string>{"Enclosing '%>' missing, at position 1.  missing %>",
                                        "Enclosing '%>' missing, at position 1.  missing %>"}));
}

// No token here has a closer, so each one is a fault of its own and none may hide the next. The
// result has 7000 characters, still below the default width of 100000, so no line break disturbs
// the comparison.
TEST_F(MergeTest, ManyUnclosedTokensAreEachReported) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "<%FIELD_";
    std::string expected;
    for (int i = 0; i < 1000; ++i)
        expected += "%FIELD_";
    EXPECT_EQ(merge(text), expected);
    EXPECT_EQ(m_boxes.texts().size(), 1000u);
}

// The conditional insert as the tool writes it, with City = Paris, for each comparison.
struct ConditionCase {
    const char* value;
    const char* op;
    const char* constant;
    bool holds;
};

// GoogleTest prints the parameter through this operator, so a failing case shows its value,
// operator and constant.
std::ostream& operator<<(std::ostream& os, const ConditionCase& c) {
    return os << c.value << " " << c.op << " " << c.constant;
}

// Joins the fixture with the parameter interface, so that a parameterised test can use merge() and
// the recorder.
class ConditionTest : public MergeTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionTest, ComparesValueWithConstantAsText) {
    const ConditionCase& c = GetParam();
    const std::string record = std::string("Ann;") + c.value;
    // The outer "<" and ">" are plain text. They make an empty insert visible as "<>" and show
    // that a bracket directly before the token is copied.
    EXPECT_EQ(merge("<" + conditional("City", c.op, c.constant, "TEXT", "yes") + ">", record),
              c.holds ? "<yes>" : "<>");
    EXPECT_TRUE(m_boxes.texts().empty());
}

// The comparison goes byte by byte: "10" is less than "9" because '1' comes before '9'. Bytes
// count as unsigned, so 0xc3, the first byte of the accented value, is above 'z'; as a signed char
// it would be negative and below it. The operators "==", "=>" and "<>" are not known and give
// false without a box.
INSTANTIATE_TEST_SUITE_P(
    Operators, ConditionTest,
    ::testing::Values(
        ConditionCase{"Paris", "=", "Paris", true},
        ConditionCase{"paris", "=", "Paris", false}, // case-sensitive
        ConditionCase{"Paris2", "=", "Paris", false}, ConditionCase{"", "=", "", true},
        ConditionCase{"Rome", "!=", "Paris", true}, ConditionCase{"Paris", "!=", "Paris", false},
        ConditionCase{"10", ">", "9", false}, // text, not numbers
        ConditionCase{"10", "<", "9", true}, ConditionCase{"9", ">", "10", true},
        ConditionCase{"ab", "<", "abc", true}, // a prefix is the lesser
        ConditionCase{"abc", "<=", "abc", true}, ConditionCase{"abd", "<=", "abc", false},
        ConditionCase{"abc", ">=", "abc", true}, ConditionCase{"abb", ">=", "abc", false},
        ConditionCase{"\xc3\xa9", ">", "z", true},    // bytes above 127 are high
        ConditionCase{"Paris", "==", "Paris", false}, // unknown: never holds
        ConditionCase{"Paris", "=>", "Paris", false}, ConditionCase{"Paris", "<>", "Rome", false}));

// With FIELD the argument is a field name, and the value inserted is that of the same record. City
// decides whether it appears, e-mail what appears.
TEST_F(MergeTest, ConditionalFieldInsertsAnotherFieldsValue) {
    const std::string text = conditional("City", "=", "Paris", "FIELD", "e-mail");
    EXPECT_EQ(merge(text, "Ann;Paris;ann@x.test"), "ann@x.test");
    EXPECT_EQ(merge(text, "Bob;Rome;bob@x.test"), "");
    EXPECT_TRUE(m_boxes.texts().empty());
}

// City is Paris, so the condition is false, yet the argument's field name is checked all the same.
// The expected position is 30, where "Town" starts inside its quotes.
TEST_F(MergeTest, ConditionalFieldNamingNoFieldReportsEvenWhenFalse) {
    const std::string text = "a" + conditional("City", "=", "Nowhere", "FIELD", "Town") + "b";
    EXPECT_EQ(merge(text), "ab");
    EXPECT_EQ(m_boxes.texts(),
              std::vector<std::string>{formatString("Wrong field name, at position %d (Town).",
                                                    static_cast<int>(text.find("Town")))});
}

TEST_F(MergeTest, ConditionalFileInsertsRawBytesUpToTheFirstNul) {
    // The length is given because a string built from the literal alone would stop at the NUL. The
    // 17 bytes are 12 before the NUL, the NUL itself and four after it. The byte 0xe9 is not valid
    // UTF-8 here and must still come through unchanged.
    const std::string path = file("part.txt", std::string("Line 1\r\n\xe9t\xe9\n\0after", 17));
    const std::string text = "[" + conditional("City", "=", "Paris", "FILE", path) + "]";
    EXPECT_EQ(merge(text, "Ann;Paris"), "[Line 1\r\n\xe9t\xe9\n]");
    EXPECT_EQ(merge(text, "Ann;Rome"), "[]");
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST_F(MergeTest, FilesThatCannotBeReadInsertNothingAndAreReported) {
    // Builds the expected box text. A conditional insert is reported at the start of its path, a
    // FILE token at its "<".
    const auto unreadable = [](std::size_t position, const std::string& name,
                               const std::string& why) {
        return formatString("The file of the insert at position %d cannot be read: '%s' (%s).",
                            static_cast<int>(position), name.c_str(), why.c_str());
    };
    const std::string cond = "a" + conditional("City", "=", "Paris", "FILE", missing()) + "b";
    EXPECT_EQ(merge(cond), "ab");
    // Whether the condition holds or not: the insert is wrong either way.
    EXPECT_EQ(merge(cond, "Ann;Rome"), "ab");
    EXPECT_EQ(merge("a<%FILE " + missing() + " %>b"), "ab");
    // A missing file does not even look for the closer.
    EXPECT_EQ(merge("a<%IF City = \"Paris\" FILE \"" + missing() + "\" x>b"), "ab");
    const std::string none = "No such file or directory";
    EXPECT_EQ(m_boxes.texts(),
              (std::vector<std::string>{unreadable(cond.find(missing()), missing(), none),
                                        unreadable(cond.find(missing()), missing(), none),
                                        unreadable(1, missing(), none),
                                        unreadable(cond.find(missing()), missing(), none)}));

    // A pipe that a writer keeps open and filled could feed the merge without end.
    m_boxes.clear();
    const std::string fifo = m_dir.filePath("pipe").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening for reading and writing succeeds without another process at the other end, where a
    // non-blocking open for writing alone would fail. While this descriptor stays open, a reader
    // would get the four bytes and then wait instead of meeting an end of file.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "data", 4), 4);
    const std::string folder = m_dir.path().toStdString();
    EXPECT_EQ(merge("a<%FILE " + folder + " %>b"), "ab");
    EXPECT_EQ(merge("a<%FILE " + fifo + " %>b"), "ab");
    EXPECT_EQ(merge("a" + conditional("City", "=", "Paris", "FILE", fifo) + "b"), "ab");
    // Searching for missing() in cond still gives the right position: the text before the path is
    // the same in both inserts, so either path starts at 27.
    EXPECT_EQ(m_boxes.texts(), (std::vector<std::string>{
                                   unreadable(1, folder, "not a regular file"),
                                   unreadable(1, fifo, "not a regular file"),
                                   unreadable(cond.find(missing()), fifo, "not a regular file")}));
    ::close(writer);
}

// Both forms of file insert must apply the folder, so the same relative name is used in each.
TEST_F(MergeTest, ARelativeFileIsTakenFromTheFileFolder) {
    file("sig.txt", "Ann's signature");
    const std::string folder = m_dir.path().toStdString();
    SplitRecord(m_fields, m_list, "Ann;Paris", ";");
    CMessageTemplate tpl;
    tpl.Init("[<%FILE sig.txt %>|" + conditional("City", "=", "Paris", "FILE", "sig.txt") + "]",
             1000, &m_fields);
    tpl.setFileFolder(folder);
    tpl.Merge();
    EXPECT_EQ(tpl.GetResult(), "[Ann's signature|Ann's signature]");
    // An absolute path stays what it is; without a folder the current one counts, as ever.
    tpl.Init("<%FILE " + folder + "/sig.txt %>", 1000, &m_fields);
    // The folder does not exist, so the insert can only succeed if the absolute path is used
    // without it.
    tpl.setFileFolder("/nonexistent");
    tpl.Merge();
    EXPECT_EQ(tpl.GetResult(), "Ann's signature");
    EXPECT_TRUE(m_boxes.texts().empty());
    // The two parts are joined with a single slash, whether or not the folder already ends in one.
    EXPECT_EQ(InsertFile::resolve("a/b.txt", "/m"), "/m/a/b.txt");
    EXPECT_EQ(InsertFile::resolve("a/b.txt", "/m/"), "/m/a/b.txt");
    EXPECT_EQ(InsertFile::resolve("a/b.txt", ""), "a/b.txt");
    EXPECT_EQ(InsertFile::resolve("/a/b.txt", "/m"), "/a/b.txt");
}

// "<%IF " takes five bytes, so the name is reported at 5. Nothing is remembered between merges:
// the second record gives the same box again.
TEST_F(MergeTest, ConditionalOnUnknownFieldReportsOncePerRecord) {
    const std::string text = "<%IF Town = \"x\" TEXT \"y\" %>rest";
    EXPECT_EQ(merge(text, "Ann;Paris"), "rest");
    EXPECT_EQ(merge(text, "Bob;Rome"), "rest");
    EXPECT_EQ(m_boxes.texts(),
              (std::vector<std::string>{"Wrong field name, at position 5 (Town).",
                                        "Wrong field name, at position 5 (Town)."}));
}

// In the first case, stopping at the operator's ">" would leave the rest of the insert in the
// result. In the second, the scan must also resume in time to replace the field token that
// follows.
TEST_F(MergeTest, ConditionalOnUnknownFieldSkipsToItsOwnCloser) {
    // The operator ">" is not the end of the insert.
    EXPECT_EQ(merge("A<%IF Zip > \"5\" TEXT \"x\" %>Z"), "AZ");
    EXPECT_EQ(merge("A<%IF Zip >= \"5\" FIELD \"Name\" %>Z<%FIELD_Name%>"), "AZAnn");
    EXPECT_EQ(m_boxes.texts(),
              (std::vector<std::string>{"Wrong field name, at position 6 (Zip).",
                                        "Wrong field name, at position 6 (Zip)."}));
}

// The "-" ends the name, so "e" is looked up and not found. The whole insert is then skipped up to
// its closer, leaving the "!".
TEST_F(MergeTest, ConditionFieldIsTheLeadingRunOfNameCharacters) {
    // "e-mail" is a data field, but the condition reads only "e".
    EXPECT_EQ(merge(conditional("e-mail", "=", "x", "TEXT", "y") + "!"), "!");
    EXPECT_EQ(m_boxes.texts(), std::vector<std::string>{"Wrong field name, at position 5 (e)."});
}

// A kind in lower case is not recognised, so nothing is inserted, and the scan resumes at the
// argument's closing quote. The missing file in the second case raises no box because it is never
// looked for.
TEST_F(MergeTest, LowerCaseKindLeavesItsQuoteBlankAndCloser) {
    EXPECT_EQ(merge("a" + conditional("City", "=", "Paris", "text", "Hi") + "b"), "a\" %>b");
    EXPECT_EQ(merge(conditional("City", "=", "Paris", "file", missing())), "\" %>");
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST_F(MergeTest, ConditionalToleratesWhiteSpace) {
    EXPECT_EQ(merge("<%IF\tCity  =\r\n \"Paris\"\n\nTEXT \v\f\"yes\"%>"), "yes");
    EXPECT_EQ(merge("<%IFCity = \"Paris\" TEXT \"yes\"   %>"), "yes");
    // Any one character stands for the opening quotes.
    EXPECT_EQ(merge("<%IF City = 'Paris\" TEXT 'yes\" %>"), "yes");
    EXPECT_TRUE(m_boxes.texts().empty());
}

// What is read as the operator is no longer "=", and an unknown operator never holds. Nothing is
// inserted although City is Paris, and no box tells of it.
TEST_F(MergeTest, QuoteRightAfterOperatorBecomesPartOfIt) {
    EXPECT_EQ(merge("<%IF City =\"Paris\" TEXT \"yes\" %>"), "");
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST_F(MergeTest, ConditionalWithoutCloserReportsWhereItWasExpected) {
    for (const std::string kind : {"TEXT", "FIELD"}) {
        m_boxes.clear();
        // The condition holds, but "junk" stands where the closer is expected. Nothing is
        // inserted, "j" is the position reported, and copying starts again at "u".
        const std::string text = "<%IF City = \"Paris\" " + kind + " \"Name\" junk%>";
        // The scan goes on one byte after the fault.
        EXPECT_EQ(merge(text), "unk%>") << kind;
        EXPECT_EQ(m_boxes.texts(), std::vector<std::string>{formatString(
                                       "Enclosing '%%>' missing, at position %d.  missing %%>",
                                       static_cast<int>(text.find("junk")))})
            << kind;
    }
    m_boxes.clear();
    const std::string path = file("f.txt", "F");
    const std::string text = "<%IF City = \"Paris\" FILE \"" + path + "\"";
    EXPECT_EQ(merge(text), "");
    EXPECT_EQ(m_boxes.texts(), std::vector<std::string>{formatString(
                                   "Enclosing '%%>' missing, at position %d.  missing %%>",
                                   static_cast<int>(text.size()))});
}

TEST_F(MergeTest, UnclosedQuoteDropsOnlyTheInsertNotTheRestOfTheMessage) {
    // No kind: what would be the argument's opening quote is the "%" of the closer.
    EXPECT_EQ(merge("<%IF City = \"Paris\" %>Hello world"), ">Hello world");
    EXPECT_EQ(merge("<%IF City = \"Paris %>Bye"), "Paris %>Bye");
    EXPECT_EQ(merge("<%IF City = \"Paris\" FILE \"x %>Bye"), "x %>Bye");
    EXPECT_TRUE(m_boxes.texts().empty());
    // Unlike an unclosed FILE argument, an unclosed TEXT argument does raise a box. The closer is
    // reported missing at the end of the text, while the output still resumes just after the
    // opening quote.
    const std::string text = "<%IF City = \"Paris\" TEXT \"Hi %>Bye";
    EXPECT_EQ(merge(text), "Hi %>Bye");
    EXPECT_EQ(m_boxes.texts(), std::vector<std::string>{formatString(
                                   "Enclosing '%%>' missing, at position %d.  missing %%>",
                                   static_cast<int>(text.size()))});
}

// The template has 400000 inserts of 15 bytes, 6000000 in all. Searching to the end for each of
// them would read about 1200000000000 bytes, so a search that found no quote must not be repeated.
// The result has 800000 characters, hence INT_MAX as the width.
TEST_F(MergeTest, ManyConditionalsWithUnclosedQuotesMergeInOnePass) {
    // Each insert looks for the constant's closing quote; none exists anywhere after them.
    std::string text;
    std::string expected;
    for (int i = 0; i < 400000; ++i) {
        text += "<%IF Name = 'a ";
        expected += "a ";
    }
    EXPECT_EQ(merge(text, "Ann", INT_MAX), expected);
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST_F(MergeTest, TruncatedConditionalsEndTheMergeSafely) {
    // Conditional inserts cut off anywhere: the merge never reads past the end.
    const std::string full = "<%IF City = \"Paris\" TEXT \"yes\" %>";
    // Starts at 4, the length of "<%IF", and tries each shorter form of the insert. All field
    // values are still empty, and no cut may give more text than went in.
    for (std::size_t n = 4; n < full.size(); ++n) {
        CMessageTemplate tpl;
        tpl.Init(full.substr(0, n), 60, &m_fields);
        tpl.Merge();
        EXPECT_LE(tpl.GetResult().size(), n) << n;
    }
}

TEST_F(MergeTest, FileTokenInsertsTheFileUpToTheFirstNul) {
    const std::string path = file("sig.txt", std::string("-- \r\nAnn\0junk", 13));
    EXPECT_EQ(merge("Bye\r\n<%FILE " + path + " %>"), "Bye\r\n-- \r\nAnn");
    // Trailing blanks of the path do not count.
    EXPECT_EQ(merge("<%FILE " + path + "    %>"), "-- \r\nAnn");
    EXPECT_TRUE(m_boxes.texts().empty());
}

// The path ends at the token's own "%>". If it ran on to a later closer, the "b" and the field
// token would be swallowed; the stray "%>" at the end is there to tempt it.
TEST_F(MergeTest, FileTokenWithoutPathTakesNothingAfterIt) {
    EXPECT_EQ(merge("a<%FILE%>b<%FIELD_Name%>%>c"), "abAnn%>c");
    EXPECT_EQ(m_boxes.texts(),
              std::vector<std::string>{
                  "The file of the insert at position 1 cannot be read: '' (no file named)."});
}

// Each line has 50 characters before its line end, so a width of 60 must leave all of the 4 MiB
// unchanged.
TEST_F(MergeTest, LargeFileIsInsertedWhole) {
    std::string big;
    while (big.size() < 4 * 1024 * 1024)
        big += "A line of the inserted file, well below the width.\r\n";
    const std::string path = file("big.txt", big);
    EXPECT_EQ(merge("<%FILE " + path + " %>", "Ann", 60), big);
}

TEST_F(MergeTest, ResultIsWrappedAfterTheInserts) {
    // "Annabelle" has 9 characters and "lives here" exactly 10, so both fit the width. The blank
    // between them becomes the line break. Wrapping the template before the insert would have
    // measured the token instead of the name.
    EXPECT_EQ(merge("<%FIELD_Name%> lives here", "Annabelle", 10), "Annabelle\nlives here");
}

TEST_F(MergeTest, ResultIsReplacedByEachMergeAndEmptiedByInitAndClear) {
    CMessageTemplate tpl;
    EXPECT_EQ(tpl.lineWidth(), 80);
    tpl.Init("Hi <%FIELD_Name%>", 60, &m_fields);
    SplitRecord(m_fields, m_list, "Ann", ";");
    tpl.Merge();
    // The map changes without a new Init, and the next merge sees Bob. The template therefore
    // depends on the map staying alive for as long as it merges.
    SplitRecord(m_fields, m_list, "Bob", ";");
    tpl.Merge();
    EXPECT_EQ(tpl.GetResult(), "Hi Bob");
    EXPECT_EQ(tpl.templateText(), "Hi <%FIELD_Name%>");
    tpl.ClearResult();
    EXPECT_EQ(tpl.GetResult(), "");
    tpl.Merge();
    // The merge just before fills the result again, so the empty string below is the work of Init
    // and not left over from ClearResult.
    tpl.Init("x", 60, &m_fields);
    EXPECT_EQ(tpl.GetResult(), "");
}

TEST_F(MergeTest, EmptyTemplateGivesEmptyResult) {
    EXPECT_EQ(merge(""), "");
}

} // namespace
