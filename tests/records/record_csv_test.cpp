/*
 * Runs small CSV texts through the import and export of records and compares the results with
 * hand-written ones. Most import checks follow one path: parseCsvText gets the file's bytes and
 * the separator now in use, and returns either an error id or records, field names, chosen
 * separator, e-mail field and a report. applyRecordsImport then puts such a result into a
 * RecordList, and csvImportMessage and csvImportStatus turn it into text. The export tests go the
 * other way, and the round trips join both directions, so a change to quoting, trimming or
 * separator choice on one side has to fit the other. The encoding checks at the byte level need no
 * CSV at all.
 */
#include "core/records/record_csv.h"
#include "core/records/record_list.h"
#include "core/records/text_encoding.h"
#include "tests/records/record_test_util.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// One small CSV file and what its import must give. Row numbers are the file's rows as a
// spreadsheet shows them; 0 means nothing of that kind.
struct CsvCase {
    // Becomes part of the generated test's name, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::string file;
    // The separator in use before the import. It is passed to the parser, which keeps it if it can
    // and otherwise picks another.
    std::string currentSeparator;
    // The expected names after trimming and filling: " ADDRESS " comes back as "ADDRESS", and an
    // empty second heading as "Field2".
    Strings fields;
    std::string separator;
    // "(none)" stands for a file in which no column qualifies.
    std::string emailField;
    // Each expected record is one text, its fields joined with the separator expected above, not
    // with the file's own delimiter.
    Strings records;
    // The cases fill the members by position and may stop early, leaving the rest at these
    // defaults. A new member belongs at the end: put in the middle, it would shift the values of
    // the longer cases.
    CsvDialect dialect = CsvDialect::Comma;
    // For the data 1,2,3 / 1,2 / 1,2,3,4 / 1 / 1,2,3,4,5 under a three-column heading in row 1,
    // rows 3 and 5 are short and rows 4 and 6 are long, which gives 2, 3 here and 2, 4 below.
    int64_t shortRows = 0, firstShortRow = 0;
    int64_t longRows = 0, firstLongRow = 0;
    // Counts fields, not breaks: a note with two line breaks in row 2 and one with a single break
    // in row 3 give 2, first row 2.
    int64_t joinedBreaks = 0, firstJoinedRow = 0;
    bool windows1252 = false;
    bool byteOrderMark = false;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as
// CsvCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const CsvCase& c, std::ostream* os) {
    *os << c.name;
}

// A std::string rather than a literal, so that + can join it to literals. It has to stand above
// the table, whose initialization reads it.
const std::string kTab = "\t";

