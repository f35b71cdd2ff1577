// Import CSV's spreadsheets: .xlsx and .ods files written by the test, read through the same entry
// as the window and brevolin-cli, down to the records and field names the mailing takes.
#include "core/records/record_import_file.h"
#include "core/spreadsheet/spreadsheet_file.h"
#include "tests/records/record_test_util.h"
#include "tests/support/spreadsheet_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Strings = std::vector<std::string>;

// Names in several scripts, a postcode stored as text with its leading zero, a number, an empty
// row, a heading with a blank, a line break in a cell, equal cells side by side.
const FixtureSheet kPeople{"Kunden",
                           {{"First Name", "E-Mail", "Postcode", "Amount"},
                            {"Zoë", "zoe@example.test", "01067", "#12.5"},
                            {},
                            {"Łukasz  Wiśniewski", "lukasz@example.test", "00501", "#3"},
                            {"Ярослава", "jaro@example.test", "02115", "#3"},
                            {"李小龍", "li@example.test", "09999", "#1e-3"},
                            {"Ann\nMarie", "ann@example.test", "", ""}}};

// The semicolon in "x;y" is what forces this sheet onto another separator than the one offered.
const FixtureSheet kOrders{"Orders 2026",
                           {{"Order", "mail", "Note"},
                            {"A-1", "bo@example.test", "x;y"},
                            {"A-2", "cy@example.test", "z"}}};

// One spreadsheet and everything its import has to report. The first fields say how to build and
// open the file, the rest what must come out.
struct SheetCase {
    const char* name;
    // A function, so the file is built when its test runs and not while the table is set up.
    std::function<std::string()> file;
    // The name handed in beside the bytes; it need not fit the content, as the row with
    // "export.csv" shows.
    const char* fileName;
    SpreadsheetFormat format;
    // Counts from zero, unlike the row numbers below.
    size_t sheet;
    Strings sheets;
    Strings fields;
    std::string separator;
    std::string emailField;
    Strings records;
    int64_t emptyRows;
    // Row number in the sheet, counted from one with the heading row included; 0 when no row is
    // empty. In kPeople the headings are row 1 and Zoë is row 2, so the empty row is 3.
    int64_t firstEmptyRow;
    // Cells whose line break was replaced by a blank, as "Ann\nMarie" becomes "Ann Marie". A
    // record is one line of text, so a break left inside would split it.
    int64_t joinedBreaks;
    // The heading as it stands in the sheet, then the field name made from it.
    std::vector<std::pair<std::string, std::string>> renamed;
};

// GoogleTest finds this overload through the type's namespace and prints the case name with it,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.name;
}

// The blank in "First Name" turns into an underscore, while the hyphen in "E-Mail" may stay.
const Strings kPeopleFields{"First_Name", "E-Mail", "Postcode", "Amount"};
// Text cells keep their leading zeros and double blanks, and "1e-3" stays as the file writes it
// instead of being reformatted. The last record keeps its two empty cells as two closing
// separators, so each record has four fields.
const Strings kPeopleRecords{"Zoë;zoe@example.test;01067;12.5",
                             "Łukasz  Wiśniewski;lukasz@example.test;00501;3",
                             "Ярослава;jaro@example.test;02115;3",
                             "李小龍;li@example.test;09999;1e-3", "Ann Marie;ann@example.test;;"};
const Strings kOrderFields{"Order", "mail", "Note"};
// "x;y" takes the semicolon, so the records are joined with the next free separator.
const Strings kOrderRecords{"A-1\tbo@example.test\tx;y", "A-2\tcy@example.test\tz"};

