#include "core/mailing/bvl_file.h"

#include "core/mailing/archive.h"
#include "core/platform/file_replace.h"
#include "core/platform/profile_table.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/records/record_fields.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr std::string_view kOptionsMark = "BrevolinMessageOptions";
constexpr std::int32_t kOptionsVersion = 1;

// The smallest stored record: an empty text (1 byte) and its two flags.
constexpr size_t kMinRecordBytes = 1 + 4 + 4;
// The smallest stored name: an empty text.
constexpr size_t kMinNameBytes = 1;
// A count that fits the rest of the file may still be a damaged one: a stored item of a few bytes
// becomes an object of tens of bytes in memory. The lists grow with the items actually read, so
// memory follows the file's bytes, and only this many items are set aside up front.
constexpr size_t kReserveAtMost = 4096;

std::string damaged(const std::string& reason, const std::string& where) {
    return formatString(LoadString(IDS_BVL_DAMAGED).c_str(), reason.c_str(), where.c_str());
}

std::string ordinalOf(size_t index, size_t count) {
    return formatString(LoadString(IDS_BVL_ITEM_OF).c_str(), index + 1, count);
}

QString nativePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

BvlMailing newBvlMailing(std::string separator) {
    BvlMailing mailing;
    mailing.emailField = noEmailFieldName();
    mailing.separator = std::move(separator);
    mailing.records.emplace_back();
    mailing.fields.emplace_back();
    return mailing;
}

BvlMailing newBvlMailing() {
    return newBvlMailing(GetProfileString(profile::FieldSeparator));
}

BvlWriteResult writeBvl(const BvlMailing& mailing) {
    BvlWriteResult result;
    if (mailing.records.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max()) ||
        mailing.fields.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max())) {
        result.error = LoadString(IDS_BVL_TOO_MANY_RECORDS);
        return result;
    }
    size_t size = mailing.subject.size() + mailing.body.size() + mailing.emailField.size() +
                  mailing.separator.size() + 64;
    for (const CRecordItem& record : mailing.records)
        size += record.m_text.size() + 16;
    for (const std::string& name : mailing.fields)
        size += name.size() + 8;
    std::string& bytes = result.bytes;
    bytes.reserve(size);

    ArchiveWriter out(bytes);
    bool ok = out.writeString(mailing.subject) && out.writeString(mailing.body) &&
              out.writeString(mailing.emailField) && out.writeString(mailing.separator);
    out.writeInt32(static_cast<std::int32_t>(mailing.records.size()));
    for (const CRecordItem& record : mailing.records) {
        ok = ok && out.writeString(record.m_text);
        out.writeInt32(record.m_active);
        out.writeInt32(record.m_marked);
    }
    out.writeInt32(static_cast<std::int32_t>(mailing.fields.size()));
    for (const std::string& name : mailing.fields)
        ok = ok && out.writeString(name);
    if (const MessageOptions& options = mailing.options; options.used()) {
        if (options.attachments.size() >
            static_cast<size_t>(std::numeric_limits<std::int32_t>::max())) {
            result.error = LoadString(IDS_BVL_TOO_MANY_ATTACHMENTS);
            return result;
        }
        ok = ok && out.writeString(kOptionsMark);
        out.writeInt32(kOptionsVersion);
        out.writeInt32(options.formatted ? 1 : 0);
        ok = ok && out.writeString(options.replyTo) && out.writeString(options.attachmentField) &&
             out.writeString(options.ccField) && out.writeString(options.bccField);
        out.writeInt32(static_cast<std::int32_t>(options.attachments.size()));
        for (const std::string& file : options.attachments)
            ok = ok && out.writeString(file);
    }
    if (!ok) {
        bytes.clear();
        result.error = LoadString(IDS_BVL_TEXT_TOO_LONG);
        return result;
    }
    result.ok = true;
    return result;
}

