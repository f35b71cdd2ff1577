/*
 * Checks the text formats of record lists and messages by exporting, importing and comparing,
 * often there and back. Export swaps the list's separator with the export separator in the data
 * and can put Delimiter, Email and Headings lines in front. parseRecordsText reads these lines
 * back in the same order and returns separator, fields and records, which applyRecordsImport puts
 * into a list. Import is handed the separator in use, which stands when the file names none. The
 * separator test near the end joins both sides, so a change to one has to keep the other in step.
 */
#include "core/records/record_text_formats.h"
#include "tests/records/record_test_util.h"

#include <gtest/gtest.h>

namespace {

// The data holds the awkward cases on purpose: an empty record between two filled ones, a name
// containing the export separator, and an empty field name between two real ones.
class RecordsExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillTexts(list, {"Smith;smith.mailbox", "", "Jo,nes;jones.mailbox"});
        options.separator = ";";
        options.exportSeparator = ",";
        options.includeHeader = true;
        options.emailField = "mail";
        options.fieldItems = {"name", "", "mail"};
    }
    RecordList list;
    RecordsExportOptions options;
};

TEST_F(RecordsExportTest, HeaderAndRecordsWithTheSeparatorsSwapped) {
    // "Jo,nes;jones.mailbox" becomes "Jo;nes,jones.mailbox": both characters change places, so the
    // comma in the name cannot be taken for a field boundary. The empty field name and the empty
    // record leave no trace, the headings end with a separator, and the last record has no line
    // end.
    const TextResult r = exportRecordsText(list, options);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text, "Delimiter:,\r\nEmail:mail\r\nHeadings:name,mail,\r\n"
                      "Smith,smith.mailbox\r\nJo;nes,jones.mailbox");
}

TEST_F(RecordsExportTest, WithoutHeaderOnlyTheNonEmptyRecords) {
    options.includeHeader = false;
    // With the same separator on both sides the swap changes nothing, so the comma in "Jo,nes"
    // stays.
    options.exportSeparator = ";";
    const TextResult r = exportRecordsText(list, options);
    EXPECT_EQ(r.text, "Smith;smith.mailbox\r\nJo,nes;jones.mailbox");
}

TEST_F(RecordsExportTest, HeaderWithoutRecordsEndsAfterTheHeadings) {
    options.emailField = "(none)";
    options.exportSeparator = ";";
    RecordList empty;
    // The one record is empty and is skipped, so no line end follows the headings either.
    FillTexts(empty, {""});
    EXPECT_EQ(exportRecordsText(empty, options).text,
              "Delimiter:;\r\nEmail:(none)\r\nHeadings:name;mail;");
}

// A separator that occurs in a keyword swaps the data only, so the header still reads back; a
// separator of several UTF-8 bytes swaps as one character.
TEST_F(RecordsExportTest, TheSwapLeavesTheKeywordsAndOtherCharactersAlone) {
    // Both signs start with the byte 0xC2. A swap working byte by byte would damage the pound
    // sign, which has to come through unchanged.
    const std::string section = "\xc2\xa7", pound = "\xc2\xa3";
    struct Case {
        std::string separator, exportSeparator, record, text;
    };
    const Case cases[] = {
        {":", ";", "Smith:s;x", "Delimiter:;\r\nEmail:mail\r\nHeadings:name;mail;\r\nSmith;s:x"},
        {";", ":", "Smith;s:x", "Delimiter::\r\nEmail:mail\r\nHeadings:name:mail:\r\nSmith:s;x"},
        {section, ",", pound + section + "a,b",
         "Delimiter:,\r\nEmail:mail\r\nHeadings:name,mail,\r\n" + pound + ",a" + section + "b"},
    };
    for (const Case& c : cases) {
        RecordList l;
        FillTexts(l, {c.record});
        options.separator = c.separator;
        options.exportSeparator = c.exportSeparator;
        EXPECT_EQ(exportRecordsText(l, options).text, c.text) << c.exportSeparator;
    }
    // Reads the second case back. Its line "Delimiter::" yields the colon after the keyword's own
    // colon, and the headings are then cut at that colon although ";" was passed in.
    const RecordsImport back = parseRecordsText(cases[1].text, ";", "(none)");
    EXPECT_EQ(back.separator, ":");
    EXPECT_EQ(back.fieldItems, (std::vector<std::string>{"name", "mail"}));
    EXPECT_EQ(back.emailField, "mail");
    EXPECT_EQ(Texts(back.records), (std::vector<std::string>{"Smith:s;x"}));
}