// The delimiter is judged by the heading row: "a;b,c,d" has two commas against one semicolon and
// is read as a comma file. The record separator is a separate choice that depends on the field
// values: there "1;2" holds the current ";", so the fields are joined with TAB. When ; TAB | ^ and
// ~ all occur in a value, the search goes on and ends at "!".
const CsvCase kCsvCases[] = {
    {"PlainCommaFileWithLfEnds",
     "name,email\nAnn,ann@x.test\nBob,bob@x.test\n",
     ";",
     {"name", "email"},
     ";",
     "email",
     {"Ann;ann@x.test", "Bob;bob@x.test"}},
    {"CrLfEndsAndNoFinalLineEnd",
     "name,email\r\nAnn,ann@x.test\r\nBob,bob@x.test",
     ";",
     {"name", "email"},
     ";",
     "email",
     {"Ann;ann@x.test", "Bob;bob@x.test"}},
    {"LoneCrEnds",
     "name,email\rAnn,ann@x.test\r",
     ";",
     {"name", "email"},
     ";",
     "email",
     {"Ann;ann@x.test"}},
    {"QuotedCommaKeepsTheCurrentSeparatorWhenFree",
     "name,mail\r\n\"Smith, Ann\",ann@x.test\r\n",
     ";",
     {"name", "mail"},
     ";",
     "mail",
     {"Smith, Ann;ann@x.test"}},
    {"DoubledQuotes",
     "name,mail\n\"Ann \"\"the fox\"\"\",ann@x.test\n\"\"\"\",q@x.test\n",
     ";",
     {"name", "mail"},
     ";",
     "mail",
     {"Ann \"the fox\";ann@x.test", "\";q@x.test"}},
    {"QuotedLineBreaksAreJoinedWithABlank",
     "name,note,mail\n\"Ann\",\"line one\r\nline two\nthree\",ann@x.test\nBob,\"x\ny\",b@x.test\n",
     ";",
     {"name", "note", "mail"},
     ";",
     "mail",
     {"Ann;line one line two three;ann@x.test", "Bob;x y;b@x.test"},
     CsvDialect::Comma,
     0,
     0,
     0,
     0,
     2,
     2},
    {"ByteOrderMarkIsDropped",
     "\xEF\xBB\xBFname,email\nAnn,ann@x.test\n",
     ";",
     {"name", "email"},
     ";",
     "email",
     {"Ann;ann@x.test"},
     CsvDialect::Comma,
     0,
     0,
     0,
     0,
     0,
     0,
     false,
     true},
    {"SemicolonFile",
     "Name;E-Mail;City\nAnn;ann@x.test;Graz, Styria\n",
     ";",
     {"Name", "E-Mail", "City"},
     ";",
     "E-Mail",
     {"Ann;ann@x.test;Graz, Styria"},
     CsvDialect::Semicolon},
    {"SemicolonFileWithASemicolonInAFieldTakesTheNextFreeSeparator",
     "Name;Mail\n\"A;nn\";ann@x.test\n",
     ";",
     {"Name", "Mail"},
     kTab,
     "Mail",
     {"A;nn" + kTab + "ann@x.test"},
     CsvDialect::Semicolon},
    {"TabFile",
     "Name\tMail\tNote\nAnn\tann@x.test\ta, b; c\n",
     ";",
     {"Name", "Mail", "Note"},
     kTab,
     "Mail",
     {"Ann\tann@x.test\ta, b; c"},
     CsvDialect::Tab},
    {"Windows1252WithAnUmlaut",
     "Name,Mail\nJ\xFCrgen M\xFCller,j@x.test\nCaf\xE9 \x80,c@x.test\n",
     ";",
     {"Name", "Mail"},
     ";",
     "Mail",
     {"J\xC3\xBCrgen M\xC3\xBCller;j@x.test", "Caf\xC3\xA9 \xE2\x82\xAC;c@x.test"},
     CsvDialect::Comma,
     0,
     0,
     0,
     0,
     0,
     0,
     true},
    {"Utf8UmlautIsNotReadAsWindows1252",
     "Name,Mail\nJ\xC3\xBCrgen,j@x.test\n",
     ";",
     {"Name", "Mail"},
     ";",
     "Mail",
     {"J\xC3\xBCrgen;j@x.test"}},
    {"ShortAndLongRowsAreKeptAndCounted",
     "a,b,c\n1,2,3\n1,2\n1,2,3,4\n1\n1,2,3,4,5\n",
     ";",
     {"a", "b", "c"},
     ";",
     "(none)",
     {"1;2;3", "1;2", "1;2;3;4", "1", "1;2;3;4;5"},
     CsvDialect::Comma,
     2,
     3,
     2,
     4},
    {"EmailColumnFoundByItsValues",
     "Who,Contact,City\nAnn,ann@x.test,Graz\nBob,,Linz\n",
     ";",
     {"Who", "Contact", "City"},
     ";",
     "Contact",
     {"Ann;ann@x.test;Graz", "Bob;;Linz"}},
    {"EmailHeadingIsPreferredToAddress",
     "Address,Mail\nMain St 1,m@x.test\n",
     ";",
     {"Address", "Mail"},
     ";",
     "Mail",
     {"Main St 1;m@x.test"}},
    {"AddressHeadingWithBlanksAndAnyCase",
     "Name, ADDRESS \nAnn,a@x.test\n",
     ";",
     {"Name", "ADDRESS"},
     ";",
     "ADDRESS",
     {"Ann;a@x.test"}},
    {"NoEmailColumn", "Name,City\nAnn,Graz\n", ";", {"Name", "City"}, ";", "(none)", {"Ann;Graz"}},
    {"ValuesMostlyNotAddressesDoNotCount",
     "Name,Note\nAnn,see a@x.test\nBob,x@y.z\nCy,none\n",
     ";",
     {"Name", "Note"},
     ";",
     "(none)",
     {"Ann;see a@x.test", "Bob;x@y.z", "Cy;none"}},
    {"TheCurrentSeparatorIsKeptWhenFree",
     "name,mail\nAnn;x,a@x.test\n",
     "|",
     {"name", "mail"},
     "|",
     "mail",
     {"Ann;x|a@x.test"}},
    {"AnEmptyCurrentSeparatorIsNeverFree",
     "name,mail\nAnn,a@x.test\n",
     "",
     {"name", "mail"},
     ";",
     "mail",
     {"Ann;a@x.test"}},
    {"ALongSeparatorThatWouldCutWrongIsNotFree",
     "a,b\nxa,b\n",
     "aa",
     {"a", "b"},
     ";",
     "(none)",
     {"xa;b"}},
    {"AQuoteOrBlankTheReaderPutsInAFieldTakesTheSeparator",
     "a,b\n\"x\"\"y\",\"p\nq\"\n",
     "\"",
     {"a", "b"},
     ";",
     "(none)",
     {"x\"y;p q"},
     CsvDialect::Comma,
     0,
     0,
     0,
     0,
     1,
     2},
    {"AJoinedLineBreakTakesABlankSeparator",
     "a,b\n\"p\nq\",r\n",
     " ",
     {"a", "b"},
     ";",
     "(none)",
     {"p q;r"},
     CsvDialect::Comma,
     0,
     0,
     0,
     0,
     1,
     2},
    {"ALongSeparatorThatCutsRightIsKept", "a,b\nx,b\n", "::", {"a", "b"}, "::", "(none)", {"x::b"}},
    {"EverySeparatorOfTheListTakenGoesOnToOtherPunctuation",
     "a,b\n\"x;\t|^~\",y\n",
     ";",
     {"a", "b"},
     "!",
     "(none)",
     {"x;\t|^~!y"}},
    {"EmptyLinesAreLeftOutAndAFinalBreakAddsNothing",
     "\r\nname,mail\r\n\r\nAnn,a@x.test\r\n\r\n",
     ";",
     {"name", "mail"},
     ";",
     "mail",
     {"Ann;a@x.test"}},
    {"EmptyHeadingsAreNamedAfterTheirColumn",
     "name,,mail,\nAnn,x,a@x.test,y\n",
     ";",
     {"name", "Field2", "mail", "Field4"},
     ";",
     "mail",
     {"Ann;x;a@x.test;y"}},
    // A heading alone names no addresses: there are no values to show it holds them.
    {"HeadingRowOnly", "name,mail", ";", {"name", "mail"}, ";", "(none)", {}},
    {"TextAfterAClosingQuoteStaysInTheField",
     "a,b\n\"x\"y,\"z\" \n",
     ";",
     {"a", "b"},
     ";",
     "(none)",
     {"xy;z "}},
    {"AStrayQuoteInsideAnUnquotedField",
     "a,b\nx\"y,z\n",
     ";",
     {"a", "b"},
     ";",
     "(none)",
     {"x\"y;z"}},
    {"ADelimiterLineNamesTheDialect",
     "sep=;\r\nName,Mail;x\r\nA,a@x.test;y\r\n",
     "|",
     {"Name,Mail", "x"},
     "|",
     "(none)",
     {"A,a@x.test|y"},
     CsvDialect::Semicolon},
    {"ADelimiterLineOfAnotherCharacterIsAHeading",
     "sep=|\nx\n",
     ";",
     {"sep=|"},
     ";",
     "(none)",
     {"x"}},
    {"CommaInTheHeadingRowOutweighsOneSemicolon",
     "a;b,c,d\n1;2,3,4\n",
     ";",
     {"a;b", "c", "d"},
     kTab,
     "(none)",
     {"1;2\t3\t4"}},
};

