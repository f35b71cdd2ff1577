#pragma once
// What the two readers share about the XML of a package's parts. Internal to core/spreadsheet.
#include "core/platform/result.h"

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <cstdint>
#include <string>

// "The spreadsheet is damaged: PART, line N: REASON", for XML that breaks off or does not hold
// what the part must.
Status xmlFailure(const QString& part, const QXmlStreamReader& xml);
Status xmlFailure(const QString& part, const QXmlStreamReader& xml, const std::string& reason);

// A part that cannot be unpacked (a checksum or a deflate stream that fails) ends the XML early;
// the ZIP's reason says more than the XML reader's, so it comes first.
class ZipPackage;
Status partFailure(ZipPackage& package, const QString& part, const QXmlStreamReader& xml);

// Whether to read on. A device that fails to read leaves the reader at a premature end that
// atEnd() does not report, so every loop asks for the error too.
inline bool readOn(const QXmlStreamReader& xml) {
    return !xml.atEnd() && !xml.hasError();
}

// A count attribute (a repeat, a row number): its value, or fallback when it is missing or not a
// positive number.
int64_t positiveNumber(QStringView text, int64_t fallback);

std::string utf8(const QString& text);
