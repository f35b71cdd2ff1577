/*
 * Reads an OpenDocument spreadsheet in one forward pass over content.xml. seekTable leaves the
 * reader on the start tag of the wanted table, readTable then feeds that table's rows to a
 * SheetRowsBuilder, and readCellValue and readCellText turn each cell into text. What the helpers
 * share is the position of the QXmlStreamReader: the cell functions start on a cell's start tag
 * and consume the cell through its end tag, and the depth counting in readTable rests on that.
 * Listing the names uses the same seekTable, with an index that no table reaches.
 */
#include "core/spreadsheet/ods_reader.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/spreadsheet/sheet_rows.h"
#include "core/spreadsheet/xml_part.h"
#include "core/spreadsheet/zip_package.h"

#include <algorithm>

namespace {

const QString kContent = QStringLiteral("content.xml");
const QString kMimeType = QStringLiteral("mimetype");
constexpr QLatin1StringView kSpreadsheetType =
    QLatin1StringView("application/vnd.oasis.opendocument.spreadsheet");
constexpr QLatin1StringView kOffice =
    QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
constexpr QLatin1StringView kTable =
    QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
constexpr QLatin1StringView kText =
    QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// A run of blanks is one <text:s text:c="N"/>; a file that claims millions of them gets no more
// than a cell could sensibly hold.
constexpr int64_t kMaxSpaces = 1000;

// Compares the local name and the namespace URI, so the prefix a file binds to the namespace makes
// no difference.
bool isElement(const QXmlStreamReader& xml, QLatin1StringView ns, QStringView name) {
    return xml.name() == name && xml.namespaceUri() == ns;
}

// The text of a cell: its paragraphs joined with LF, the spaces, tabs and line breaks written as
// elements, the text of spans and links; comments (office:annotation) left out.
QString readCellText(QXmlStreamReader& xml) {
    QString text;
    bool firstParagraph = true;
    // The depth at which the open paragraph started, or 0 outside of one; text counts only while
    // it is set, which drops the indentation between elements.
    int paragraphDepth = 0;
    // The reader already stands on the cell's start tag, so the cell itself is the one open
    // element and its end tag ends the loop.
    int depth = 1;
    while (depth > 0 && readOn(xml)) {
        xml.readNext();
        if (xml.isEndElement()) {
            --depth;
            // True only when the paragraph itself closes. With the cell at 1, a paragraph at 2 and
            // a span at 3, the span's end leaves depth at 2 and the paragraph open, while the
            // paragraph's end leaves 1 and resets it.
            if (paragraphDepth > depth)
                paragraphDepth = 0;
            continue;
        }
        if (xml.isCharacters()) {
            if (paragraphDepth > 0)
                text += xml.text();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (isElement(xml, kOffice, u"annotation")) {
            // skipCurrentElement() consumes the end tag too, so depth must not be raised for it. A
            // comment holds paragraphs of its own, which would otherwise join the cell's text.
            xml.skipCurrentElement();
            continue;
        }
        ++depth;
        // A paragraph nested in an open one starts no new line; its text simply runs on in the
        // outer one.
        if (paragraphDepth == 0 && (isElement(xml, kText, u"p") || isElement(xml, kText, u"h"))) {
            // Goes by a flag and not by text being empty, so that an empty first paragraph still
            // counts: an empty one followed by "a" gives LF and "a".
            if (!firstParagraph)
                text += u'\n';
            firstParagraph = false;
            paragraphDepth = depth;
        } else if (paragraphDepth > 0 && isElement(xml, kText, u"s")) {
            // The count is cut down before the string is built, so the attribute cannot dictate
            // how much memory is taken.
            const int64_t count =
                std::min(positiveNumber(xml.attributes().value(kText, QLatin1StringView("c")), 1),
                         kMaxSpaces);
            text += QString(static_cast<qsizetype>(count), u' ');
        } else if (paragraphDepth > 0 && isElement(xml, kText, u"tab")) {
            text += u'\t';
        } else if (paragraphDepth > 0 && isElement(xml, kText, u"line-break")) {
            text += u'\n';
        }
    }
    return text;
}

// What the cell stores: a number its value, a date its ISO date, a truth value TRUE or FALSE,
// anything else its text.
QString readCellValue(QXmlStreamReader& xml) {
    // The attributes belong to the cell's start tag and have to be evaluated before readCellText
    // moves the reader on.
    const QXmlStreamAttributes a = xml.attributes();
    const QStringView type = a.value(kOffice, QLatin1StringView("value-type"));
    QString value;
    if (type == u"float" || type == u"percentage" || type == u"currency")
        value = a.value(kOffice, QLatin1StringView("value")).toString();
    else if (type == u"date")
        value = a.value(kOffice, QLatin1StringView("date-value")).toString();
    else if (type == u"boolean")
        value = a.value(kOffice, QLatin1StringView("boolean-value")) == u"true"
                    ? QStringLiteral("TRUE")
                    : QStringLiteral("FALSE");
    else if (type == u"string" && !a.value(kOffice, QLatin1StringView("string-value")).isNull())
        value = a.value(kOffice, QLatin1StringView("string-value")).toString();
    // Read even when an attribute has already given the value, because this call is what takes the
    // reader past the cell's content.
    const QString text = readCellText(xml);
    // A number or date whose attribute is missing or empty falls back to the text of the cell.
    return value.isEmpty() ? text : value;
}

// Moves the reader to the start of the sheet-th table of the spreadsheet body, collecting the
// names of the tables it passes; sheet past the last one walks to the end.
void seekTable(QXmlStreamReader& xml, size_t sheet, QStringList* names) {
    size_t seen = 0;
    while (readOn(xml)) {
        xml.readNext();
        if (!xml.isStartElement() || !isElement(xml, kTable, u"table"))
            continue;
        if (names)
            names->append(xml.attributes().value(kTable, QLatin1StringView("name")).toString());
        // Counts from 0: for sheet 1 the first table compares 0 with 1 and is skipped, the second
        // compares 1 with 1 and ends the search. Tables nested in a skipped one are passed over
        // with it and get no number.
        if (seen++ == sheet)
            return;
        xml.skipCurrentElement();
    }
}

// Expects the reader on the table's start tag. Success means only that the builder refused
// nothing; the caller still has to ask the reader for an XML error.
Status readTable(QXmlStreamReader& xml, SheetRowsBuilder& rows) {
    int depth = 1;
    int64_t rowRepeat = 1;
    bool inRow = false;
    while (depth > 0 && readOn(xml)) {
        xml.readNext();
        if (xml.isEndElement()) {
            --depth;
            if (inRow && isElement(xml, kTable, u"table-row")) {
                inRow = false;
                if (!rows.endRow(rowRepeat))
                    return Status::failure(rows.problem());
            }
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (isElement(xml, kTable, u"table-row") && !inRow) {
            ++depth;
            inRow = true;
            // Kept until the row's end tag, where endRow needs it and the attributes are gone. The
            // cap also keeps the builder's sum of row number and repeat small.
            rowRepeat = std::min(
                positiveNumber(
                    xml.attributes().value(kTable, QLatin1StringView("number-rows-repeated")), 1),
                SheetRowsBuilder::kMaxRows);
            if (!rows.startRow(rows.nextRow()))
                return Status::failure(rows.problem());
        } else if (inRow && (isElement(xml, kTable, u"table-cell") ||
                             isElement(xml, kTable, u"covered-table-cell"))) {
            // Cells covered by a merged one take part as well, since they occupy columns and the
            // cells after them would otherwise move to the left.
            const int64_t repeat =
                std::min(positiveNumber(xml.attributes().value(
                                            kTable, QLatin1StringView("number-columns-repeated")),
                                        1),
                         SheetRowsBuilder::kMaxColumns);
            // Consumes the cell's end tag, which is why depth is not raised in this branch.
            std::string text = utf8(readCellValue(xml));
            const int64_t column = rows.nextColumn();
            if (text.empty()) {
                // One call for the last column moves the builder past the whole run: at column 3
                // with a repeat of 5 it passes column 7, and the next cell lands in column 8.
                if (!rows.addCell(column + repeat - 1, std::string()))
                    return Status::failure(rows.problem());
                continue;
            }
            for (int64_t c = 0; c < repeat; ++c) {
                if (!rows.addCell(column + c, text))
                    return Status::failure(rows.problem());
            }
        } else if (isElement(xml, kTable, u"table") || isElement(xml, kOffice, u"annotation")) {
            xml.skipCurrentElement();
        } else {
            // Row groups and header rows hold rows; columns and the rest hold none.
            ++depth;
        }
    }
    return Status::success();
}

} // namespace

bool isOdsPackage(ZipPackage& package) {
    Result<QByteArray> type = package.readPart(kMimeType, 200);
    // The whole type has to match, so other OpenDocument kinds, such as text documents, are turned
    // down; white space around it is ignored.
    return type && QString::fromLatin1(type->trimmed()) == kSpreadsheetType;
}

Result<std::vector<std::string>> readOdsSheetNames(ZipPackage& package) {
    using Out = Result<std::vector<std::string>>;
    Result<QIODevice*> device = package.openPart(kContent);
    if (!device)
        return Out::failure(device.error());
    QXmlStreamReader xml(*device);
    QStringList names;
    // The largest size_t as the index makes seekTable visit every table, and so read the part to
    // its end.
    seekTable(xml, static_cast<size_t>(-1), &names);
    if (xml.hasError())
        return Out::failure(partFailure(package, kContent, xml).error());
    if (Status closed = package.closePart(); !closed)
        return Out::failure(closed.error());
    if (names.isEmpty())
        return Out::failure(LoadString(IDS_SHEET_NONE));
    std::vector<std::string> out;
    for (const QString& name : names)
        out.push_back(utf8(name));
    return out;
}

Result<std::vector<SheetRow>> readOdsSheet(ZipPackage& package, size_t sheet,
                                           const SheetLimits& limits) {
    using Out = Result<std::vector<SheetRow>>;
    Result<QIODevice*> device = package.openPart(kContent);
    if (!device)
        return Out::failure(device.error());
    QXmlStreamReader xml(*device);
    seekTable(xml, sheet, nullptr);
    // Has to come before the atEnd() check, since atEnd() is true after an error as well and
    // broken XML would be reported as a missing sheet.
    if (xml.hasError())
        return Out::failure(partFailure(package, kContent, xml).error());
    if (xml.atEnd())
        return Out::failure(LoadString(IDS_SHEET_NONE));
    SheetRowsBuilder rows(limits);
    // The builder's refusal is not an error of the XML reader, so its message is handed to
    // xmlFailure here.
    if (Status read = readTable(xml, rows); !read)
        return Out::failure(xmlFailure(kContent, xml, read.error()).error());
    if (xml.hasError())
        return Out::failure(partFailure(package, kContent, xml).error());
    return rows.take();
}