class CsvImportCase : public ::testing::TestWithParam<CsvCase> {};

// Runs once for each row of the table and checks every member of it, so a case that leaves out the
// counts still asserts that they are zero.
TEST_P(CsvImportCase, Gives) {
    const CsvCase& c = GetParam();
    const CsvImport csv = parseCsvText(c.file, c.currentSeparator);
    // Stops here on a refused file, since comparing the rest would only add failures that hide the
    // error id.
    ASSERT_TRUE(csv.ok()) << csv.errorId;
    const RecordsImport& r = csv.records;
    EXPECT_EQ(r.fieldItems, c.fields);
    // A separator longer than one character can fail without occurring in a value: "xa" and "b"
    // joined with "aa" give "xaaab", which cuts into "x" and "ab". That case therefore expects ";"
    // instead.
    EXPECT_EQ(r.separator, c.separator);
    // True just when the import had to leave the current separator: ";" replaced by TAB gives
    // true, ";" kept gives false. An empty current separator is replaced too, and so counts as
    // true.
    EXPECT_EQ(r.separatorRead, c.separator != c.currentSeparator);
    EXPECT_EQ(r.emailField, c.emailField);
    EXPECT_EQ(Texts(r.records), c.records);
    const CsvImportReport& report = csv.report;
    EXPECT_EQ(report.dialect, c.dialect);
    EXPECT_EQ(report.shortRows.count, c.shortRows);
    EXPECT_EQ(report.shortRows.firstRow, c.firstShortRow);
    EXPECT_EQ(report.longRows.count, c.longRows);
    EXPECT_EQ(report.longRows.firstRow, c.firstLongRow);
    EXPECT_EQ(report.joinedBreaks.count, c.joinedBreaks);
    EXPECT_EQ(report.joinedBreaks.firstRow, c.firstJoinedRow);
    EXPECT_EQ(report.readAsWindows1252, c.windows1252);
    EXPECT_EQ(report.byteOrderMarkDropped, c.byteOrderMark);
    // The heading row and empty lines are no records, so a file with only "name,mail" has to
    // report 0.
    EXPECT_EQ(report.recordCount, static_cast<int64_t>(c.records.size()));
    EXPECT_EQ(report.headingCount, static_cast<int64_t>(c.fields.size()));
}

