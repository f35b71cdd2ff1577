// The two record imports, records text and CSV, read the files other programs write the same way:
// the byte-order mark dropped, text that is not UTF-8 read as Windows-1252, CR LF, LF or a lone CR
// ending a row, rows that hold nothing but blanks left out and counted, and files that are not
// text refused with a message that names what they are.
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/records/record_csv.h"
#include "core/records/record_text_formats.h"
#include "tests/records/record_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Format { Records, Csv };

// What one import gave, in the terms both formats share.
struct Imported {
    // 0 means that the import accepted the file; otherwise it is the number of the message to
    // show.
    UINT errorId = 0;
    std::vector<std::string> fields;
    std::string emailField;
    std::vector<std::string> records;
    int64_t blankRows = 0;
    bool readAs1252 = false;
};

// Both results are poured into Imported by position, so the two brace lists must follow the order
// of its members. Nothing is left out on an error, which lets refused files pass through here as
// well.
Imported Import(Format format, const std::string& bytes) {
    Imported out;
    if (format == Format::Records) {
        const RecordsImport r = parseRecordsText(bytes, ";", "(none)");
        out = {r.errorId,        r.fieldItems, r.emailField,
               Texts(r.records), r.blankRows,  r.readAsWindows1252};
    } else {
        // The CSV file has commas, but its records are joined with the ";" passed here. That is
        // why one list of expected records serves both formats.
        const CsvImport c = parseCsvText(bytes, ";");
        out = {c.errorId,
               c.records.fieldItems,
               c.records.emailField,
               Texts(c.records.records),
               c.report.emptyLines.count,
               c.report.readAsWindows1252};
    }
    return out;
}

// The file of rows (fields joined with the format's delimiter) as each format writes it.
std::string File(Format format, const std::vector<std::vector<std::string>>& rows,
                 const std::string& lineEnd) {
    const std::string delimiter = format == Format::Records ? ";" : ",";
    std::string text = format == Format::Records ? "Delimiter:;" + lineEnd + "Email:mail" +
                                                       lineEnd + "Headings:name;mail;"
                                                 : std::string("name,mail");
    for (const std::vector<std::string>& row : rows) {
        text += lineEnd;
        for (size_t i = 0; i < row.size(); ++i)
            text += (i ? delimiter : "") + row[i];
    }
    return text + lineEnd;
}

const std::string kUtf8Name = "Zo\xC3\xAB"; // Zoë in UTF-8
// The byte EB announces a longer character in UTF-8, but a delimiter follows it, so a file with
// this name cannot be UTF-8.
const std::string kLatin1Name = "Zo\xEB";   // and in Windows-1252
// What every case must yield, in UTF-8 even when the file was Windows-1252, so the import has to
// convert and not just accept the bytes.
const std::vector<std::string> kRecords = {"Ann;ann@x.org", kUtf8Name + ";zoe@x.org"};

TEST(ImportTextTest, BothImportsReadTheFilesOtherProgramsWrite) {
    // The prefix goes before the whole file, ahead of the head lines, where a byte-order mark
    // belongs.
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows;
        std::string lineEnd;
        std::string prefix;
        int64_t blankRows;
        bool readAs1252;
    };
    const std::vector<std::string> ann = {"Ann", "ann@x.org"};
    const std::vector<std::string> zoe = {kUtf8Name, "zoe@x.org"};
    const std::vector<std::string> zoe1252 = {kLatin1Name, "zoe@x.org"};
    // The plain cases end with a line end and still count 0 blank rows: a last line end opens no
    // row. In the spreadsheet case the rows before, between and after the people count alike,
    // whether they hold delimiters only, blanks or nothing: 4 in all. In the Windows-1252 cases a
    // single byte, EB, decides how the whole file is read.
    const Case cases[] = {
        {"UTF-8, CR LF", {ann, zoe}, "\r\n", "", 0, false},
        {"LF", {ann, zoe}, "\n", "", 0, false},
        {"lone CR", {ann, zoe}, "\r", "", 0, false},
        {"byte-order mark", {ann, zoe}, "\r\n", "\xEF\xBB\xBF", 0, false},
        {"Windows-1252", {ann, zoe1252}, "\r\n", "", 0, true},
        {"Windows-1252, mark-less, lone CR", {ann, zoe1252}, "\r", "", 0, true},
        {"empty spreadsheet rows",
         {{"", ""}, ann, {" ", "  "}, {""}, zoe, {"", ""}},
         "\r\n",
         "",
         4,
         false},
        {"empty rows, lone CR", {ann, {"", ""}, zoe}, "\r", "", 1, false},
    };
    // Each case goes through both formats, and the label in front of its name tells which one
    // failed.
    for (Format format : {Format::Records, Format::Csv}) {
        const char* kind = format == Format::Records ? "records text: " : "CSV: ";
        for (const Case& c : cases) {
            const Imported got = Import(format, c.prefix + File(format, c.rows, c.lineEnd));
            EXPECT_EQ(got.errorId, 0u) << kind << c.name;
            EXPECT_EQ(got.fields, (std::vector<std::string>{"name", "mail"})) << kind << c.name;
            EXPECT_EQ(got.emailField, "mail") << kind << c.name;
            EXPECT_EQ(got.records, kRecords) << kind << c.name;
            EXPECT_EQ(got.blankRows, c.blankRows) << kind << c.name;
            EXPECT_EQ(got.readAs1252, c.readAs1252) << kind << c.name;
        }
    }
}

