/*
 * Settles which format a file has and passes it to the ODS or the XLSX reader. Each public call
 * builds its own ZipPackage over the caller's bytes, so nothing is kept between asking for the
 * format, the names and the rows.
 */
#include "core/spreadsheet/spreadsheet_file.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/spreadsheet/ods_reader.h"
#include "core/spreadsheet/xlsx_reader.h"
#include "core/spreadsheet/zip_package.h"

namespace {

// The suffix must be given in lower case, since only the characters of text are folded. Just A to
// Z change, so the result does not depend on the locale.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = text[text.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

SpreadsheetFormat formatByName(std::string_view fileName) {
    if (endsWithIgnoringCase(fileName, ".xlsx") || endsWithIgnoringCase(fileName, ".xlsm"))
        return SpreadsheetFormat::Xlsx;
    if (endsWithIgnoringCase(fileName, ".ods"))
        return SpreadsheetFormat::Ods;
    return SpreadsheetFormat::NotSpreadsheet;
}

Status openPackage(ZipPackage& package, SpreadsheetFormat format) {
    // Refused here so that the callers can choose between two readers without a third case.
    if (format == SpreadsheetFormat::NotSpreadsheet)
        return Status::failure(LoadString(IDS_SHEET_NOT_ZIP));
    return package.open();
}

} // namespace

SpreadsheetFormat spreadsheetFormatOf(std::string_view bytes, std::string_view fileName) {
    // The signature of a local file header, with which a ZIP file that holds entries normally
    // begins.
    if (bytes.starts_with("PK\x03\x04")) {
        ZipPackage package(bytes);
        if (package.open()) {
            if (isOdsPackage(package))
                return SpreadsheetFormat::Ods;
            if (isXlsxPackage(package))
                return SpreadsheetFormat::Xlsx;
        }
    }
    // Also reached by a ZIP that does not open or is of neither kind: a damaged "a.xlsx" is still
    // Xlsx, and the later open() supplies the message.
    return formatByName(fileName);
}

Result<std::vector<std::string>> readSheetNames(std::string_view bytes, SpreadsheetFormat format) {
    using Out = Result<std::vector<std::string>>;
    ZipPackage package(bytes);
    if (Status opened = openPackage(package, format); !opened)
        return Out::failure(opened.error());
    return format == SpreadsheetFormat::Ods ? readOdsSheetNames(package)
                                            : readXlsxSheetNames(package);
}

Result<std::vector<SheetRow>> readSheetRows(std::string_view bytes, SpreadsheetFormat format,
                                            size_t sheet, const SheetLimits& limits) {
    using Out = Result<std::vector<SheetRow>>;
    ZipPackage package(bytes);
    if (Status opened = openPackage(package, format); !opened)
        return Out::failure(opened.error());
    return format == SpreadsheetFormat::Ods ? readOdsSheet(package, sheet, limits)
                                            : readXlsxSheet(package, sheet, limits);
}