// The lambda replaces GoogleTest's running index with the case's name, so a single case can be
// picked by a filter and inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Files, CsvImportCase, ::testing::ValuesIn(kCsvCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvImport, FilesThatCannotBeReadAreRefused) {
    EXPECT_EQ(parseCsvText("", ";").errorId, IDS_CSV_NO_HEADING);
    // A byte-order mark and empty lines leave no row to take headings from, so this ends like the
    // empty file.
    EXPECT_EQ(parseCsvText("\xEF\xBB\xBF\r\n\r\n", ";").errorId, IDS_CSV_NO_HEADING);
    // The literal becomes a string only up to its first NUL, so the parser gets FF FE and "n". The
    // mark alone has to be enough for the refusal.
    EXPECT_EQ(parseCsvText("\xFF\xFEn\0a\0", ";").errorId, IDS_IMPORT_UTF16_FILE);
    // Every ASCII punctuation character in the data leaves nothing to separate the fields.
    std::string all = "a,b\n\"\t";
    // Runs over 33 to 126, the printable ASCII characters without the blank, letters and digits
    // included. The quote is doubled because the text stands inside a quoted field, where a single
    // one would end it.
    for (int c = 33; c < 127; ++c)
        all += c == '"' ? std::string("\"\"") : std::string(1, static_cast<char>(c));
    // Closes the quoted field and adds a second one, so that the record really needs a separator.
    all += "\",x\n";
    EXPECT_EQ(parseCsvText(all, ";").errorId, IDS_CSV_NO_SEPARATOR);
}