TEST(ImportTextTest, FilesThatAreNotTextAreRefusedByName) {
    struct Case {
        const char* name;
        std::string bytes;
        UINT errorId;
    };
    // 11 characters of two bytes each make 22. The length must be given, since the text would
    // otherwise end at its first NUL.
    const std::string utf16le("n\0a\0m\0e\0,\0m\0a\0i\0l\0\r\0\n\0", 22);
    const std::string utf16be("\0n\0a\0m\0e\0,\0m\0a\0i\0l\0\r\0\n", 22);
    // Several of these files hold NUL bytes and must still get the more telling message, so a bare
    // NUL is the last thing to conclude. The reverse holds as well: "\0;\0" alternates like UTF-16
    // at first, but the rest is plain text. The last case has its only NUL after 100 letters, so
    // looking at the first few bytes is not enough.
    const Case cases[] = {
        {"xlsx / ods (ZIP)", std::string("PK\x03\x04\x14\0\x06\0", 8) + "[Content_Types].xml",
         IDS_IMPORT_ZIP_FILE},
        {"empty ZIP", std::string("PK\x05\x06", 4) + std::string(18, '\0'), IDS_IMPORT_ZIP_FILE},
        {"xls (OLE)", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), IDS_IMPORT_OLE_FILE},
        {"UTF-16 LE with its mark", "\xFF\xFE" + utf16le, IDS_IMPORT_UTF16_FILE},
        {"UTF-16 BE with its mark", "\xFE\xFF" + utf16be, IDS_IMPORT_UTF16_FILE},
        {"UTF-16 LE without a mark", utf16le, IDS_IMPORT_UTF16_FILE},
        {"UTF-16 BE without a mark", utf16be, IDS_IMPORT_UTF16_FILE},
        {"NUL bytes in text", std::string("\0;\0\r\nAnn;a@x.org\r\n", 18), IDS_IMPORT_NUL_FILE},
        {"one NUL late in the file", std::string(100, 'a') + std::string(1, '\0'),
         IDS_IMPORT_NUL_FILE},
    };
    for (Format format : {Format::Records, Format::Csv}) {
        for (const Case& c : cases)
            EXPECT_EQ(Import(format, c.bytes).errorId, c.errorId)
                << (format == Format::Records ? "records text: " : "CSV: ") << c.name;
    }
    // The messages say what the file is and what to do with it.
    for (UINT id :
         {IDS_IMPORT_ZIP_FILE, IDS_IMPORT_OLE_FILE, IDS_IMPORT_UTF16_FILE, IDS_IMPORT_NUL_FILE})
        EXPECT_NE(LoadString(id).find("save it as CSV"), std::string::npos) << id;
    // The word in each message is the one that tells its kind of file from the others.
    EXPECT_NE(LoadString(IDS_IMPORT_ZIP_FILE).find("ZIP"), std::string::npos);
    EXPECT_NE(LoadString(IDS_IMPORT_OLE_FILE).find("OLE"), std::string::npos);
    EXPECT_NE(LoadString(IDS_IMPORT_UTF16_FILE).find("UTF-16"), std::string::npos);
}

TEST(ImportTextTest, TheRecordsImportSaysWhatItLeftOut) {
    const RecordsImport r =
        parseRecordsText("Delimiter:;\r\nEmail:mail\r\nHeadings:name;mail;\r\nAnn;a@x.org\r\n;\r\n"
                         "Bob;b@x.org\r\n \r\n",
                         ";", "(none)");
    EXPECT_EQ(r.blankRows, 2);
    EXPECT_EQ(r.firstBlankRow, 5);
    // The status is made from the import's result alone and repeats those numbers for the user.
    EXPECT_EQ(recordsImportStatus(r), "Records imported: 2; separator \";\", e-mail field mail. "
                                      "Blank rows left out: 2 (the first is line 5).");
}

} // namespace
