/*
 * Keeps a list of delivered records on disk during a send, so that an interrupted run can be
 * carried over into the mailing later. SendJournal::create makes the file beside the mailing;
 * JournallingSendHost passes recordDone on to the wrapped host, then has the journal append and
 * flush a line. finish removes the file. If a journal is still there, recoverInterruptedSend has
 * applySendJournal mark the matching records, and deletes the journal only once the mailing with
 * those marks has been saved.
 */
#include "core/mailing/send_journal.h"

#include "core/platform/file_replace.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/records/record_list.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Written by create and compared whole by applySendJournal, so a changed text makes journals
// already on disk unreadable.
const std::string kFirstLine = "Brevolin send journal 1";

// Reads errno, so it must run before any other call that could overwrite it.
std::string systemError() {
    return std::strerror(errno);
}

// Every byte that could break the line, and "%" itself, as "%XX".
std::string escaped(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; as unsigned they pass through unchanged, so UTF-8 text stays readable.
        const auto b = static_cast<unsigned char>(c);
        // A line feed becomes "%0A", which keeps a record of several lines on one journal line;
        // "5%" becomes "5%25".
        if (b < 0x20 || b == 0x7F || c == '%') {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reverses escaped. False for a "%" without two hex digits after it; out then holds only the part
// decoded so far.
bool unescaped(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // For "%25" this gives 2 * 16 + 5 = 37, the code of "%"; i then skips both digits.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Flushes the directory entry, so that a file's creation or removal outlasts a crash too. This is
// best effort: a failure is not reported.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The journal's bytes, when it is one the user's own sends could have left: a regular file of
// the user's that nobody else may change. A journal marks records delivered, so one planted by
// someone else would keep messages from being sent; such a file is left alone (distrust says why).
// False with distrust 0 when there is no journal (or it cannot be read).
bool readJournal(const std::string& path, std::string& bytes, UINT& distrust) {
    distrust = 0;
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from hanging on a
    // pipe that has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            distrust = IDS_FILE_IS_LINK;
        return false;
    }
    // The tests use the open descriptor, not the path, so they apply to the very file that is read
    // below.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        distrust = IDS_FILE_NOT_REGULAR;
    else if (st.st_uid != ::geteuid())
        distrust = IDS_FILE_FOREIGN;
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        distrust = IDS_FILE_OTHERS_MAY_WRITE;
    bool ok = distrust == 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Only end of file counts as success. A read error returns false with distrust still
            // 0, which the caller treats like a missing journal.
            ok = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

} // namespace

std::string sendJournalPath(const std::string& mailingPath) {
    return mailingPath + ".journal";
}

std::unique_ptr<SendJournal> SendJournal::create(const std::string& mailingPath,
                                                 std::string& error) {
    // Both access tests come before the journal is created, so a mailing whose marks could not be
    // saved is refused with nothing left on disk.
    const std::string folder = folderOf(mailingPath);
    // Saving the marks writes a new file beside the mailing and puts it in the mailing's place.
    if (::access(mailingPath.c_str(), W_OK) != 0) {
        error =
            formatString(LoadString(IDS_JOURNAL_MAILING_READ_ONLY).c_str(), systemError().c_str());
        return nullptr;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = formatString(LoadString(IDS_JOURNAL_FOLDER_READ_ONLY).c_str(), folder.c_str(),
                             systemError().c_str());
        return nullptr;
    }
    std::string path = sendJournalPath(mailingPath);
    // O_EXCL refuses an existing journal instead of overwriting it, since it may hold deliveries
    // that are not yet marked in the mailing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno == EEXIST
                    ? formatString(LoadString(IDS_JOURNAL_STILL_THERE).c_str(), path.c_str())
                    : formatString(LoadString(IDS_JOURNAL_NOT_CREATED).c_str(), path.c_str(),
                                   systemError().c_str());
        return nullptr;
    }
    // From here the journal owns the descriptor and the path; path has been moved from, so the
    // code below uses m_path.
    std::unique_ptr<SendJournal> journal(new SendJournal(std::move(path), fd));
    if (!writeAll(fd, kFirstLine + "\n") || ::fdatasync(fd) != 0) {
        // The message is built before close and unlink, which could change errno. The file is
        // removed because a leftover would make the next create fail with EEXIST.
        error = formatString(LoadString(IDS_JOURNAL_NOT_WRITTEN).c_str(), journal->m_path.c_str(),
                             systemError().c_str());
        journal->close();
        ::unlink(journal->m_path.c_str());
        return nullptr;
    }
    syncFolder(folder);
    return journal;
}

// Closes without deleting: unless finish ran, the file stays for a later recovery.
SendJournal::~SendJournal() {
    close();
}

void SendJournal::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second close harmless, as when the destructor follows finish, and lets
        // recordDelivered refuse to write from then on.
        m_fd = -1;
    }
}

