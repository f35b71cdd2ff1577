/*
 * Turns the bytes of an import file into records, either through the spreadsheet reader or as CSV
 * text. inspectImportFile settles the format and the sheet names, findSheet turns a user's choice
 * into an index, and readImportFile does the reading. The bytes are not kept in ImportFileKind, so
 * the same ones must be passed again with it. Refusals come back as failures carrying their
 * message.
 */
#include "core/records/record_import_file.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

Result<ImportFileKind> inspectImportFile(std::string_view bytes, std::string_view fileName) {
    ImportFileKind kind;
    kind.format = spreadsheetFormatOf(bytes, fileName);
    if (kind.format == SpreadsheetFormat::NotSpreadsheet)
        return kind;
    Result<std::vector<std::string>> names = readSheetNames(bytes, kind.format);
    if (!names)
        return Result<ImportFileKind>::failure(names.error());
    kind.sheets = std::move(*names);
    return kind;
}

Result<CsvImport> readImportFile(std::string_view bytes, const ImportFileKind& kind, size_t sheet,
                                 std::string_view currentSeparator) {
    CsvImport csv;
    if (kind.format == SpreadsheetFormat::NotSpreadsheet) {
        csv = parseCsvText(bytes, currentSeparator);
    } else {
        // The index is checked against the names found by the inspection, so a workbook without
        // sheets is refused even for index 0. For CSV text the index is ignored.
        if (sheet >= kind.sheets.size())
            return Result<CsvImport>::failure(LoadString(IDS_SHEET_NONE));
        Result<std::vector<SheetRow>> rows = readSheetRows(bytes, kind.format, sheet);
        if (!rows)
            return Result<CsvImport>::failure(rows.error());
        csv = sheetRowsImport(*rows, kind.sheets[sheet], currentSeparator);
        // Handled ahead of the general check below because this message is formatted with the
        // sheet's name.
        if (csv.errorId == IDS_SHEET_NO_HEADING)
            return Result<CsvImport>::failure(
                formatString(LoadString(IDS_SHEET_NO_HEADING).c_str(), kind.sheets[sheet].c_str()));
    }
    if (!csv.ok())
        return Result<CsvImport>::failure(LoadString(csv.errorId));
    return csv;
}

Result<size_t> findSheet(const ImportFileKind& kind, std::string_view nameOrNumber) {
    // Names go before numbers: a sheet called "2" is chosen over the second sheet.
    for (size_t i = 0; i < kind.sheets.size(); ++i) {
        if (kind.sheets[i] == nameOrNumber)
            return i;
    }
    size_t number = 0;
    // Fewer than 8 digits keep the number at 9999999 or below, so an accepted number cannot have
    // overflowed. Other characters may wrap the unsigned sum, but they clear digits and the sum is
    // then not used.
    bool digits = !nameOrNumber.empty() && nameOrNumber.size() < 8;
    for (char c : nameOrNumber) {
        digits = digits && c >= '0' && c <= '9';
        number = number * 10 + static_cast<size_t>(c - '0');
    }
    // Users count from 1: "2" gives index 1, and "0" is refused.
    if (digits && number >= 1 && number <= kind.sheets.size())
        return number - 1;
    std::string names;
    for (const std::string& name : kind.sheets)
        names += (names.empty() ? "" : ", ") + name;
    return Result<size_t>::failure(formatString(LoadString(IDS_SHEET_NOT_FOUND).c_str(),
                                                std::string(nameOrNumber).c_str(), names.c_str()));
}
