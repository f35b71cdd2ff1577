/*
 * Turns sheets of plain cell strings into spreadsheet packages held in memory. XlsxOf takes its
 * XML parts from XlsxParts, OdsOf writes a single content.xml, and both end in ZipOf, which
 * returns the archive as a byte string. IsNumber decides for both formats which cells are numbers;
 * number values go into the XML as given, while names and text are escaped. In XlsxParts the sheet
 * loop hands out the shared string indexes, so the string table is built after it and in the same
 * order.
 */
#include "tests/support/spreadsheet_fixture.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

QByteArray Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toUtf8();
}

bool IsNumber(const std::string& cell) {
    return !cell.empty() && cell[0] == '#';
}

// Column letters have no zero digit, so each step works on c - 1 rather than c. Index 25 gives Z;
// index 26 starts with c = 27, prepends A for 26 % 26 = 0, goes on with c = 1, prepends another A
// and ends as AA.
QByteArray ColumnName(size_t column) {
    QByteArray name;
    for (size_t c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(static_cast<char>('A' + (c - 1) % 26));
    return name;
}

// Blanks as ODF writes them: one kept, the rest of a run as <text:s text:c="N"/>.
QByteArray OdsText(const std::string& text) {
    QByteArray out;
    // Each branch moves i past what it wrote, so the loop ends for any input. An "a", three blanks
    // and a "b" become the a, one blank, a text:s with a count of 2, and the b.
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            out += "<text:line-break/>";
            ++i;
            continue;
        }
        if (text[i] != ' ') {
            size_t end = text.find_first_of(" \n", i);
            if (end == std::string::npos)
                end = text.size();
            out += Escaped(text.substr(i, end - i));
            i = end;
            continue;
        }
        size_t end = text.find_first_not_of(' ', i);
        if (end == std::string::npos)
            end = text.size();
        out += ' ';
        if (end - i > 1)
            out += "<text:s text:c=\"" + QByteArray::number(static_cast<qulonglong>(end - i - 1)) +
                   "\"/>";
        i = end;
    }
    return out;
}

// repeat is how many equal neighbours this one element stands for. A count of 1 is left out
// because it is the attribute's default. An empty cell gets no value type and no paragraph.
QByteArray OdsCell(const std::string& cell, size_t repeat) {
    QByteArray out = "<table:table-cell";
    if (repeat > 1)
        out += " table:number-columns-repeated=\"" + QByteArray::number(qulonglong(repeat)) + "\"";
    if (cell.empty())
        return out + "/>";
    if (IsNumber(cell)) {
        const QByteArray value = QByteArray::fromStdString(cell.substr(1));
        // Shown with a decimal comma, as a German locale would.
        QByteArray shown = value;
        // "#1234.5" keeps 1234.5 in office:value but shows 1234,5, so a reader that takes the
        // paragraph instead of the attribute gets a different text.
        shown.replace('.', ',');
        return out + " office:value-type=\"float\" office:value=\"" + value + "\"><text:p>" +
               shown + "</text:p></table:table-cell>";
    }
    // The annotation holds a text:p of its own, so a reader that collects every paragraph below
    // the cell would take "a comment" for cell text.
    return out + " office:value-type=\"string\"><text:p>" + OdsText(cell) +
           "</text:p><office:annotation><text:p>a comment</text:p></office:annotation>"
           "</table:table-cell>";
}

} // namespace

std::string ZipOf(const std::vector<std::pair<QString, QByteArray>>& parts) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        QuaZip zip(&buffer);
        zip.setAutoClose(false);
        zip.open(QuaZip::mdCreate);
        for (const auto& [name, bytes] : parts) {
            QuaZipFile file(&zip);
            file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
            file.write(bytes);
            file.close();
        }
        // Closing writes the ZIP's central directory; the buffer is no complete archive until
        // then, so its data is read only after this.
        zip.close();
    }
    return buffer.data().toStdString();
}