// A records file of many pieces: the line ends and the swapped separators between the pieces
// come out as in one piece.
TEST_F(RecordsExportTest, ALargeExportWrittenInPiecesIsTheWholeText) {
    std::vector<CRecordItem> records;
    std::string expected = "Delimiter:,\r\nEmail:mail\r\nHeadings:name,mail,";
    // Every 97th record is empty, starting with record 0, so skipped records also fall next to the
    // header and at varying places in the pieces. The changing tail of 0 to 22 letters shifts
    // where a piece can end.
    for (int i = 0; i < 100000; ++i) {
        const std::string text = i % 97 == 0
                                     ? std::string()
                                     : "n" + std::to_string(i) + ";m,x" + std::string(i % 23, 'y');
        records.emplace_back(text, 1, 0);
        if (text.empty())
            continue;
        std::string swapped = text;
        for (char& ch : swapped)
            ch = ch == ';' ? ',' : ch == ',' ? ';' : ch;
        // The line end goes in front of a record, not after it, so the expected text ends without
        // one and skipped records add none.
        expected += "\r\n" + swapped;
    }
    // The fixture's options, with these two fields.
    options.fieldItems = {"name", "mail"};
    ASSERT_EQ(recordsExportRefusal(options), 0u);
    std::string written;
    int pieces = 0;
    ASSERT_TRUE(writeRecordsText(records, options, [&](std::string_view piece) {
        written += piece;
        ++pieces;
        return true;
    }));
    // With a single piece the joins between pieces would not be tested at all.
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(written, expected);
    // A sink that refuses stops the writer.
    int offered = 0;
    // The sink takes the first piece and refuses the second. A count of exactly 2 shows that
    // nothing more is offered after a refusal.
    EXPECT_FALSE(writeRecordsText(records, options,
                                  [&](std::string_view) { return ++offered > 1 ? false : true; }));
    EXPECT_EQ(offered, 2);
}

TEST_F(RecordsExportTest, EmptySeparatorsAreRefusedWithTheirOwnMessages) {
    // The list's separator is still ";" here, so the message is about the export separator. Once
    // both are empty, the message about the field delimiter takes precedence.
    options.exportSeparator = "";
    EXPECT_EQ(exportRecordsText(list, options).errorId, IDS_EXPORT_SEPARATOR_EMPTY);
    options.separator = "";
    EXPECT_EQ(exportRecordsText(list, options).errorId, IDS_FIELD_DELIMITER_EMPTY);
    EXPECT_TRUE(exportRecordsText(list, options).text.empty());
}

TEST_F(RecordsExportTest, ExportedFileImportsBack) {
    const TextResult r = exportRecordsText(list, options);
    // Import does not swap back: the records keep the comma as separator and the semicolon as
    // data. They are therefore only right together with in.separator, not with the ";" the list
    // started from.
    const RecordsImport in = parseRecordsText(r.text, ";", "(none)");
    EXPECT_EQ(in.separator, ",");
    EXPECT_TRUE(in.separatorRead);
    EXPECT_EQ(in.fieldItems, (std::vector<std::string>{"name", "mail"}));
    EXPECT_EQ(in.emailField, "mail");
    EXPECT_EQ(Texts(in.records),
              (std::vector<std::string>{"Smith,smith.mailbox", "Jo;nes,jones.mailbox"}));

    RecordList back;
    FillTexts(back, {"old"});
    // A marked record in the target shows that applying replaces the old content, and that
    // imported records start active and unmarked.
    back.GetRecord(0).m_marked = 1;
    RecordsImport applied = in;
    applyRecordsImport(back, applied);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetRecord(0), CRecordItem("Smith,smith.mailbox", 1, 0));
    EXPECT_EQ(back.GetRecord(1), CRecordItem("Jo;nes,jones.mailbox", 1, 0));
}