BvlReadResult readBvl(std::string_view bytes) {
    BvlReadResult result;
    BvlMailing& mailing = result.mailing;
    ArchiveReader in(bytes);
    auto failWith = [&](const std::string& what, const std::string& where) {
        result.error = damaged(what, where);
        result.mailing = BvlMailing{};
        return result;
    };
    auto fail = [&](const std::string& where) { return failWith(in.error(), where); };
    // A count read from the file is refused when the rest of the file cannot hold that many
    // items of at least minBytes each, before anything is allocated for them.
    auto countFits = [&](std::int32_t count, std::size_t minBytes) {
        return count <= 0 || static_cast<std::size_t>(count) <= in.remaining() / minBytes;
    };

    if (!in.readString(mailing.subject))
        return fail(LoadString(IDS_BVL_AT_SUBJECT));
    if (!in.readString(mailing.body))
        return fail(LoadString(IDS_BVL_AT_MESSAGE));
    if (!in.readString(mailing.emailField))
        return fail(LoadString(IDS_BVL_AT_EMAIL_FIELD));
    if (!in.readString(mailing.separator))
        return fail(LoadString(IDS_BVL_AT_SEPARATOR));

    std::int32_t recordCount = 0;
    if (!in.readInt32(recordCount))
        return fail(LoadString(IDS_BVL_AT_RECORD_COUNT));
    if (!countFits(recordCount, kMinRecordBytes))
        return failWith(formatString(LoadString(IDS_BVL_TOO_MANY_RECORDS_READ).c_str(),
                                     static_cast<int>(recordCount)),
                        LoadString(IDS_BVL_AT_RECORD_COUNT));
    if (recordCount > 0) {
        const auto n = static_cast<size_t>(recordCount);
        mailing.records.reserve(std::min(n, kReserveAtMost));
        for (size_t i = 0; i < n; ++i) {
            CRecordItem record;
            std::int32_t active = 0;
            std::int32_t marked = 0;
            if (!in.readString(record.m_text) || !in.readInt32(active) || !in.readInt32(marked))
                return fail(
                    formatString(LoadString(IDS_BVL_AT_RECORD).c_str(), ordinalOf(i, n).c_str()));
            record.m_active = active;
            record.m_marked = marked;
            mailing.records.push_back(std::move(record));
        }
    }

    std::int32_t fieldCount = 0;
    if (!in.readInt32(fieldCount))
        return fail(LoadString(IDS_BVL_AT_FIELD_COUNT));
    if (!countFits(fieldCount, kMinNameBytes))
        return failWith(formatString(LoadString(IDS_BVL_TOO_MANY_FIELDS_READ).c_str(),
                                     static_cast<int>(fieldCount)),
                        LoadString(IDS_BVL_AT_FIELD_COUNT));
    if (fieldCount > 0) {
        const auto m = static_cast<size_t>(fieldCount);
        mailing.fields.reserve(std::min(m, kReserveAtMost));
        for (size_t i = 0; i < m; ++i) {
            std::string name;
            if (!in.readString(name))
                return fail(formatString(LoadString(IDS_BVL_AT_FIELD_NAME).c_str(),
                                         ordinalOf(i, m).c_str()));
            mailing.fields.push_back(std::move(name));
        }
    }

    // The message options, when the bytes after the names start with their mark; an older
    // reader ignores them, and bytes without the mark are ignored here as before.
    // A file cut inside the mark itself is as damaged as one cut inside the section.
    std::string encodedMark;
    ArchiveWriter(encodedMark).writeString(kOptionsMark);
    const std::string_view rest = bytes.substr(in.position());
    if (!rest.empty() && rest.size() < encodedMark.size() &&
        std::string_view(encodedMark).starts_with(rest))
        return failWith(LoadString(IDS_BVL_ENDS_INSIDE_OPTIONS), LoadString(IDS_BVL_AT_OPTIONS));
    std::string mark;
    if (in.remaining() > 0 && in.readString(mark) && mark == kOptionsMark) {
        MessageOptions& options = mailing.options;
        const std::string where = LoadString(IDS_BVL_AT_OPTIONS);
        std::int32_t version = 0;
        std::int32_t formatted = 0;
        if (!in.readInt32(version))
            return fail(where);
        if (version != kOptionsVersion)
            return failWith(formatString(LoadString(IDS_BVL_OPTIONS_VERSION).c_str(),
                                         static_cast<int>(version)),
                            where);
        if (!in.readInt32(formatted) || !in.readString(options.replyTo) ||
            !in.readString(options.attachmentField) || !in.readString(options.ccField) ||
            !in.readString(options.bccField))
            return fail(where);
        options.formatted = formatted != 0;
        std::int32_t count = 0;
        if (!in.readInt32(count))
            return fail(where);
        if (!countFits(count, kMinNameBytes))
            return failWith(formatString(LoadString(IDS_BVL_TOO_MANY_ATTACHMENTS_READ).c_str(),
                                         static_cast<int>(count)),
                            where);
        for (std::int32_t i = 0; i < count; ++i) {
            std::string file;
            if (!in.readString(file))
                return fail(formatString(
                    LoadString(IDS_BVL_AT_ATTACHMENT).c_str(), where.c_str(),
                    ordinalOf(static_cast<size_t>(i), static_cast<size_t>(count)).c_str()));
            options.attachments.push_back(std::move(file));
        }
    }
    result.ok = true;
    return result;
}

BvlReadResult loadBvlFile(const std::string& path) {
    QFile file(nativePath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        BvlReadResult result;
        result.error = formatString(LoadString(IDS_FILE_CANNOT_OPEN).c_str(), path.c_str(),
                                    file.errorString().toStdString().c_str());
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        BvlReadResult result;
        result.error = formatString(LoadString(IDS_FILE_CANNOT_READ).c_str(), path.c_str(),
                                    file.errorString().toStdString().c_str());
        return result;
    }
    return readBvl(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

BvlWriteResult saveBvlFile(const std::string& path, const BvlMailing& mailing) {
    BvlWriteResult result = writeBvl(mailing);
    if (!result.ok)
        return result;
    const std::string bytes = std::move(result.bytes);
    result.bytes.clear();
    result.ok = false;

    // A new file renamed over the old one: a full disk keeps the mailing as it was, and the
    // message gives the system's reason ("No space left on device").
    if (const Status written = replaceFileContents(path, bytes); !written) {
        result.error = written.error();
        return result;
    }
    result.ok = true;
    return result;
}
