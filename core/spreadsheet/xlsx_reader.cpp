/*
 * Reads an Office Open XML workbook by following its relationships: those of the package name the
 * workbook part, those of the workbook name the sheets and the shared strings. Both public readers
 * start with readWorkbook; readXlsxSheet then loads the shared strings, because cells refer to
 * them by index, and streams the chosen sheet into a SheetRowsBuilder. Parts are read one after
 * another. Elements are matched by local name alone, and refusals found while parsing are raised
 * on the XML reader, so that they take the same way out as broken XML.
 */
#include "core/spreadsheet/xlsx_reader.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/spreadsheet/sheet_rows.h"
#include "core/spreadsheet/xml_part.h"
#include "core/spreadsheet/zip_package.h"

#include <QHash>

namespace {

const QString kPackageRelationships = QStringLiteral("_rels/.rels");
const QString kDefaultWorkbook = QStringLiteral("xl/workbook.xml");

struct Relationship {
    // The full type URI; the code compares only its ending, as the transitional and strict forms
    // of the format differ in what comes before.
    QString type;
    // A part name ready for openPart, or empty when the target lies outside the package.
    QString target;
};

// The folder of a part, with its slash: "xl/" for "xl/workbook.xml".
QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship's target as a part name: absolute ones from the package's root, others from the
// folder of the part that holds the relationship, with "." and ".." taken out.
QString resolveTarget(const QString& source, const QString& target) {
    // From "xl/workbook.xml", the target "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml", "/xl/a.xml" becomes "xl/a.xml" and "../b.xml" becomes "b.xml".
    const QString path = target.startsWith(u'/') ? target.mid(1) : folderOf(source) + target;
    QStringList parts;
    for (const QString& piece : path.split(u'/')) {
        if (piece.isEmpty() || piece == u".")
            continue;
        if (piece == u"..") {
            // A ".." with no folder left to leave is dropped, so the name stays within the
            // package's root.
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    return parts.join(u'/');
}

// Relationships lie in a _rels folder beside their part: "xl/workbook.xml" has them in
// "xl/_rels/workbook.xml.rels".
QString relationshipsOf(const QString& part) {
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) +
           QStringLiteral(".rels");
}

Result<QHash<QString, Relationship>> readRelationships(ZipPackage& package, const QString& part) {
    using Out = Result<QHash<QString, Relationship>>;
    const QString relsPart = relationshipsOf(part);
    Result<QIODevice*> device = package.openPart(relsPart);
    if (!device)
        return Out::failure(device.error());
    QHash<QString, Relationship> found;
    QXmlStreamReader xml(*device);
    while (readOn(xml)) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // Keyed by Id; when an Id occurs twice, the later entry replaces the earlier. External
        // targets stay in the map with an empty target, which readWorkbook treats like a missing
        // one.
        found.insert(a.value(QLatin1StringView("Id")).toString(),
                     {a.value(QLatin1StringView("Type")).toString(),
                      a.value(QLatin1StringView("TargetMode")) == u"External"
                          ? QString()
                          : resolveTarget(part, a.value(QLatin1StringView("Target")).toString())});
    }
    if (xml.hasError())
        return Out::failure(partFailure(package, relsPart, xml).error());
    if (Status closed = package.closePart(); !closed)
        return Out::failure(closed.error());
    return found;
}

// The package's own relationships name the workbook; a package without them is taken to have it
// where every writer puts it.
QString workbookPart(ZipPackage& package) {
    if (!package.has(kPackageRelationships))
        return kDefaultWorkbook;
    Result<QIODevice*> device = package.openPart(kPackageRelationships);
    if (!device)
        return kDefaultWorkbook;
    QXmlStreamReader xml(*device);
    while (readOn(xml)) {
        xml.readNext();
        // The first match ends the search. Its target is resolved against an empty source, which
        // stands for the package's root.
        if (xml.isStartElement() && xml.name() == u"Relationship" &&
            xml.attributes().value(QLatin1StringView("Type")).endsWith(u"/officeDocument"))
            return resolveTarget(QString(),
                                 xml.attributes().value(QLatin1StringView("Target")).toString());
    }
    return kDefaultWorkbook;
}

// What readWorkbook finds out about the file. names and sheetParts run in parallel, so a sheet's
// number is the index into both.
struct Workbook {
    QString part;
    QStringList names;
    QStringList sheetParts;
    QString sharedStrings; // empty when the workbook has none
};

Result<Workbook> readWorkbook(ZipPackage& package) {
    Workbook book;
    book.part = workbookPart(package);
    // Without a relationships part the map is empty, and the first sheet listed then fails the
    // lookup below.
    Result<QHash<QString, Relationship>> relationships = package.has(relationshipsOf(book.part))
                                                             ? readRelationships(package, book.part)
                                                             : QHash<QString, Relationship>();
    if (!relationships)
        return Result<Workbook>::failure(relationships.error());
    // Finds the shared strings by the type of the relationship, so the part may have any name.
    for (const Relationship& r : *relationships) {
        if (r.type.endsWith(u"/sharedStrings"))
            book.sharedStrings = r.target;
    }
    Result<QIODevice*> device = package.openPart(book.part);
    if (!device)
        return Result<Workbook>::failure(device.error());
    QXmlStreamReader xml(*device);
    while (readOn(xml)) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"sheet")
            continue;
        QString id;
        // The attribute is usually written r:id, but the prefix is up to the file, so it is known
        // by its local name and the end of its namespace.
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            if (a.name() == u"id" && a.namespaceUri().endsWith(u"relationships"))
                id = a.value().toString();
        }
        const auto r = relationships->constFind(id);
        // A single sheet without a part refuses the whole workbook, even when another sheet was
        // asked for.
        if (r == relationships->constEnd() || r->target.isEmpty()) {
            // Raised on the reader so that the hasError() check after the loop reports it together
            // with the part.
            xml.raiseError(QString::fromStdString(LoadString(IDS_SHEET_NO_SHEET_PART)));
            break;
        }
        book.names.append(xml.attributes().value(QLatin1StringView("name")).toString());
        book.sheetParts.append(r->target);
    }
    if (xml.hasError())
        return Result<Workbook>::failure(partFailure(package, book.part, xml).error());
    if (Status closed = package.closePart(); !closed)
        return Result<Workbook>::failure(closed.error());
    if (book.names.isEmpty())
        return Result<Workbook>::failure(LoadString(IDS_SHEET_NONE));
    return book;
}