// The open quote in row 3 swallows the comma, both line breaks and the following line. The file is
// still accepted, with the damage named in the report.
TEST(CsvImport, AnUnclosedQuoteRunsToTheEndAndIsReported) {
    const CsvImport csv = parseCsvText("a,b\n1,2\n\"x,y\n3,4\n", ";");
    ASSERT_TRUE(csv.ok());
    // Each swallowed break turns into a blank, the final one too, which is why the second record
    // ends in a blank.
    EXPECT_EQ(Texts(csv.records.records), (Strings{"1;2", "x,y 3,4 "}));
    EXPECT_EQ(csv.report.unclosedQuoteRow, 3);
    EXPECT_NE(csvImportMessage(csv.report).find("row 3 is never closed"), std::string::npos);
}

TEST(CsvImport, TheMessageNamesEachCountAndItsFirstRow) {
    const CsvImport plain = parseCsvText("a,b\n1,2\n", ";");
    // A file with nothing odd in it gives no message at all, not even the line with the record
    // count.
    EXPECT_EQ(csvImportMessage(plain.report), "");

    // Row 1 has an empty second heading, row 3 is short, row 4 is empty, row 5 has four fields and
    // a quoted break, row 6 is short. Rows 2, 3, 5 and 6 become the 4 records. The empty line
    // still uses up a row number, while the break inside quotes does not start a new row.
    const CsvImport odd = parseCsvText("a,,c\n1,2,3\n1,2\n\n1,\"x\ny\",3,4\n1\n", ";");
    ASSERT_TRUE(odd.ok());
    // Compared as a whole, so the order of the lines and the missing line end after the last one
    // matter as well.
    EXPECT_EQ(csvImportMessage(odd.report),
              "Records imported from the CSV file: 4.\n"
              "Rows with fewer fields than the heading row, kept as they are: 2 (the first is "
              "row 3).\n"
              "Rows with more fields than the heading row, kept as they are: 1 (the first is row "
              "5).\n"
              "Fields holding a line break, joined with a blank: 1 (the first is in row 5).\n"
              "Empty rows left out: 1 (the first is row 4).\n"
              "Empty headings named after their column: 1 (the first is Field2).");
}

TEST(CsvImport, TheStatusNamesTheChoicesAndTheCodePage) {
    // The ";" in "A;nn" forces the change to TAB, which the status writes as a word because the
    // character itself would be invisible. Other separators appear in quotes, as in the next
    // check.
    EXPECT_EQ(csvImportStatus(parseCsvText("Name;E-Mail\n\"A;nn\";ann@x.test\n", ";")),
              "Records imported from the CSV file: 1; separator TAB, e-mail field E-Mail. The "
              "e-mail field is E-Mail: its heading names addresses and 1 of its 1 values are "
              "addresses.");
    // E4 opens a three-byte sequence in UTF-8, but "m" cannot continue it, so the text is invalid
    // and the fallback to Windows-1252 has to be mentioned.
    EXPECT_EQ(csvImportStatus(parseCsvText("N\xE4me,City\nA,B\n", ";")),
              "Records imported from the CSV file: 1; separator \";\", e-mail field (none). No "
              "e-mail field: no column holds mostly addresses. The file is not valid UTF-8; it "
              "was read as Windows-1252.");
}

TEST(CsvImport, AppliedLikeImportRecords) {
    CsvImport csv = parseCsvText("name,mail\nAnn,a@x.test\n", ";");
    RecordList list;
    FillTexts(list, {"old"});
    // Makes the old record differ from an imported one in its flag too, so a leftover value would
    // show up in the comparison below.
    list.GetRecord(0).m_active = 0;
    applyRecordsImport(list, csv.records);
    // The import replaces the list and does not append: one old and one imported record leave one.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetRecord(0), (CRecordItem{"Ann;a@x.test", 1, 0}));

    // A heading without rows is a valid import of zero records. Applied to the list that still
    // holds Ann, it has to clear her and leave just the placeholder.
    CsvImport empty = parseCsvText("name,mail\n", ";");
    applyRecordsImport(list, empty.records);
    EXPECT_TRUE(IsOnlyPlaceholder(list));
}