TEST(RecordsImport, TheDocumentedExampleFile) {
    // The comma passed as the current separator differs from the file's, so the ";" expected below
    // can only come from the Delimiter line.
    const RecordsImport r = parseRecordsText("Delimiter:;\r\nEmail:mail\r\nHeadings:name;mail;\r\n"
                                             "Smith;smith.mailbox\r\nJones;jones.mailbox",
                                             ",", "(none)");
    EXPECT_EQ(r.separator, ";");
    EXPECT_EQ(r.fieldItems, (std::vector<std::string>{"name", "mail"}));
    EXPECT_EQ(r.emailField, "mail");
    EXPECT_EQ(Texts(r.records),
              (std::vector<std::string>{"Smith;smith.mailbox", "Jones;jones.mailbox"}));
}

TEST(RecordsImport, DelimiterLine) {
    struct Case {
        std::string file;
        std::string separator;
        bool read;
    };
    // The keyword matches in any case, and letters, digits and blanks before the punctuation
    // character are passed over, so "x;" gives ";". A TAB in front of "#" gives way to it,
    // although a TAB alone on the line is read as the separator, as the test of typed separators
    // shows. Where nothing usable is found, separatorRead is false and the separator passed in
    // stays.
    const Case cases[] = {
        {"DELIMITER: |\r\nx", "|", true},
        {"Delimiter:x;\r\nx", ";", true},
        {"delimiter:\t\xc3\xa9#", "#", true},
        {"Delimiter:abc 123\r\nx", ";", false}, // no punctuation: the separator stays
        {"Delimiter:\r\n", ";", false},
        {"x|y", ";", false},
    };
    for (const Case& c : cases) {
        const RecordsImport r = parseRecordsText(c.file, ";", "(none)");
        EXPECT_EQ(r.separator, c.separator) << c.file;
        EXPECT_EQ(r.separatorRead, c.read) << c.file;
    }
}

TEST(RecordsImport, EmailLineNamesTheFieldByItsFirstWord) {
    // Leading blanks are dropped and the name ends at the next blank, so "  mail address" gives
    // "mail". importEmailField holds the word from the file, emailField the heading it matched.
    RecordsImport r =
        parseRecordsText("Email:  mail address\r\nHeadings:name;mail;\r\nA;a", ";", "(none)");
    EXPECT_EQ(r.importEmailField, "mail");
    EXPECT_EQ(r.emailField, "mail");
    // Ignoring case, written as the heading writes it; the first match counts.
    r = parseRecordsText("Email:EMAIL\r\nHeadings:Name;Email;email;", ";", "(none)");
    EXPECT_EQ(r.emailField, "Email");
}

TEST(RecordsImport, EmailFieldWithoutAMatchingHeading) {
    struct Case {
        std::string file, previous, expected;
    };
    // The previous field survives only if an Email line with a name is there, that name matches no
    // heading, and the previous name equals a heading in full and in case. "mail" therefore does
    // not survive against "mailbox", nor "Mail" against "mail".
    const Case cases[] = {
        {"Email:phone\r\nHeadings:name;mail;", "mail", "mail"},   // the previous stays a field
        {"Email:phone\r\nHeadings:name;mail;", "Mail", "(none)"}, // only exactly
        {"Email:phone\r\nHeadings:name;mailbox;", "mail", "(none)"},
        // Without an "Email:" line nothing from earlier is compared, and the empty heading is
        // never the e-mail field.
        {"Headings:;name;", "(none)", "(none)"},
        {"Email:\r\nHeadings:;name;", "(none)", "(none)"},
        {"a;b", "mail", "(none)"}, // no headings: one empty name
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseRecordsText(c.file, ";", c.previous).emailField, c.expected) << c.file;
}

