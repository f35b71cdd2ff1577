#pragma once
// Spreadsheets read directly: the sheets of an .xlsx (Office Open XML) or .ods (OpenDocument)
// file, each as its rows of cell texts, for Import CSV to take as it takes a CSV file.
//
// What a cell gives is the text the file stores for it, not what a window would show: a text
// cell its text (a postcode stored as text keeps its leading zero), shared and inline strings
// alike, a number its stored value ("1234.5", whatever its display format), a truth value TRUE
// or FALSE. Paragraphs and line breaks inside a cell come as LF; spreadsheet comments are left
// out. A row comes from column A, without the empty cells at its end; rows that hold no cell at
// all are not delivered (their numbers are missing), so a sheet of a million formatted but empty
// rows costs nothing.
//
//     const SpreadsheetFormat format = spreadsheetFormatOf(bytes, fileName);
//     Result<std::vector<std::string>> names = readSheetNames(bytes, format);
//     if (!names) { box(names.error()); return; }           // "The spreadsheet is damaged: ..."
//     Result<std::vector<SheetRow>> rows = readSheetRows(bytes, format, chosen);
//
// A file that is not what it claims (no ZIP, a missing part, XML that breaks off, a shared string
// that is not there) is refused with a message that names the part and the reason; nothing is
// half read. Cost: linear in the size of the unpacked XML; the XML is read as it is unpacked,
// never held whole.
#include "core/platform/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class SpreadsheetFormat { NotSpreadsheet, Xlsx, Ods };

// By content first: a ZIP file whose parts make a workbook is that kind whatever its name. A file
// named .xlsx or .ods whose content is not a workbook is still taken for that kind, so that the
// reader says what is wrong with it instead of reading it as text.
SpreadsheetFormat spreadsheetFormatOf(std::string_view bytes, std::string_view fileName);

struct SheetRow {
    int64_t number = 0;             // as the spreadsheet shows it, from 1
    std::vector<std::string> cells; // UTF-8, from column A; no empty cells at the end
};

struct SheetLimits {
    // Cells a sheet may expand to, counting the empty ones before a filled cell; a file that
    // repeats a cell or a row past this is refused as too large instead of filling the memory.
    int64_t maxCells = 20'000'000;
};

// The names of the sheets, in the order the workbook lists them; never empty when ok.
Result<std::vector<std::string>> readSheetNames(std::string_view bytes, SpreadsheetFormat format);

// The rows of sheet number `sheet` (from 0) that hold at least one cell, in order.
Result<std::vector<SheetRow>> readSheetRows(std::string_view bytes, SpreadsheetFormat format,
                                            size_t sheet, const SheetLimits& limits = {});
