#pragma once
// The file Import CSV reads, whatever it holds: a spreadsheet (.xlsx or .ods, told by its content
// first and by its name second) or CSV text. The window and brevolin-cli's import-csv both read
// through here, so a file gives the same records in either.
//
//     Result<ImportFileKind> kind = inspectImportFile(bytes, path);
//     if (!kind) { box(kind.error()); return; }                   // a damaged spreadsheet
//     size_t sheet = kind->sheets.size() > 1 ? askTheUser(kind->sheets) : 0;
//     Result<CsvImport> csv = readImportFile(bytes, *kind, sheet, database.separator());
//     if (!csv) { box(csv.error()); return; }                    // nothing changed
#include "core/platform/result.h"
#include "core/records/record_csv.h"
#include "core/spreadsheet/spreadsheet_file.h"

#include <string>
#include <string_view>
#include <vector>

struct ImportFileKind {
    SpreadsheetFormat format = SpreadsheetFormat::NotSpreadsheet;
    std::vector<std::string> sheets; // the sheets' names; empty for CSV
};

// What the file is; refused when it is a spreadsheet that cannot be read.
Result<ImportFileKind> inspectImportFile(std::string_view bytes, std::string_view fileName);

// Reads the file as Import CSV takes it: sheet number `sheet` (from 0) of a spreadsheet, or the
// CSV text. A refusal carries the message for the user; nothing is half read.
Result<CsvImport> readImportFile(std::string_view bytes, const ImportFileKind& kind, size_t sheet,
                                 std::string_view currentSeparator);

// A sheet chosen by the user by its name or its number from 1 ("2"), as brevolin-cli's --sheet
// takes it: its index, or failure with the names the file offers.
Result<size_t> findSheet(const ImportFileKind& kind, std::string_view nameOrNumber);