// The two sheets need different separators, have different headings, and only one has an empty
// row. Results from the wrong sheet, or mixed from both, therefore show up in several fields at
// once.
const SheetCase kSheetCases[] = {
    {"XlsxWithSharedStrings",
     [] {
         return XlsxOf({kPeople, kOrders});
     },
     "people.xlsx",
     SpreadsheetFormat::Xlsx,
     0,
     {"Kunden", "Orders 2026"},
     kPeopleFields,
     ";",
     "E-Mail",
     kPeopleRecords,
     1,
     3,
     1,
     {{"First Name", "First_Name"}}},
    {"XlsxWithInlineStrings",
     [] { return XlsxOf({kPeople}, true); },
     "people.xlsx",
     SpreadsheetFormat::Xlsx,
     0,
     {"Kunden"},
     kPeopleFields,
     ";",
     "E-Mail",
     kPeopleRecords,
     1,
     3,
     1,
     {{"First Name", "First_Name"}}},
    {"XlsxSecondSheet",
     [] {
         // The first sheet has an empty row, a joined break and a renamed heading; the zeros and
         // the empty list expected here show that none of that is counted for the second.
         return XlsxOf({kPeople, kOrders});
     },
     "people.xlsx",
     SpreadsheetFormat::Xlsx,
     1,
     {"Kunden", "Orders 2026"},
     kOrderFields,
     "\t",
     "mail",
     kOrderRecords,
     0,
     0,
     0,
     {}},
    {"XlsxByContentWhateverItsName",
     [] { return XlsxOf({kOrders}); },
     "export.csv",
     SpreadsheetFormat::Xlsx,
     0,
     {"Orders 2026"},
     kOrderFields,
     "\t",
     "mail",
     kOrderRecords,
     0,
     0,
     0,
     {}},
    {"Ods",
     [] {
         return OdsOf({kPeople, kOrders});
     },
     "people.ods",
     SpreadsheetFormat::Ods,
     0,
     {"Kunden", "Orders 2026"},
     kPeopleFields,
     ";",
     "E-Mail",
     kPeopleRecords,
     1,
     3,
     1,
     {{"First Name", "First_Name"}}},
    {"OdsSecondSheet",
     [] {
         return OdsOf({kPeople, kOrders});
     },
     "people.ods",
     SpreadsheetFormat::Ods,
     1,
     {"Kunden", "Orders 2026"},
     kOrderFields,
     "\t",
     "mail",
     kOrderRecords,
     0,
     0,
     0,
     {}},
    {"EmptyRowsBeforeTheHeadingRowAreCountedToo",
     [] {
         // The first row has no cells and the second only empty ones; both count as empty. The
         // headings are then found in row 3, and the first empty row reported is 1.
         return XlsxOf({{"S", {{}, {"", ""}, {"name", "mail"}, {"a", "a@b.test"}}}});
     },
     "a.xlsx",
     SpreadsheetFormat::Xlsx,
     0,
     {"S"},
     {"name", "mail"},
     ";",
     "mail",
     {"a;a@b.test"},
     2,
     1,
     0,
     {}},
};

class SpreadsheetImport : public testing::TestWithParam<SheetCase> {};

TEST_P(SpreadsheetImport, GivesTheRecordsAndFields) {
    const SheetCase& c = GetParam();
    const std::string bytes = c.file();
    // Inspecting comes first: it settles the format and lists the sheets, and reading then takes
    // that result together with an index into the list. Both calls need the same bytes.
    Result<ImportFileKind> kind = inspectImportFile(bytes, c.fileName);
    // Has to stop the test on failure, since the lines below look into the result.
    ASSERT_TRUE(kind.ok()) << kind.error();
    EXPECT_EQ(kind->format, c.format);
    EXPECT_EQ(kind->sheets, c.sheets);
    // The ";" is only an offer. The sheet Kunden has no semicolon in its cells and keeps it;
    // Orders 2026 contains "x;y" and moves on to the TAB.
    Result<CsvImport> csv = readImportFile(bytes, *kind, c.sheet, ";");
    ASSERT_TRUE(csv.ok()) << csv.error();
    EXPECT_EQ(csv->records.fieldItems, c.fields);
    EXPECT_EQ(csv->records.separator, c.separator);
    EXPECT_EQ(csv->records.emailField, c.emailField);
    EXPECT_EQ(Texts(csv->records.records), c.records);
    EXPECT_EQ(csv->report.emptyLines.count, c.emptyRows);
    EXPECT_EQ(csv->report.emptyLines.firstRow, c.firstEmptyRow);
    EXPECT_EQ(csv->report.joinedBreaks.count, c.joinedBreaks);
    EXPECT_EQ(csv->report.renamedHeadings, c.renamed);
    EXPECT_EQ(csv->report.sheetName, c.sheets[c.sheet]);
}