// Office Open XML writes characters that XML cannot hold, such as CR, as "_x000D_".
QString decodeEscapes(const QString& text) {
    if (!text.contains(u"_x"))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is 7 characters long, from the underscore at i to the one at i + 6, and both
        // must lie within the text.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            // Four hex digits give at most FFFF, one UTF-16 unit; a character beyond that takes
            // two escapes, whose units form the pair in out.
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                // With the loop's own step this passes all 7 characters, so the closing underscore
                // cannot open another escape: "_x005F_x000D_" gives the literal text "_x000D_".
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a string item (<si> of the shared strings, <is> of an inline string): its <t>
// runs, without the phonetic guides (<rPh>) some files carry along.
QString readStringItem(QXmlStreamReader& xml) {
    QString text;
    // Ends on the item's own end tag, where the caller carries on. Each branch has to consume its
    // child completely, or the loop would descend into it.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t")
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == u"r")
            text += readStringItem(xml);
        else
            xml.skipCurrentElement();
    }
    return decodeEscapes(text);
}

Result<std::vector<std::string>> readSharedStrings(ZipPackage& package, const QString& part) {
    using Out = Result<std::vector<std::string>>;
    std::vector<std::string> strings;
    // A workbook without shared strings is valid; a cell that refers to one all the same fails the
    // index check in readXlsxSheet.
    if (part.isEmpty())
        return strings;
    Result<QIODevice*> device = package.openPart(part);
    if (!device)
        return Out::failure(device.error());
    QXmlStreamReader xml(*device);
    while (readOn(xml)) {
        xml.readNext();
        // An item without text is stored too, since cells refer to items by position and leaving
        // one out would shift those after it.
        if (xml.isStartElement() && xml.name() == u"si")
            strings.push_back(utf8(readStringItem(xml)));
    }
    if (xml.hasError())
        return Out::failure(partFailure(package, part, xml).error());
    if (Status closed = package.closePart(); !closed)
        return Out::failure(closed.error());
    return strings;
}

// "B12" as column 1 (from 0) and row 12; false when the reference is not one.
bool parseCellReference(QStringView ref, int64_t& column, int64_t& row) {
    qsizetype i = 0;
    column = 0;
    // At most four letters are taken, which keeps the column small; one past the sheet's edge is
    // left for addCell to refuse.
    while (i < ref.size() && i < 4 && ref[i].isLetter() && ref[i].unicode() < 128) {
        // Letters are digits from 1 to 26: "AB" gives 1 * 26 + 2 = 28, and the decrement below
        // makes it column 27, counted from 0.
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0)
        return false;
    --column;
    row = positiveNumber(ref.mid(i), 0);
    return row > 0;
}

// A cell as stored, before type decides what value means: an index for "s", a truth value for "b",
// otherwise the content itself. The text of an "inlineStr" cell is in inlineText.
struct Cell {
    QString type;
    QString value;
    QString inlineText;
};

