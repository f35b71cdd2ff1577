#pragma once
// Records as CSV (RFC 4180), the format address lists leave spreadsheets and web forms in.
//
// Import: the first row is the heading row and names the data fields; every other row becomes
// one record, its fields joined with a separator that occurs in no field of the file, so that
// cutting the record gives the fields back. What the reader takes:
//   - fields cut at commas, semicolons or TABs, whichever the heading row holds most of (the
//     comma on a tie or when it holds none);
//   - quoted fields with separators, doubled quotes and line breaks inside; a line break inside
//     a field becomes one blank, since a record is one line;
//   - rows ending in CR LF, LF or a lone CR; a final line end adds no row, and empty rows (an
//     empty line, or cells that hold nothing but blanks: ",,,,") are left out and counted;
//   - a first line "sep=;" (or "sep=," or "sep=" TAB) naming the delimiter, as spreadsheets write
//   it;
//   - UTF-8 with or without a byte-order mark; a file that is not valid UTF-8 is read as
//     Windows-1252; ZIP (.xlsx, .ods), OLE (.xls) and UTF-16 files are refused (decodeImportText).
// A row with more or fewer fields than the heading row is kept as it stands; such rows are
// counted, like the joined line breaks, and csvImportMessage words the counts for the user.
// Rows are numbered as a spreadsheet shows them: from the top of the file, empty lines included,
// a line break inside quotes not.
//
// Export: the heading row with the non-empty field names, then every non-empty record (or only
// the active ones), cut at the mailing's separator; commas between fields, quotes only around
// a field that holds a comma, a quote or a line break, CR LF after every row, UTF-8 without a
// byte-order mark. Importing the export gives back the same records and field names.
//
//     CsvImport csv = parseCsvText(bytes, database.separator());
//     if (!csv.ok()) { box(LoadString(csv.errorId)); return; }   // nothing changed
//     ... the view takes csv.records.fieldItems, .separator and .emailField ...
//     applyRecordsImport(list, csv.records);                      // as Import Records does
//     if (std::string note = csvImportMessage(csv.report); !note.empty()) box(note);
//
// Cost: linear in the file's size; the fields are held once, in one buffer, until the records
// are built.
#include "core/platform/string_ids.h"
#include "core/platform/win_types.h"
#include "core/records/record_list.h"
#include "core/records/record_text_formats.h"
#include "core/spreadsheet/spreadsheet_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class CsvDialect { Comma, Semicolon, Tab };

// How often something happened in the file, and the first row it happened in (0: never).
struct CsvRowCount {
    int64_t count = 0;
    int64_t firstRow = 0;
    void add(int64_t row) {
        if (count++ == 0)
            firstRow = row;
    }
};

struct CsvImportReport {
    CsvDialect dialect = CsvDialect::Comma;
    bool byteOrderMarkDropped = false;
    bool readAsWindows1252 = false;
    int64_t headingCount = 0;
    int64_t recordCount = 0;
    CsvRowCount shortRows;        // fewer fields than the heading row
    CsvRowCount longRows;         // more fields than the heading row
    CsvRowCount joinedBreaks;     // fields that held a line break
    CsvRowCount emptyLines;       // empty rows, left out
    int64_t unclosedQuoteRow = 0; // the row whose quoted field ran to the end of the file
    CsvRowCount namedHeadings;    // empty headings given a name; firstRow is the column
    std::string firstNamedHeading;
    std::string emailReason;     // why the e-mail field is the one it is, or why there is none
    std::string emailPassedOver; // a heading such as Email left aside for its values; empty: none
    // Headings the template language could not name (white space, "%", ">" or a double quote in
    // them), each with the field name it became: "First Name" -> "First_Name".
    std::vector<std::pair<std::string, std::string>> renamedHeadings;
    std::string sheetName; // set when the records came from a spreadsheet's sheet
};

struct CsvImport {
    UINT errorId = 0; // non-zero: the file was refused, with this message
    // What the mailing takes: fieldItems (the headings), separator (separatorRead when it is not
    // the one the mailing had), emailField ("(none)" when no column qualifies) and records.
    RecordsImport records;
    CsvImportReport report;
    bool ok() const { return errorId == 0; }
};

// A sheet's row that holds no text at all, the counterpart of a CSV file's empty line: left out
// and counted, before the heading row too. After the heading row both readers also leave out a
// row whose cells hold nothing but blanks (isBlankRecord, records/record_operations.h).
inline bool isEmptyRow(const std::vector<std::string>& fields) {
    for (const std::string& field : fields) {
        if (!field.empty())
            return false;
    }
    return true;
}

// A heading as a field name that a field token can name: each run of white space, "%", ">" and
// double quotes becomes one "_" ("First Name" -> "First_Name", "Rate %" -> "Rate_"). Names that
// need no change come back as they are.
std::string fieldNameOfHeading(std::string_view heading);

// Reads a CSV file's bytes. currentSeparator is the mailing's separator, kept when it is free;
// else the first free one of ";", TAB, "|", "^", "~" and then the other ASCII punctuation
// characters; a file that leaves none free is refused. The e-mail field is the first heading
// that reads email, e-mail, mail or address (in that order of preference, any case, blanks
// around it ignored), else the first column most of whose values look like addresses. Empty
// headings are named "Field" and their column number, since every field needs a name to keep
// the columns after it in place. Headings pass through fieldNameOfHeading, and a rename that
// would take another heading's name gets "_" appended until it is free.
CsvImport parseCsvText(std::string_view bytes, std::string_view currentSeparator);

// The rows of a spreadsheet's sheet (spreadsheet/spreadsheet_file.h) as Import CSV takes a CSV
// file: the first row that holds a cell is the heading row, rows without any cell are left out
// and counted as empty, a line break inside a cell becomes one blank, and the separator, the
// e-mail field and the heading names are chosen as for CSV. A row is as wide as the heading row
// (the sheet leaves out the empty cells at a row's end); a row reaching past it is kept as it
// stands and counted. errorId IDS_SHEET_NO_HEADING: the sheet holds no cell.
CsvImport sheetRowsImport(const std::vector<SheetRow>& rows, std::string_view sheetName,
                          std::string_view currentSeparator);

// The status bar's text after an import (of a CSV file or a sheet): the number of records and the
// separator and e-mail field chosen, why that e-mail field, and that the file was read as
// Windows-1252 when it was.
std::string csvImportStatus(const CsvImport& csv);

// The message after an import: the number of records and one line for each kind of row counted.
// Empty when there was nothing out of the ordinary (no short, long, joined, empty or unclosed
// rows, no named or renamed headings).
std::string csvImportMessage(const CsvImportReport& report);

// The CSV file of the records: the heading row from fieldItems (the field list control's items;
// the empty names, which take no field, are left out), then every non-empty record of the list,
// or only the active ones, cut at separator. Refused with IDS_FIELD_DELIMITER_EMPTY when
// separator is empty.
// Columns an export adds after the data fields, such as the result of the last send: their
// headings, and each record's values for them.
struct CsvExtraColumns {
    std::vector<std::string> headings;
    std::function<std::vector<std::string>(const CRecordItem& record)> values;
};

TextResult exportCsvText(const RecordList& list, const std::vector<std::string>& fieldItems,
                         std::string_view separator, bool activeOnly);
// The same with extra columns: a record with fewer fields than the heading row gets empty ones,
// so that the extra columns stand under their headings.
TextResult exportCsvText(const RecordList& list, const std::vector<std::string>& fieldItems,
                         std::string_view separator, bool activeOnly, const CsvExtraColumns& extra);