bool SendJournal::recordDelivered(std::size_t index, std::string_view text) {
    if (m_fd < 0)
        return false;
    // One write per line: a kill cannot leave half of it behind; the flush makes it outlast a
    // crash of the machine too before the next record starts.
    const std::string line = std::to_string(index) + " " + escaped(text) + "\n";
    if (!writeAll(m_fd, line) || ::fdatasync(m_fd) != 0) {
        m_error = formatString(LoadString(IDS_JOURNAL_NOT_WRITTEN).c_str(), m_path.c_str(),
                               systemError().c_str());
        return false;
    }
    // Counts only lines that were written and flushed; finishIfEmpty decides by this number.
    ++m_count;
    return true;
}

void SendJournal::finish() {
    close();
    ::unlink(m_path.c_str());
    syncFolder(folderOf(m_path));
}

// A journal with counted deliveries is closed but kept for recovery; one without any is removed,
// as it would only block the next create.
void SendJournal::finishIfEmpty() {
    if (m_count == 0)
        finish();
    else
        close();
}

JournallingSendHost::JournallingSendHost(SendHost& host, SendJournal& journal,
                                         const RecordList& records,
                                         std::shared_ptr<std::atomic<int>> sending,
                                         std::shared_ptr<SendReport> report)
    : m_host(host), m_journal(journal), m_records(records), m_sending(std::move(sending)),
      m_report(std::move(report)) {}

void JournallingSendHost::recordDone(bool delivered) {
    // The wrapped host comes first, so the record is marked even if the journal then fails. After
    // one journal failure nothing more is written, but calls are still passed on.
    m_host.recordDone(delivered);
    if (!delivered || m_failed)
        return;
    // The line names the record under the send cursor, so the wrapped host must leave the cursor
    // there during recordDone.
    const int cursor = m_records.GetSendCursor();
    if (cursor < 0 || cursor >= m_records.GetCount())
        return;
    if (m_journal.recordDelivered(static_cast<std::size_t>(cursor),
                                  m_records.GetRecord(cursor).m_text))
        return;
    m_failed = true;
    // The reason is stored before the flag is cleared, so a worker that sees the flag at 0 can
    // already find it.
    if (m_report)
        m_report->stop(m_journal.error());
    if (m_sending)
        m_sending->store(0);
}

