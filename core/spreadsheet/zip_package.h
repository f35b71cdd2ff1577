#pragma once
// The ZIP package of a spreadsheet, read in place from the file's bytes: which parts it has, and
// one part at a time as a device for the XML reader. Internal to core/spreadsheet.
#include "core/platform/result.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <memory>
#include <string_view>

class QIODevice;
class QuaZip;
class QuaZipFile;

class ZipPackage {
public:
    // The bytes must outlive the package; they are not copied.
    explicit ZipPackage(std::string_view bytes);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Refused when the bytes are no ZIP archive.
    Status open();
    bool has(const QString& part);
    // The part, opened for reading, valid until the next call or the package's end. Parts of a
    // package are named without a leading slash; one given with it is found too.
    Result<QIODevice*> openPart(const QString& part);
    // A small part whole (the mimetype entry), at most maxBytes of it.
    Result<QByteArray> readPart(const QString& part, qint64 maxBytes);
    // Whether the part opened last has been unpacked without fault so far.
    Status readStatus() const;
    // After reading a part to its end: refused when the ZIP's checksum or a read failed.
    Status closePart();

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QuaZip> m_zip;
    std::unique_ptr<QuaZipFile> m_file;
    QString m_partName;
};

// The message for a part the package lacks.
std::string partMissingMessage(const QString& part);