// Gives each export test a freshly filled list, so the tests cannot affect one another.
class CsvExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One record for each export rule: a comma and quotes that need quoting, an empty text, an
        // inactive record, more values than there are names, and a record made of empty fields.
        Fill(list, {{"Smith, Ann;ann@x.test;say \"hi\""},
                    {""},
                    {"Bob;bob@x.test", 0, 1},
                    {"Cy;c;y;z"},
                    {";;"}});
    }
    RecordList list;
    // The empty name gets no column in the heading row, and the values are not shifted for it: the
    // second value of each record lands under "mail".
    Strings fieldItems = {"name", "", "mail", "note"};
};

TEST_F(CsvExportTest, HeadingRowThenRecordsQuotedOnlyWhereNeeded) {
    // With false, the inactive Bob is written but the empty record is still left out. Bob's row is
    // not padded to three fields, Cy's fourth value is kept, and ";;" counts as three empty
    // fields, not as an empty record.
    const TextResult all = exportCsvText(list, fieldItems, ";", false);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.text, "name,mail,note\r\n"
                        "\"Smith, Ann\",ann@x.test,\"say \"\"hi\"\"\"\r\n"
                        "Bob,bob@x.test\r\n"
                        "Cy,c,y,z\r\n"
                        ",,\r\n");
    // With true, Bob's row goes as well and everything else stays the same.
    const TextResult active = exportCsvText(list, fieldItems, ";", true);
    EXPECT_EQ(active.text, "name,mail,note\r\n"
                           "\"Smith, Ann\",ann@x.test,\"say \"\"hi\"\"\"\r\n"
                           "Cy,c,y,z\r\n"
                           ",,\r\n");
    // An empty separator could not split a record into fields, so the export gives an error
    // instead of a text.
    EXPECT_EQ(exportCsvText(list, fieldItems, "", false).errorId, IDS_FIELD_DELIMITER_EMPTY);
}

TEST_F(CsvExportTest, HeadingsWithASemicolonOrTabAreQuotedSoTheDialectReadsBack) {
    // Unquoted, the heading row a;b would hold a semicolon and no comma, and the import would take
    // it for a semicolon file with two columns.
    EXPECT_EQ(exportCsvText(RecordList{}, {"a;b"}, ";", false).text, "\"a;b\"\r\n");
    EXPECT_EQ(exportCsvText(RecordList{}, {"a\tb", "c"}, ";", false).text, "\"a\tb\",c\r\n");
}

// What the export writes, the import reads back: the same records (the empty one aside, which
// no export writes), the same field names, the same separator.
TEST(CsvRoundTrip, ExportThenImportGivesTheSameRecordsAndFields) {
    struct Case {
        std::string separator;
        Strings fields;
        Strings records;
    };
    // The records include rows shorter and longer than the heading, blanks at the edges, a
    // trailing empty field, separators of two characters or two bytes, and values that look like
    // CSV syntax. Headings need no blanks at the edges, as the import trims those.
    const Case cases[] = {
        {";",
         {"name", "mail", "note"},
         {"Smith, Ann;ann@x.test;say \"hi\"", "Bob;bob@x.test", "Cy;c;y;z", "\xC3\xBC;x;y",
          " lead;trail ;"}},
        {"\t", {"a", "b"}, {"1,2\t3", "x;y\t\"q\""}},
        {"::", {"one", "two"}, {"a::b", "a:b::c:"}},
        {"\xC2\xA7", {"k\xC3\xB6ln", "mail"}, {"a\xC2\xA7m@x.test"}},
        {";", {"only"}, {"x", "\"", ","}},
    };
    for (const Case& c : cases) {
        RecordList list;
        FillTexts(list, c.records);
        const TextResult exported = exportCsvText(list, c.fields, c.separator, false);
        ASSERT_TRUE(exported.ok());
        // Passing the same separator matters: the values were cut at it and so do not contain it,
        // and the import has to find it free and keep it.
        CsvImport csv = parseCsvText(exported.text, c.separator);
        ASSERT_TRUE(csv.ok());
        EXPECT_EQ(csv.records.fieldItems, c.fields) << exported.text;
        EXPECT_EQ(csv.records.separator, c.separator) << exported.text;
        // Goes through a new list, so the check covers applying the import as well as parsing it.
        RecordList back;
        applyRecordsImport(back, csv.records);
        EXPECT_EQ(Texts(back), c.records) << exported.text;
    }
}