std::vector<std::pair<QString, QByteArray>> XlsxParts(const std::vector<FixtureSheet>& sheets,
                                                      bool inlineStrings) {
    std::vector<std::pair<QString, QByteArray>> parts;
    parts.emplace_back("[Content_Types].xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    parts.emplace_back(
        "_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Every text cell adds its own entry, duplicates included, and its index is its position here.
    // With inlineStrings the list stays empty, yet the shared strings part and its relationship
    // are still written.
    std::vector<std::string> strings;
    for (size_t s = 0; s < sheets.size(); ++s) {
        // One number ties a sheet's pieces together: the first sheet gets sheetId 1, relationship
        // rId1 and the part sheet1.xml.
        const QByteArray n = QByteArray::number(qulonglong(s + 1));
        workbook += "<sheet name=\"" + Escaped(sheets[s].name) + "\" sheetId=\"" + n +
                    "\" r:id=\"rId" + n + "\"/>";
        // Relative to the workbook's folder, as writers put it; the second one absolute.
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "worksheet\" Target=\"" +
                (s == 1 ? "/xl/worksheets/sheet" : "worksheets/sheet") + n + ".xml\"/>";
        QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<sheetData>";
        for (size_t r = 0; r < sheets[s].rows.size(); ++r) {
            const std::vector<std::string>& row = sheets[s].rows[r];
            // Row numbers come from r, so a skipped row leaves a gap: with the second of three
            // rows empty, the file holds rows 1 and 3.
            if (row.empty())
                continue;
            const QByteArray rn = QByteArray::number(qulonglong(r + 1));
            sheet += "<row r=\"" + rn + "\">";
            for (size_t c = 0; c < row.size(); ++c) {
                const QByteArray ref = ColumnName(c) + rn;
                const std::string& cell = row[c];
                if (cell.empty()) {
                    sheet += "<c r=\"" + ref + "\" s=\"1\"/>";
                } else if (IsNumber(cell)) {
                    sheet += "<c r=\"" + ref + "\"><v>" +
                             QByteArray::fromStdString(cell.substr(1)) + "</v></c>";
                } else if (inlineStrings) {
                    sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                             Escaped(cell) + "</t></is></c>";
                } else {
                    sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" +
                             QByteArray::number(qulonglong(strings.size())) + "</v></c>";
                    strings.push_back(cell);
                }
            }
            sheet += "</row>";
        }
        sheet += "</sheetData></worksheet>";
        parts.emplace_back("xl/worksheets/sheet" + QString::number(s + 1) + ".xml", sheet);
    }
    rels += "<Relationship Id=\"rIdS\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    workbook += "</sheets></workbook>";
    // Rich text in one of them: runs of <r><t>, with a phonetic guide that is not text.
    QByteArray shared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (size_t i = 0; i < strings.size(); ++i) {
        const std::string& text = strings[i];
        const QString whole = QString::fromStdString(text);
        // Odd entries longer than one UTF-16 unit are split after the first: "Anna" at index 1
        // becomes a bold "A" and a plain "nna", which a reader must join while leaving out
        // "ignored".
        if (i % 2 == 1 && whole.size() > 1)
            shared +=
                "<si><r><rPr><b/></rPr><t xml:space=\"preserve\">" +
                whole.left(1).toHtmlEscaped().toUtf8() + "</t></r><r><t xml:space=\"preserve\">" +
                whole.mid(1).toHtmlEscaped().toUtf8() + "</t></r><rPh><t>ignored</t></rPh></si>";
        else
            shared += "<si><t xml:space=\"preserve\">" + Escaped(text) + "</t></si>";
    }
    shared += "</sst>";
    parts.emplace_back("xl/workbook.xml", workbook);
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
    parts.emplace_back("xl/sharedStrings.xml", shared);
    return parts;
}

std::string XlsxOf(const std::vector<FixtureSheet>& sheets, bool inlineStrings) {
    return ZipOf(XlsxParts(sheets, inlineStrings));
}

std::string OdsOf(const std::vector<FixtureSheet>& sheets) {
    QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
        "<office:body><office:spreadsheet>";
    for (const FixtureSheet& sheet : sheets) {
        content += "<table:table table:name=\"" + Escaped(sheet.name) +
                   "\"><table:table-column table:number-columns-repeated=\"3\"/>";
        for (const std::vector<std::string>& row : sheet.rows) {
            content += "<table:table-row>";
            // Unlike in XlsxParts, the row element is written even for an empty row, because rows
            // here carry no number and take their place by counting.
            if (row.empty())
                content += "<table:table-cell table:number-columns-repeated=\"1024\"/>";
            for (size_t c = 0; c < row.size();) {
                // A row of "a", "a", "b" gives one cell repeated twice and one single cell. c then
                // jumps over the whole run; empty cells are joined the same way.
                size_t repeat = 1;
                while (c + repeat < row.size() && row[c + repeat] == row[c])
                    ++repeat;
                content += OdsCell(row[c], repeat);
                c += repeat;
            }
            content += "</table:table-row>";
        }
        // 1048570 rows of 1024 cells make over a billion empty cells, so a reader has to skip the
        // trailing repeats rather than expand them.
        content += "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
                   "table:number-columns-repeated=\"1024\"/></table:table-row></table:table>";
    }
    content += "</office:spreadsheet></office:body></office:document-content>";
    // The mimetype entry comes first, as ODF packages expect, and ZipOf writes entries in the
    // order given.
    return ZipOf(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}
