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

namespace {

// The bytes go to the sink in pieces of about this size.
constexpr std::size_t kPieceBytes = 1 << 20;

// The mailing's bytes, with records in place of mailing.records, handed to sink piece by piece.
// A failure with an empty message: the sink refused a piece.
// recordAt(i) gives the i-th of count records to store.
template <typename RecordAt>
Status writeBvlPieces(const BvlMailing& mailing, std::size_t count, RecordAt recordAt,
                      const ByteSink& sink) {
    if (count > static_cast<size_t>(std::numeric_limits<std::int32_t>::max()) ||
        mailing.fields.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max()))
        return Status::failure(LoadString(IDS_BVL_TOO_MANY_RECORDS));
    const MessageOptions& options = mailing.options;
    if (options.used() &&
        options.attachments.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max()))
        return Status::failure(LoadString(IDS_BVL_TOO_MANY_ATTACHMENTS));
    const Status tooLong = Status::failure(LoadString(IDS_BVL_TEXT_TOO_LONG));
    const Status refused = Status::failure("");

    std::string bytes;
    bytes.reserve(kPieceBytes + 64);
    ArchiveWriter out(bytes);
    // Hands the piece on once it is full (or at the end), so that the whole file is never held.
    auto flush = [&](bool always) {
        if (bytes.empty() || (!always && bytes.size() < kPieceBytes))
            return true;
        const bool taken = sink(bytes);
        bytes.clear();
        return taken;
    };
    auto writeText = [&](std::string_view text) { return out.writeString(text); };
    if (!writeText(mailing.subject) || !writeText(mailing.body) || !writeText(mailing.emailField) ||
        !writeText(mailing.separator))
        return tooLong;
    out.writeInt32(static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const CRecordItem& record = recordAt(i);
        if (!flush(false))
            return refused;
        if (!writeText(record.m_text))
            return tooLong;
        out.writeInt32(record.m_active);
        out.writeInt32(record.m_marked);
    }
    out.writeInt32(static_cast<std::int32_t>(mailing.fields.size()));
    for (const std::string& name : mailing.fields) {
        if (!flush(false))
            return refused;
        if (!writeText(name))
            return tooLong;
    }
    if (options.used()) {
        if (!writeText(kOptionsMark))
            return tooLong;
        out.writeInt32(kOptionsVersion);
        out.writeInt32(options.formatted ? 1 : 0);
        if (!writeText(options.replyTo) || !writeText(options.attachmentField) ||
            !writeText(options.ccField) || !writeText(options.bccField))
            return tooLong;
        out.writeInt32(static_cast<std::int32_t>(options.attachments.size()));
        for (const std::string& file : options.attachments) {
            if (!flush(false))
                return refused;
            if (!writeText(file))
                return tooLong;
        }
    }
    return flush(true) ? Status::success() : refused;
}

} // namespace

BvlWriteResult writeBvl(const BvlMailing& mailing) {
    BvlWriteResult result;
    std::string& bytes = result.bytes;
    const Status written = writeBvlPieces(
        mailing, mailing.records.size(),
        [&](std::size_t i) -> const CRecordItem& { return mailing.records[i]; },
        [&](std::string_view piece) {
            bytes.append(piece);
            return true;
        });
    if (!written) {
        bytes.clear();
        result.error = written.error();
        return result;
    }
    result.ok = true;
    return result;
}