// Found by fuzzing: a byte-order mark after an empty first line stayed in the first heading, and
// the export, which begins with that heading, read back as a file with a mark.
TEST(CsvImport, AByteOrderMarkAfterEmptyLinesIsNoPartOfTheHeading) {
    // The lone CR ends an empty first line, so the mark is not at the start of the file. The
    // literal is split because "f" is a hex digit and would otherwise be read as part of the
    // escape before it.
    const CsvImport csv = parseCsvText("\r\xEF\xBB\xBF"
                                       "f[,mail\r\nx,y@z.test\r\n",
                                       ";");
    ASSERT_TRUE(csv.ok());
    EXPECT_EQ(csv.records.fieldItems, (Strings{"f[", "mail"}));
    // Once the mark is gone the heading is empty, and it has to get its column name like any other
    // empty heading.
    EXPECT_EQ(parseCsvText("\n\xEF\xBB\xBF,mail\n", ";").records.fieldItems,
              (Strings{"Field1", "mail"}));
    EXPECT_EQ(parseCsvText("\r\xEF\xBB\xBF\xEF\xBB\xBF", ",").records.fieldItems,
              (Strings{"Field1"}));
    // The blank shows up only after the mark is removed, so trimming has to reach it there too.
    EXPECT_EQ(parseCsvText("\r\xEF\xBB\xBF p,q\n", ",").records.fieldItems, (Strings{"p", "q"}));
    // Here blank and mark stand inside a quoted heading that is never closed, and both still have
    // to go.
    EXPECT_EQ(parseCsvText("\" \xEF\xBB\xBF"
                           "3",
                           ",")
                  .records.fieldItems,
              (Strings{"3"}));
    EXPECT_EQ(parseCsvText("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"
                           "a,mail\n",
                           ";")
                  .records.fieldItems,
              (Strings{"a", "mail"}));
    // With blanks on both sides of the mark, trimming once and then dropping the mark would leave
    // " is".
    EXPECT_EQ(parseCsvText(" \xEF\xBB\xBF is, mail\n", ";").records.fieldItems,
              (Strings{"is", "mail"}));
}

