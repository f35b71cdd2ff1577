// The spreadsheet readers never crash, hang or run past their cell budget, whatever the file
// holds, and what they give is what Import CSV can take: rows in order, UTF-8 cells without an
// empty one at a row's end, and records of one line each.
//
// Input: one byte choosing what the rest is, then the bytes. 0: a whole file (the ZIP package
// itself). 1: the XML of an .xlsx file's first sheet, 2: the content part of an .ods file, each
// packed by the target with the other parts a workbook needs, so that mutations reach the XML
// readers instead of failing the ZIP's checksums.
#include "core/records/record_csv.h"
#include "core/records/text_encoding.h"
#include "core/spreadsheet/spreadsheet_file.h"
#include "fuzz/fuzz_support.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string Package(const std::vector<std::pair<QString, QByteArray>>& parts) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    zip.setAutoClose(false);
    zip.open(QuaZip::mdCreate);
    for (const auto& [name, bytes] : parts) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        file.write(bytes);
        file.close();
    }
    zip.close();
    return buffer.data().toStdString();
}

std::string XlsxAround(const QByteArray& sheet) {
    return Package(
        {{"xl/workbook.xml",
          "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships\"><sheets><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"a\" Type=\"x/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"b\" Type=\"x/sharedStrings\" "
          "Target=\"sharedStrings.xml\"/></Relationships>"},
         {"xl/sharedStrings.xml", "<sst><si><t>a</t></si><si><r><t>b\nc</t></r></si></sst>"},
         {"xl/worksheets/sheet1.xml", sheet}});
}

std::string OdsAround(const QByteArray& content) {
    return Package(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    std::string file;
    std::string fileName = "input";
    switch (data[0] % 3) {
    case 0:
        file = rest.toStdString();
        fileName = data[0] & 4 ? "input.ods" : "input.xlsx";
        break;
    case 1:
        file = XlsxAround(rest);
        break;
    default:
        file = OdsAround(rest);
        break;
    }

    const SpreadsheetFormat format = spreadsheetFormatOf(file, fileName);
    if (format == SpreadsheetFormat::NotSpreadsheet)
        return 0;
    Result<std::vector<std::string>> names = readSheetNames(file, format);
    if (!names) {
        FUZZ_CHECK(!names.error().empty());
        return 0;
    }
    FUZZ_CHECK(!names->empty());
    constexpr int64_t kBudget = 100'000;
    for (size_t sheet = 0; sheet < names->size() && sheet < 3; ++sheet) {
        Result<std::vector<SheetRow>> rows = readSheetRows(file, format, sheet, {kBudget});
        if (!rows) {
            FUZZ_CHECK(!rows.error().empty());
            continue;
        }
        int64_t last = 0;
        int64_t cells = 0;
        for (const SheetRow& row : *rows) {
            FUZZ_CHECK(row.number > last);
            last = row.number;
            FUZZ_CHECK(!row.cells.empty() && !row.cells.back().empty());
            cells += static_cast<int64_t>(row.cells.size());
            for (const std::string& cell : row.cells)
                FUZZ_CHECK(isValidUtf8(cell));
        }
        FUZZ_CHECK(cells <= kBudget);
        const CsvImport csv = sheetRowsImport(*rows, (*names)[sheet], ";");
        if (!csv.ok())
            continue;
        FUZZ_CHECK(!csv.records.separator.empty());
        for (const std::string& name : csv.records.fieldItems)
            FUZZ_CHECK(!name.empty() && fieldNameOfHeading(name) == name);
        for (const CRecordItem& record : csv.records.records)
            FUZZ_CHECK(record.m_text.view().find_first_of("\r\n") == std::string::npos);
    }
    return 0;
}
