/*
 * Turns a fault met in a part's XML into a failed Status naming the part and the reader's current
 * line, and converts Qt text to UTF-8 and to counts. The shorter xmlFailure hands the reader's own
 * error text to the longer one.
 */
#include "core/spreadsheet/xml_part.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/spreadsheet/zip_package.h"

Status xmlFailure(const QString& part, const QXmlStreamReader& xml) {
    return xmlFailure(part, xml, utf8(xml.errorString()));
}

Status xmlFailure(const QString& part, const QXmlStreamReader& xml, const std::string& reason) {
    return Status::failure(formatString(LoadString(IDS_SHEET_XML_ERROR).c_str(),
                                        part.toUtf8().constData(),
                                        static_cast<long long>(xml.lineNumber()), reason.c_str()));
}

int64_t positiveNumber(QStringView text, int64_t fallback) {
    bool ok = false;
    // A number too large for 64 bits clears ok just as letters do: "7" gives 7, while "0", "-2"
    // and "abc" give fallback.
    const qlonglong value = text.toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

Status partFailure(ZipPackage& package, const QString& part, const QXmlStreamReader& xml) {
    if (Status unpacked = package.readStatus(); !unpacked)
        return unpacked;
    return xmlFailure(part, xml);
}