TEST(TextEncoding, Utf8IsCheckedStrictly) {
    struct Case {
        std::string text;
        bool valid;
    };
    // The second text holds valid sequences of two, three and four bytes. C0 AF and E0 80 AF both
    // spell "/" in more bytes than it needs, ED A0 80 would be U+D800, and F4 90 80 80 would be
    // U+110000, one past the last code point.
    const Case cases[] = {
        {"plain", true},
        {"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"\xFC", false},             // a Latin-1 umlaut
        {"\xC3", false},             // truncated
        {"\x80", false},             // stray continuation byte
        {"\xC0\xAF", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
}

TEST(TextEncoding, Windows1252KeepsEveryByte) {
    // E4 and FF keep their numbers as code points, 80 becomes the euro sign U+20AC and 9F becomes
    // U+0178. 81 has no character in Windows-1252 and is carried over as U+0081, so no byte is
    // lost.
    EXPECT_EQ(windows1252ToUtf8("a\xE4\x80\x81\x9F\xFF"),
              "a\xC3\xA4\xE2\x82\xAC\xC2\x81\xC5\xB8\xC3\xBF");
}

} // namespace

// The e-mail field is a column that holds addresses: a heading that names addresses only puts its
// column first. Each row: the headings, the values of two records, and the choice.
TEST(CsvEmailChoiceTest, HeadingTimesContent) {
    struct Case {
        const char* name;
        std::string file;
        // The name as the import gives it, which can differ from the file's heading: "E-Mail
        // Address" comes back as "E-Mail_Address".
        std::string emailField;
        const char* reasonHas;     // a piece of the reason the status gives
        const char* passedOverHas; // a piece of the message's line about a heading left aside
    };
    // Content decides: an Email column with 1 address in 3 values loses to one with 3 in 3, while
    // 2 in 3 is enough to keep it. A matching heading that loses has to be named in the message,
    // even when no other column is chosen.
    const Case cases[] = {
        {"heading and addresses", "Name,Email\nAnn,ann@x.org\nBob,bob@x.org\n", "Email",
         "its heading names addresses and 2 of its 2", ""},
        {"street column headed Address, addresses under another heading",
         "Name,Address,E-Mail Address\nAnn,Hauptstra\xC3\x9F"
         "e 5,ann@x.org\n"
         "Bob,Hinterhaus 2,bob@x.org\n",
         "E-Mail_Address", "2 of its 2 values are addresses", "The column Address"},
        {"empty Email column", "Name,Email,Contact\nAnn,,ann@x.org\nBob,,bob@x.org\n", "Contact",
         "Contact: 2 of its 2", "The column Email"},
        {"Mail column of yes", "Name,Mail,To\nAnn,yes,ann@x.org\nBob,yes,bob@x.org\n", "To",
         "To: 2 of its 2", "only 0 of its 2"},
        {"a heading with too few addresses loses to content",
         "Email,Other\nann@x.org,ann@x.org\nno,bob@x.org\nnone,cy@x.org\n", "Other", "3 of its 3",
         "only 1 of its 3"},
        {"most values, not all, are enough", "Email\nann@x.org\nbob@x.org\nn/a\n", "Email",
         "2 of its 3", ""},
        {"heading only, no column holds addresses", "Name,Email\nAnn,\nBob,\n", "(none)",
         "no column holds mostly addresses", "The column Email"},
        {"no heading, no addresses", "Name,City\nAnn,Graz\n", "(none)",
         "no column holds mostly addresses", ""},
        {"by content alone", "Who,Where\nAnn,a@x.org\n", "Where", "Where: 1 of its 1", ""},
    };
    for (const Case& c : cases) {
        const CsvImport csv = parseCsvText(c.file, ";");
        ASSERT_TRUE(csv.ok()) << c.name;
        EXPECT_EQ(csv.records.emailField, c.emailField) << c.name;
        // Searches for a piece only, so the rest of the status can be reworded without touching
        // these cases.
        EXPECT_NE(csvImportStatus(csv).find(c.reasonHas), std::string::npos)
            << c.name << ": " << csvImportStatus(csv);
        // An empty passedOverHas needs a branch of its own: searching for an empty text succeeds
        // in any message, so the check there is that no column is reported as not taken.
        const std::string message = csvImportMessage(csv.report);
        if (*c.passedOverHas == '\0')
            EXPECT_EQ(message.find("was not taken"), std::string::npos)
                << c.name << ": " << message;
        else
            EXPECT_NE(message.find(c.passedOverHas), std::string::npos)
                << c.name << ": " << message;
    }
}

TEST(CsvExport, AFileThatWouldBeginWithASpreadsheetsSignatureReadsBack) {
    // Headings a file may hold after empty lines: the export must not begin the way a ZIP or OLE
    // file does, or its own import would refuse it.
    for (const std::string& heading :
         {std::string("PK\x03\x04name", 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1x", 9)}) {
        // The empty lines move the signature away from the start of the file, so this first import
        // accepts it as plain heading text.
        CsvImport first = parseCsvText("\r\n\r\n" + heading + ",mail\r\nAnn,a@x.org\r\n", ",");
        ASSERT_TRUE(first.ok()) << first.errorId;
        RecordList list;
        applyRecordsImport(list, first.records);
        // Exports with the names and separator the import returned, so the signature heading comes
        // first in the list of names.
        const TextResult exported =
            exportCsvText(list, first.records.fieldItems, first.records.separator, false);
        ASSERT_TRUE(exported.ok());
        const CsvImport second = parseCsvText(exported.text, first.records.separator);
        ASSERT_TRUE(second.ok()) << second.errorId;
        // Compared with the first import and not with the literal: D0 followed by CF is not valid
        // UTF-8, so that heading is read as Windows-1252 and its bytes change on the way in.
        EXPECT_EQ(second.records.fieldItems, first.records.fieldItems);
    }
}
