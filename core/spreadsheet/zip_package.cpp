/*
 * Serves the parts of a ZIP archive held in memory, one open part at a time. open() must come
 * before any part can be found, and openPart() replaces the part held in m_file by the one asked
 * for. Damage may show only while a part is read or closed, so readStatus() and closePart() turn
 * the unpacker's error code into a Status.
 */
#include "core/spreadsheet/zip_package.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

namespace {

// A sheet of a million rows of ten cells is a few hundred megabytes of XML.
constexpr quint64 kMaxPartBytes = quint64(1) << 30;

QString partName(const QString& part) {
    return part.startsWith(u'/') ? part.mid(1) : part;
}

std::string zipError(UINT id, const QString& part, int code) {
    return formatString(LoadString(id).c_str(), part.toUtf8().constData(), code);
}

} // namespace

ZipPackage::ZipPackage(std::string_view bytes)
    : m_bytes(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))) {
    m_buffer.setBuffer(&m_bytes);
}

ZipPackage::~ZipPackage() {
    // The open part reads through the archive, so it is destroyed before the archive is closed.
    m_file.reset();
    if (m_zip)
        m_zip->close();
}

Status ZipPackage::open() {
    m_zip = std::make_unique<QuaZip>(&m_buffer);
    if (!m_zip->open(QuaZip::mdUnzip))
        return Status::failure(LoadString(IDS_SHEET_NOT_ZIP));
    return Status::success();
}

bool ZipPackage::has(const QString& part) {
    return m_zip && m_zip->setCurrentFile(partName(part), QuaZip::csSensitive);
}

Result<QIODevice*> ZipPackage::openPart(const QString& part) {
    // Destroys the device handed out before, so a pointer kept from an earlier call dangles from
    // here on, even when this call fails.
    m_file.reset();
    m_partName = partName(part);
    if (!m_zip || !m_zip->setCurrentFile(m_partName, QuaZip::csSensitive))
        return Result<QIODevice*>::failure(partMissingMessage(m_partName));
    // The unpacker stops at the size the package declares for the part, so refusing a large
    // declared size bounds what a small file can unpack to.
    QuaZipFileInfo64 info;
    // A part of exactly 1 GiB still passes; the message gives the limit as 1024, the bytes shifted
    // down to MiB.
    if (m_zip->getCurrentFileInfo(&info) && info.uncompressedSize > kMaxPartBytes)
        return Result<QIODevice*>::failure(formatString(
            LoadString(IDS_SHEET_PART_TOO_LARGE).c_str(), m_partName.toUtf8().constData(),
            static_cast<long long>(kMaxPartBytes >> 20)));
    // The file object opens whichever entry is current in the archive, hence setCurrentFile above.
    m_file = std::make_unique<QuaZipFile>(m_zip.get());
    if (!m_file->open(QIODevice::ReadOnly))
        return Result<QIODevice*>::failure(
            zipError(IDS_SHEET_ZIP_ERROR, m_partName, m_file->getZipError()));
    return static_cast<QIODevice*>(m_file.get());
}

Result<QByteArray> ZipPackage::readPart(const QString& part, qint64 maxBytes) {
    Result<QIODevice*> device = openPart(part);
    if (!device)
        return Result<QByteArray>::failure(device.error());
    QByteArray bytes = (*device)->read(maxBytes);
    m_file.reset();
    return bytes;
}

Status ZipPackage::readStatus() const {
    if (m_file && m_file->getZipError() != UNZ_OK)
        return Status::failure(zipError(IDS_SHEET_ZIP_ERROR, m_partName, m_file->getZipError()));
    return Status::success();
}

Status ZipPackage::closePart() {
    if (!m_file)
        return Status::success();
    m_file->close();
    // Taken after close(), which reports a checksum mismatch, and before reset() destroys the
    // object that holds the code.
    const int error = m_file->getZipError();
    m_file.reset();
    if (error != UNZ_OK)
        return Status::failure(zipError(IDS_SHEET_ZIP_ERROR, m_partName, error));
    return Status::success();
}

std::string partMissingMessage(const QString& part) {
    return formatString(LoadString(IDS_SHEET_PART_MISSING).c_str(), part.toUtf8().constData());
}