JournalRecovery applySendJournal(const std::string& mailingPath, BvlMailing& mailing) {
    JournalRecovery result;
    const std::string path = sendJournalPath(mailingPath);
    std::string bytes;
    UINT distrust = 0;
    if (!readJournal(path, bytes, distrust)) {
        if (distrust != 0)
            result.message = formatString(LoadString(IDS_JOURNAL_UNTRUSTED).c_str(), path.c_str(),
                                          LoadString(distrust).c_str());
        return result;
    }
    result.found = true;

    std::vector<CRecordItem>& records = mailing.records;
    std::string text;
    std::size_t lineStart = 0;
    bool first = true;
    bool damaged = false;
    // Lines that end in LF; a last line without one was cut off and is ignored.
    for (std::size_t lf = bytes.find('\n'); lf != std::string::npos;
         lineStart = lf + 1, lf = bytes.find('\n', lineStart)) {
        const std::string_view line(bytes.data() + lineStart, lf - lineStart);
        if (first) {
            first = false;
            if (line != kFirstLine) {
                damaged = true;
                break;
            }
            continue;
        }
        const std::size_t blank = line.find(' ');
        std::size_t index = 0;
        // At most 18 digits, so the index built below cannot overflow 64 bits.
        bool ok = blank != std::string_view::npos && blank > 0 && blank <= 18;
        for (std::size_t i = 0; ok && i < blank; ++i) {
            ok = line[i] >= '0' && line[i] <= '9';
            index = index * 10 + static_cast<std::size_t>(line[i] - '0');
        }
        // The text starts after the first blank only, so blanks within it survive: "12 a b" is
        // index 12 with the text "a b".
        if (!ok || !unescaped(line.substr(blank + 1), text)) {
            damaged = true;
            continue;
        }
        CRecordItem* record = nullptr;
        // The index is trusted only while the text there still agrees. An already marked record
        // matches as well, so applying the same journal twice does no harm.
        if (index < records.size() && records[index].m_text == text) {
            record = &records[index];
        } else {
            // The list may have been reordered or edited since. Only active, unmarked records
            // qualify, so two lines with the same text mark two different records.
            for (CRecordItem& candidate : records)
                if (candidate.m_active != 0 && candidate.m_marked == 0 &&
                    candidate.m_text == text) {
                    record = &candidate;
                    break;
                }
        }
        if (record == nullptr) {
            ++result.unmatched;
            continue;
        }
        record->m_marked = 1;
        record->m_active = 0;
        ++result.applied;
    }
    // Nothing usable was found: with found false, recoverInterruptedSend returns early and leaves
    // the file in place. An empty journal is not damaged and counts as found with 0 applied.
    if (damaged && result.applied == 0 && result.unmatched == 0) {
        result.message = formatString(LoadString(IDS_JOURNAL_UNREADABLE).c_str(), path.c_str());
        result.found = false;
        return result;
    }
    result.message = formatString(
        LoadString(result.applied == 1 ? IDS_JOURNAL_APPLIED_ONE : IDS_JOURNAL_APPLIED).c_str(),
        mailingPath.c_str(), result.applied);
    if (result.unmatched != 0)
        result.message += formatString(
            LoadString(result.unmatched == 1 ? IDS_JOURNAL_UNMATCHED_ONE : IDS_JOURNAL_UNMATCHED)
                .c_str(),
            result.unmatched);
    return result;
}

JournalRecovery recoverInterruptedSend(const std::string& mailingPath, BvlMailing& mailing,
                                       MailingLock& lock, bool save) {
    JournalRecovery result = applySendJournal(mailingPath, mailing);
    if (!result.found)
        return result;
    const std::string journal = sendJournalPath(mailingPath);
    // Without a save the marks exist only in memory, so the journal must stay on disk.
    if (!save) {
        result.message +=
            formatString(LoadString(IDS_JOURNAL_KEPT_UNTIL_SAVED).c_str(), journal.c_str());
        return result;
    }
    const BvlWriteResult written = saveBvlFile(mailingPath, mailing);
    if (!written.ok) {
        result.message += formatString(LoadString(IDS_JOURNAL_KEPT_NOT_SAVED).c_str(),
                                       written.error.c_str(), journal.c_str());
        return result;
    }
    ::unlink(journal.c_str());
    // The journal is deleted only after a successful save. If the program ends between the two,
    // the next recovery finds the same records already marked.
    syncFolder(folderOf(journal));
    result.saved = true;
    result.message +=
        formatString(LoadString(IDS_JOURNAL_SAVED_AND_REMOVED).c_str(), journal.c_str());
    // Saving put a new file in the mailing's place, so the lock is acquired again for that path.
    // If that fails, the caller gets lock released, while saved stays true.
    if (MailingLock::acquire(mailingPath, lock) != MailingLock::Result::Acquired)
        lock.release();
    return result;
}