// The case name becomes part of the test name, so it must be unique in the table and consist of
// letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Files, SpreadsheetImport, testing::ValuesIn(kSheetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpreadsheetImportMessage, NamesTheSheetTheEmptyRowsAndTheRenames) {
    const std::string bytes = XlsxOf({kPeople});
    Result<ImportFileKind> kind = inspectImportFile(bytes, "people.xlsx");
    ASSERT_TRUE(kind.ok());
    Result<CsvImport> csv = readImportFile(bytes, *kind, 0, ";");
    ASSERT_TRUE(csv.ok());
    const std::string message = csvImportMessage(csv->report);
    // Seven rows less the heading row and the empty one leave 5 records.
    EXPECT_NE(message.find("Records imported from the sheet Kunden: 5."), std::string::npos)
        << message;
    EXPECT_NE(message.find("Empty rows left out: 1 (the first is row 3)."), std::string::npos)
        << message;
    EXPECT_NE(message.find("\"First Name\" \xE2\x86\x92 First_Name"), std::string::npos) << message;
    // The status text is made from the whole import, as it also names the separator and the e-mail
    // field; the message above needs only the report.
    EXPECT_NE(csvImportStatus(*csv).find("sheet Kunden: 5; separator \";\", e-mail field E-Mail"),
              std::string::npos);
}