TEST(RecordsImport, HeadingsLine) {
    struct Case {
        std::string file, separator;
        std::vector<std::string> fields;
    };
    // One separator at the end closes the last name and does not open an empty one, while an empty
    // name in the middle is kept. A separator of two characters cuts only as a whole, so "a:b"
    // stays one name under "::". Without a Headings line the result is one empty name, not an
    // empty list.
    const Case cases[] = {
        {"Headings:a;;b", ";", {"a", "", "b"}},
        {"Headings:a;b;", ";", {"a", "b"}},
        {"HEADINGS:x", ";", {"x"}},
        {"Headings:a::b::", "::", {"a", "b"}},
        {"Headings:a:b", "::", {"a:b"}},
        {"Headings:", ";", {""}},
        {"Delimiter:,\r\nHeadings:a,b;c,", ";", {"a", "b;c"}}, // cut at the separator just read
        {"Smith;x", ";", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseRecordsText(c.file, c.separator, "(none)").fieldItems, c.fields) << c.file;
}

TEST(RecordsImport, RecordLines) {
    struct Case {
        std::string file;
        std::vector<std::string> records;
    };
    // Header lines count only at the top and in their fixed order. After "Email:" a "Delimiter:"
    // line has missed its turn and becomes a record, and so does a "Headings:" line after the
    // first record.
    const Case cases[] = {
        {"Headings:x", {}},
        {"a\r\nb\r\n", {"a", "b"}},                            // a final line end adds nothing
        {"a\r\n\r\nb", {"a", "b"}},                            // an empty line is left out
        {"a\nb\n", {"a", "b"}},                                // LF alone ends a line too
        {"a\rb", {"a", "b"}},                                  // and a CR alone
        {"a\r\nHeadings:x;", {"a", "Headings:x;"}},            // no header after the first record
        {"Email:m\r\nDelimiter:;\r\na", {"Delimiter:;", "a"}}, // header lines out of order
        {"\r\n", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(parseRecordsText(c.file, ";", "(none)").records), c.records) << c.file;
}

TEST(RecordsImport, FileWithoutHeaderKeepsTheSeparator) {
    // The previous e-mail field "mail" is not carried over, because the file has no Email line and
    // its one field name is empty.
    const RecordsImport r = parseRecordsText("Smith;s\r\nJones;j", "::", "mail");
    EXPECT_EQ(r.separator, "::");
    EXPECT_EQ(r.fieldItems, (std::vector<std::string>{""}));
    EXPECT_EQ(r.emailField, "(none)");
    EXPECT_EQ(Texts(r.records), (std::vector<std::string>{"Smith;s", "Jones;j"}));
}

TEST(MessageFile, ExportAndImport) {
    EXPECT_EQ(exportMessageText("Hello", "Dear all\r\nBye"), "Subject:Hello\r\nDear all\r\nBye");
    // An empty subject writes no Subject line, so the file starts directly with the body.
    EXPECT_EQ(exportMessageText("", "Dear all"), "Dear all");

    struct Case {
        std::string file;
        bool hasSubject;
        std::string subject, body;
    };
    // Only the first line can hold the subject. Its keyword matches in any case, the blanks around
    // the subject are kept, and exactly one line end, CRLF or LF, is removed after it. A blank
    // line that follows therefore belongs to the body.
    const Case cases[] = {
        {"Subject:Hello\r\nDear all", true, "Hello", "Dear all"},
        {"subject:Hi", true, "Hi", ""},
        {"SUBJECT: Hi \r\n\r\nx\r\n", true, " Hi ", "\r\nx\r\n"},
        {"Subject:Hello\nDear all", true, "Hello", "Dear all"},
        {"Dear all\r\nSubject:x", false, "", "Dear all\r\nSubject:x"},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const MessageImport m = parseMessageText(c.file);
        EXPECT_EQ(m.hasSubject, c.hasSubject) << c.file;
        EXPECT_EQ(m.subject, c.subject) << c.file;
        EXPECT_EQ(m.body, c.body) << c.file;
    }
    const MessageImport back = parseMessageText(exportMessageText("S", "B\r\nC"));
    EXPECT_EQ(back.subject, "S");
    EXPECT_EQ(back.body, "B\r\nC");
}

} // namespace

// A records file names its separator on the line "Delimiter:", which carries one punctuation
// character or a TAB back: every separator the export takes comes back with its fields and
// records, and the others are refused before anything is written.
TEST(RecordsSeparatorTest, WhatTheExportTakesTheImportReadsBack) {
    struct Case {
        std::string typed; // as typed in the dialog or after --separator
        UINT errorId;      // 0: written, and read back as separatorFromTyped(typed)
    };
    // TAB can be given as the word in any case, as backslash and t, or as the character itself. An
    // empty entry gets its own message; a letter, a digit, a blank, two characters or a character
    // outside ASCII share the other one.
    const Case cases[] = {
        {";", 0},
        {",", 0},
        {"|", 0},
        {":", 0},
        {"TAB", 0},
        {"tab", 0},
        {"\\t", 0},
        {"\t", 0},
        {"", IDS_EXPORT_SEPARATOR_EMPTY},
        {"a", IDS_SEPARATOR_REFUSED},
        {"n", IDS_SEPARATOR_REFUSED},
        {"5", IDS_SEPARATOR_REFUSED},
        {" ", IDS_SEPARATOR_REFUSED},
        {";;", IDS_SEPARATOR_REFUSED},
        {"\xc2\xa7", IDS_SEPARATOR_REFUSED},
    };
    RecordList list;
    // The second record holds a comma and a bar besides its separator, so with those export
    // separators the swap has to alter the data and not just the field boundary.
    FillTexts(list, {"Ann;ann@x.org", "Bob, Jr.;bob@x.org|b"});
    RecordsExportOptions options;
    options.separator = ";";
    options.includeHeader = true;
    options.emailField = "mail";
    options.fieldItems = {"name", "mail"};
    for (const Case& c : cases) {
        options.exportSeparator = separatorFromTyped(c.typed);
        // The check on the separator alone and the export itself have to agree on every row.
        EXPECT_EQ(isCarriableSeparator(options.exportSeparator), c.errorId == 0) << c.typed;
        const TextResult text = exportRecordsText(list, options);
        EXPECT_EQ(text.errorId, c.errorId) << c.typed;
        if (!text.ok()) {
            EXPECT_TRUE(text.text.empty()) << c.typed;
            continue;
        }
        const RecordsImport back = parseRecordsText(text.text, ";", "(none)");
        EXPECT_EQ(back.separator, options.exportSeparator) << c.typed;
        EXPECT_EQ(back.fieldItems, (std::vector<std::string>{"name", "mail"})) << c.typed;
        EXPECT_EQ(back.emailField, "mail") << c.typed;
        // Stops here on a wrong count, because the loop below indexes two records.
        ASSERT_EQ(back.records.size(), 2u) << c.typed;
        // Cut at the separator read, the records give the fields they had.
        for (size_t i = 0; i < 2; ++i) {
            std::string record = back.records[i].m_text.str();
            for (size_t at = 0;
                 (at = record.find(options.exportSeparator, at)) != std::string::npos;)
                record.replace(at, options.exportSeparator.size(), "\x01"), ++at;
            std::string original = Texts(list)[i];
            // The export swaps the two characters, so the export separator in the data came back
            // as the mailing's.
            for (char& ch : original)
                if (ch == ';')
                    ch = '\x01';
                else if (std::string(1, ch) == options.exportSeparator)
                    ch = ';';
            EXPECT_EQ(record, original) << c.typed << " record " << i;
        }
    }
    EXPECT_EQ(separatorForDisplay("\t"), "TAB");
    EXPECT_EQ(separatorForDisplay(";"), ";");
}