namespace {

BvlReadResult readBvlFrom(ArchiveReader& in) {
    BvlReadResult result;
    BvlMailing& mailing = result.mailing;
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
        // The records are read straight into their array. It starts small, as a damaged count
        // must not cost more than the file; once the first records show how long a record is,
        // it is grown to what the rest of the file holds at that length, so that a large mailing
        // moves its array once (two arrays are held while it moves).
        mailing.records.reserve(std::min(n, kReserveAtMost));
        const size_t recordsStart = in.position();
        std::string storage;
        for (size_t i = 0; i < n; ++i) {
            if (i == mailing.records.capacity()) {
                const size_t perRecord = std::max<size_t>((in.position() - recordsStart) / i, 1);
                const size_t expected = i + in.remaining() / perRecord;
                mailing.records.reserve(std::min(n, std::max(2 * i, expected + expected / 16)));
            }
            // The view lasts only until the next read: the text is taken before the flags.
            std::string_view text;
            if (!in.readStringView(text, storage))
                return fail(
                    formatString(LoadString(IDS_BVL_AT_RECORD).c_str(), ordinalOf(i, n).c_str()));
            CRecordItem& record = mailing.records.emplace_back(text, 0, 0);
            std::int32_t active = 0;
            std::int32_t marked = 0;
            if (!in.readInt32(active) || !in.readInt32(marked))
                return fail(
                    formatString(LoadString(IDS_BVL_AT_RECORD).c_str(), ordinalOf(i, n).c_str()));
            record.m_active = active;
            record.m_marked = marked;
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
    // The mark is a short constant, which always fits.
    static_cast<void>(ArchiveWriter(encodedMark).writeString(kOptionsMark));
    const std::string_view rest = in.peek(encodedMark.size());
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

} // namespace

BvlReadResult readBvl(std::string_view bytes) {
    ArchiveReader in(bytes);
    return readBvlFrom(in);
}

BvlReadResult readBvl(std::size_t size, ArchiveReader::Refill refill) {
    ArchiveReader in(size, std::move(refill));
    return readBvlFrom(in);
}

BvlReadResult loadBvlFile(const std::string& path) {
    QFile file(nativePath(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        BvlReadResult result;
        result.error = formatString(LoadString(IDS_FILE_CANNOT_OPEN).c_str(), path.c_str(),
                                    file.errorString().toStdString().c_str());
        return result;
    }
    // Read a window at a time, the records parsed straight into their array: the file's bytes
    // are never held whole beside the records.
    bool readFailed = false;
    BvlReadResult result = readBvl(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)),
                                   [&](char* into, std::size_t most) -> std::size_t {
                                       const qint64 got =
                                           file.read(into, static_cast<qint64>(most));
                                       if (got < 0)
                                           readFailed = true;
                                       return got > 0 ? static_cast<std::size_t>(got) : 0;
                                   });
    if (readFailed || file.error() != QFileDevice::NoError) {
        result = BvlReadResult{};
        result.error = formatString(LoadString(IDS_FILE_CANNOT_READ).c_str(), path.c_str(),
                                    file.errorString().toStdString().c_str());
    }
    return result;
}

BvlWriteResult saveBvlFile(const std::string& path, const BvlMailing& mailing) {
    return saveBvlFile(path, mailing, mailing.records);
}

BvlWriteResult saveBvlFile(const std::string& path, const BvlMailing& mailing,
                           const std::vector<CRecordItem>& records) {
    BvlWriteResult result;
    // A new file renamed over the old one, written a piece at a time: a full disk keeps the
    // mailing as it was, and the message gives the system's reason ("No space left on device").
    const Status written = replaceFileStreamed(path, [&](const ByteSink& sink) {
        return writeBvlPieces(
            mailing, records.size(),
            [&](std::size_t i) -> const CRecordItem& { return records[i]; }, sink);
    });
    if (!written) {
        result.error = written.error();
        return result;
    }
    result.ok = true;
    return result;
}

BvlWriteResult saveBvlFileInOrder(const std::string& path, const BvlMailing& mailing,
                                  const std::vector<int>& order) {
    BvlWriteResult result;
    const std::size_t count = mailing.records.size();
    std::vector<char> seen(count, 0);
    for (const int from : order) {
        if (from < 0 || static_cast<std::size_t>(from) >= count ||
            seen[static_cast<std::size_t>(from)]) {
            result.error = LoadString(IDS_BVL_ORDER_REFUSED);
            return result;
        }
        seen[static_cast<std::size_t>(from)] = 1;
    }
    if (order.size() != count) {
        result.error = LoadString(IDS_BVL_ORDER_REFUSED);
        return result;
    }
    seen = std::vector<char>();
    const Status written = replaceFileStreamed(path, [&](const ByteSink& sink) {
        return writeBvlPieces(
            mailing, count,
            [&](std::size_t i) -> const CRecordItem& {
                // The records are read out of order: ask for one a few places ahead.
                if (i + 16 < count)
                    __builtin_prefetch(&mailing.records[static_cast<std::size_t>(order[i + 16])]);
                return mailing.records[static_cast<std::size_t>(order[i])];
            },
            sink);
    });
    if (!written) {
        result.error = written.error();
        return result;
    }
    result.ok = true;
    return result;
}