// A damaged file is refused with a message that says what is wrong, never half read.
struct DamagedCase {
    const char* name;
    std::function<std::string()> file;
    const char* fileName;
    const char* message; // a part of the message
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

// The other parts of the package stay as the fixture makes them, so a refusal can be traced to
// this one part. A name that matches no part leaves the package unchanged.
std::string XlsxWithPart(const QString& name, const QByteArray& bytes) {
    auto parts = XlsxParts({kOrders});
    for (auto& part : parts) {
        if (part.first == name)
            part.second = bytes;
    }
    return ZipOf(parts);
}

// The part is taken out before zipping, while the parts that refer to it stay, so the reader is
// led to a part that is not there.
std::string XlsxWithout(const QString& name) {
    auto parts = XlsxParts({kOrders});
    std::erase_if(parts, [&](const auto& part) { return part.first == name; });
    return ZipOf(parts);
}

// The package with the central directory's uncompressed size of one part set to size.
std::string WithDeclaredSize(std::string zip, const std::string& part, uint32_t size) {
    // "PK\x01\x02" starts each entry of a ZIP central directory. The search resumes 4 bytes
    // further on, behind the signature just found.
    for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
         at = zip.find("PK\x01\x02", at + 4)) {
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(zip[at + i]); };
        // The name's length is two bytes at offset 28, lower byte first, and the name itself
        // begins at offset 46. For "xl/worksheets/sheet1.xml" the two bytes are 24 and 0.
        const size_t nameLength = byte(28) | (byte(29) << 8);
        if (zip.compare(at + 46, nameLength, part) != 0)
            continue;
        // The unpacked size is four bytes at offset 24, lowest first: 0xF0000000 is stored as 00
        // 00 00 F0. That claims 3840 MB, well over the 1024 MB named in the expected message,
        // while the packed data stays small.
        for (int i = 0; i < 4; ++i)
            zip[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    return zip;
}

// Some of these fail on inspection and others only when the sheet is read. Each message names the
// place of the trouble, such as a part, a line, a row or a cell.
const DamagedCase kDamagedCases[] = {
    {"APartClaimingGigabytesIsNotUnpacked",
     [] { return WithDeclaredSize(XlsxOf({kOrders}), "xl/worksheets/sheet1.xml", 0xF0000000u); },
     "a.xlsx", "xl/worksheets/sheet1.xml unpacks to more than 1024 MB"},
    {"NamedXlsxButText", [] { return std::string("name,mail\nAnn,a@b.test\n"); }, "a.xlsx",
     "is named as a spreadsheet but is not one"},
    {"TruncatedZip", [] { return XlsxOf({kOrders}).substr(0, 300); }, "a.xlsx",
     "is named as a spreadsheet but is not one"},
    {"NamedOdsButEmpty", [] { return std::string(); }, "a.ods", "not one"},
    {"SheetPartMissing", [] { return XlsxWithout("xl/worksheets/sheet1.xml"); }, "a.xlsx",
     "its part xl/worksheets/sheet1.xml is missing"},
    {"XmlBreaksOff",
     [] {
         return XlsxWithPart("xl/worksheets/sheet1.xml",
                             "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>");
     },
     "a.xlsx", "xl/worksheets/sheet1.xml, line 1"},
    {"SharedStringNotThere",
     [] {
         // Well-formed XML whose cell points to entry 99 of the shared strings, which a sheet of
         // nine cells does not reach.
         return XlsxWithPart("xl/worksheets/sheet1.xml",
                             "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
                             "t=\"s\"><v>99</v></c></row></sheetData></worksheet>");
     },
     "a.xlsx", "shared string 99"},
    {"BadCellReference",
     [] {
         // A reference is column letters followed by a row number, so "1A" is the wrong way round.
         // The string index 0 keeps the rest of the cell ordinary.
         return XlsxWithPart("xl/worksheets/sheet1.xml",
                             "<worksheet><sheetData><row r=\"1\"><c r=\"1A\" "
                             "t=\"s\"><v>0</v></c></row></sheetData></worksheet>");
     },
     "a.xlsx", "the cell reference 1A"},
    {"RowsOutOfOrder",
     [] {
         // Row numbers have to rise through the sheet; here row 2 follows row 5.
         return XlsxWithPart("xl/worksheets/sheet1.xml",
                             "<worksheet><sheetData><row r=\"5\"><c><v>1</v></c></row><row "
                             "r=\"2\"><c><v>1</v></c></row></sheetData></worksheet>");
     },
     "a.xlsx", "row 2 is out of order"},
    {"WorkbookWithoutSheets",
     [] { return XlsxWithPart("xl/workbook.xml", "<workbook><sheets/></workbook>"); }, "a.xlsx",
     "holds no sheet"},
    {"OdsContentMissing",
     [] {
         // The mimetype part marks the package as an ODS spreadsheet, so it is refused for its
         // missing content and not for its kind.
         return ZipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
     },
     "a.ods", "its part content.xml is missing"},
    {"EmptySheet",
     [] {
         // The file itself is well formed, but without any row there are no headings to name the
         // fields.
         return XlsxOf({{"Leer", {}}});
     },
     "a.xlsx", "The sheet Leer holds no heading row."},
};

class DamagedSpreadsheet : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSpreadsheet, IsRefusedWithAClearMessage) {
    const DamagedCase& c = GetParam();
    const std::string bytes = c.file();
    Result<ImportFileKind> kind = inspectImportFile(bytes, c.fileName);
    std::string error;
    // Either step may refuse the file. If inspection lets it pass, reading has to fail, and the
    // assertion comes before error() because only a failed result has one to give.
    if (!kind) {
        error = kind.error();
    } else {
        Result<CsvImport> csv = readImportFile(bytes, *kind, 0, ";");
        ASSERT_FALSE(csv.ok());
        error = csv.error();
    }
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSpreadsheet, testing::ValuesIn(kDamagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpreadsheetLimits, ARepeatedCellPastTheBudgetIsRefusedNotExpanded) {
    // One row of 16 filled cells repeated a million times: 16 million cells from a small file.
    const QByteArray content =
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"T\"><table:table-row "
        "table:number-rows-repeated=\"1000000\"><table:table-cell "
        "table:number-columns-repeated=\"16\" office:value-type=\"string\"><text:p>x</text:p>"
        "</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>"
        "</office:document-content>";
    const std::string bytes = ZipOf(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
    // Called below the import entry so that the test can set the limit itself. The sheet declares
    // 1,000,000 rows of 16 cells, sixteen times the budget passed here.
    Result<std::vector<SheetRow>> rows =
        readSheetRows(bytes, SpreadsheetFormat::Ods, 0, SheetLimits{1'000'000});
    ASSERT_FALSE(rows.ok());
    EXPECT_NE(rows.error().find("more than 1000000 cells"), std::string::npos) << rows.error();
}

TEST(SpreadsheetFormat, ZipThatIsNoWorkbookIsLeftToTheCsvReader) {
    const std::string bytes = ZipOf({{"word/document.xml", "<document/>"}});
    // Without a workbook inside, the file name decides: ".csv" leaves the file to the CSV reader,
    // while ".XLSX", matched in any case, is still treated as a spreadsheet.
    EXPECT_EQ(spreadsheetFormatOf(bytes, "letter.csv"), SpreadsheetFormat::NotSpreadsheet);
    EXPECT_EQ(spreadsheetFormatOf(bytes, "letter.XLSX"), SpreadsheetFormat::Xlsx);
}

TEST(FindSheet, TakesANameOrANumberFromOne) {
    const ImportFileKind kind{SpreadsheetFormat::Xlsx, {"Kunden", "2", "Orders"}};
    EXPECT_EQ(*findSheet(kind, "Orders"), 2u);
    EXPECT_EQ(*findSheet(kind, "2"), 1u); // the name wins over the number
    // Numbers as typed count from one and the result from zero, so "1" is index 0.
    EXPECT_EQ(*findSheet(kind, "1"), 0u);
    // "4" is no sheet's name and lies past the three sheets; the error then lists the names there
    // are to choose from.
    Result<size_t> missing = findSheet(kind, "4");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("Kunden, 2, Orders"), std::string::npos) << missing.error();
}

} // namespace