// Skips every child but <v> and <is>, so a cell with a formula gives the result stored beside it.
// Leaves the reader on the cell's end tag.
Cell readCell(QXmlStreamReader& xml) {
    Cell cell;
    cell.type = xml.attributes().value(QLatin1StringView("t")).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v")
            cell.value = xml.readElementText(QXmlStreamReader::SkipChildElements);
        else if (xml.name() == u"is")
            cell.inlineText = readStringItem(xml);
        else
            xml.skipCurrentElement();
    }
    return cell;
}

} // namespace

bool isXlsxPackage(ZipPackage& package) {
    return package.has(workbookPart(package));
}

Result<std::vector<std::string>> readXlsxSheetNames(ZipPackage& package) {
    using Out = Result<std::vector<std::string>>;
    Result<Workbook> book = readWorkbook(package);
    if (!book)
        return Out::failure(book.error());
    std::vector<std::string> names;
    for (const QString& name : book->names)
        names.push_back(utf8(name));
    return names;
}

Result<std::vector<SheetRow>> readXlsxSheet(ZipPackage& package, size_t sheet,
                                            const SheetLimits& limits) {
    using Out = Result<std::vector<SheetRow>>;
    Result<Workbook> book = readWorkbook(package);
    if (!book)
        return Out::failure(book.error());
    // Checked before the shared strings are loaded, which can be the larger part of the work.
    if (sheet >= static_cast<size_t>(book->sheetParts.size()))
        return Out::failure(LoadString(IDS_SHEET_NONE));
    Result<std::vector<std::string>> strings = readSharedStrings(package, book->sharedStrings);
    if (!strings)
        return Out::failure(strings.error());

    const QString part = book->sheetParts[static_cast<qsizetype>(sheet)];
    Result<QIODevice*> device = package.openPart(part);
    if (!device)
        return Out::failure(device.error());
    SheetRowsBuilder rows(limits);
    QXmlStreamReader xml(*device);
    bool inRow = false;
    while (readOn(xml)) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"row" && inRow) {
            inRow = false;
            // The builder's reason becomes the reader's error, and the check after the loop
            // reports it like a fault in the XML.
            if (!rows.endRow())
                xml.raiseError(QString::fromStdString(rows.problem()));
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            inRow = true;
            // The number is optional in the format; a row without one follows the row before it.
            const int64_t number =
                positiveNumber(xml.attributes().value(QLatin1StringView("r")), rows.nextRow());
            if (!rows.startRow(number))
                xml.raiseError(QString::fromStdString(rows.problem()));
            continue;
        }
        if (xml.name() != u"c" || !inRow)
            continue;
        // Stands for a cell without a reference: after a cell at "C1" it is 3, which is column D.
        // A reference, when present, overwrites it.
        int64_t column = rows.nextColumn();
        int64_t row = 0;
        const QStringView ref = xml.attributes().value(QLatin1StringView("r"));
        if (!ref.isEmpty() && !parseCellReference(ref, column, row)) {
            xml.raiseError(QString::fromStdString(formatString(
                LoadString(IDS_SHEET_BAD_REFERENCE).c_str(), utf8(ref.toString()).c_str())));
            break;
        }
        const Cell cell = readCell(xml);
        std::string text;
        // Tested before the types, since an empty value would fail as a shared string's index.
        // Inline strings are exempt because their text is not in <v>.
        if (cell.value.trimmed().isEmpty() && cell.type != u"inlineStr") {
            // A cell with a style and no value.
        } else if (cell.type == u"s") {
            bool ok = false;
            const qulonglong index = cell.value.trimmed().toULongLong(&ok);
            // An index equal to the count is already out of range; the cell is refused instead of
            // being left empty.
            if (!ok || index >= strings->size()) {
                xml.raiseError(QString::fromStdString(formatString(
                    LoadString(IDS_SHEET_BAD_STRING).c_str(), utf8(cell.value.trimmed()).c_str())));
                break;
            }
            text = (*strings)[index];
        } else if (cell.type == u"inlineStr") {
            text = utf8(cell.inlineText);
        } else if (cell.type == u"b") {
            text = cell.value.trimmed() == u"1" ? "TRUE" : "FALSE";
        } else {
            // Numbers, error codes and the text results of formulas come as stored. No styles are
            // read, so a date kept as a number stays its serial number.
            text = utf8(decodeEscapes(cell.value));
        }
        // Empty texts are passed on as well, so that the builder's next column moves past the
        // cell.
        if (!rows.addCell(column, std::move(text)))
            xml.raiseError(QString::fromStdString(rows.problem()));
    }
    if (xml.hasError())
        return Out::failure(partFailure(package, part, xml).error());
    if (Status closed = package.closePart(); !closed)
        return Out::failure(closed.error());
    return rows.take();
}
