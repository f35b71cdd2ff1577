#pragma once
// The send journal: what makes a send crash-safe. While a send runs, every record delivered is
// written as one line to a file beside the mailing ("list.bvl" -> "list.bvl.journal") before the
// next record starts. When the run ends, the mailing is saved with its marks and the journal is
// removed. When the run is cut short (a crash, a kill, a power cut), the journal stays, and the
// next open of the mailing applies it before anything else, saves the mailing and removes it, so
// that no record recorded as delivered is sent again; at most the one message that was in flight
// may go out twice.
//
// A send:
//
//     MailingLock lock;                                   // mailing/mailing_lock.h
//     if (MailingLock::acquire(path, lock) != MailingLock::Result::Acquired) ... refuse
//     ... load the mailing; recoverInterruptedSend(path, mailing, lock) ...
//     std::string error;
//     auto journal = SendJournal::create(path, error);    // before the first message
//     if (!journal) ... refuse: error says why (an unwritable folder, say)
//     // the worker's host, so that every record it reports delivered is journalled:
//     JournallingSendHost host(windowHost, *journal, list, sending, report);
//     ... after the run: save the mailing with its marks; only when that worked:
//     journal->finish();
//
// Opening a mailing (the window's Open, brevolin-cli):
//
//     MailingLock lock;
//     if (MailingLock::acquire(path, lock) == MailingLock::Result::Busy)
//         ... another copy is sending it: leave its journal alone
//     ... load; JournalRecovery r = recoverInterruptedSend(path, mailing, lock);
//     if (!r.message.empty()) ... tell the user
//
// The file: a first line "Brevolin send journal 1", then one line per delivered record: its index
// in the record list, a blank, and its text with "%", CR, LF and the other control bytes written
// as "%XX". A last line without its LF (cut off by a crash) is ignored.
#include "core/mailing/bvl_file.h"
#include "core/mailing/mailing_lock.h"
#include "core/mailing/send_host.h"
#include "core/mailing/send_job.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class RecordList;

// "list.bvl" -> "list.bvl.journal".
std::string sendJournalPath(const std::string& mailingPath);

class SendJournal {
public:
    // Starts the journal of a send of the mailing at mailingPath. Fails, with a message for the
    // user in error, when the mailing could not be saved at the end: the mailing file or its
    // folder is not writable, or a journal is already there (recover it first).
    static std::unique_ptr<SendJournal> create(const std::string& mailingPath, std::string& error);
    ~SendJournal();
    SendJournal(const SendJournal&) = delete;
    SendJournal& operator=(const SendJournal&) = delete;

    // Appends the line of one delivered record and flushes it to the disk before it returns.
    // False when that failed: the send should stop, since its marks can no longer be kept.
    [[nodiscard]] bool recordDelivered(std::size_t index, std::string_view text);
    std::size_t recordCount() const { return m_count; }
    const std::string& path() const { return m_path; }
    const std::string& error() const { return m_error; }

    // After the mailing has been saved with the run's marks: closes and removes the journal.
    void finish();
    // For a run that delivered nothing (stopped by a template error, say): removes the journal
    // when no record is in it; one that holds records is left for the next open.
    void finishIfEmpty();

private:
    SendJournal(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    void close();

    std::string m_path;
    int m_fd = -1;
    std::size_t m_count = 0;
    std::string m_error;
};

// A send's host with the journal in it: every record the worker reports delivered is passed on
// to the host, then journalled (its index at the send cursor of records, and its text) before
// the worker goes on. When that fails, the run ends after this record: the journal's error goes
// to the report as the run's last word (SendReport::stop) and sending is cleared; later records
// are no longer journalled. Everything else is passed on unchanged. Lives on the host's thread,
// as the host does.
class JournallingSendHost final : public SendHost {
public:
    JournallingSendHost(SendHost& host, SendJournal& journal, const RecordList& records,
                        std::shared_ptr<std::atomic<int>> sending,
                        std::shared_ptr<SendReport> report);

    bool nextRecord(std::string& text) override { return m_host.nextRecord(text); }
    bool peekNextRecord(std::string& text) override { return m_host.peekNextRecord(text); }
    void resetCursor() override { m_host.resetCursor(); }
    void recordDone(bool delivered) override;
    void showStatus(const std::string& text) override { m_host.showStatus(text); }
    void templateError(bool inSubject, std::size_t position) override {
        m_host.templateError(inSubject, position);
    }

private:
    SendHost& m_host;
    SendJournal& m_journal;
    const RecordList& m_records;
    std::shared_ptr<std::atomic<int>> m_sending;
    std::shared_ptr<SendReport> m_report;
    bool m_failed = false;
};

struct JournalRecovery {
    bool found = false;        // a journal was there
    std::size_t applied = 0;   // records marked delivered and deactivated from it
    std::size_t unmatched = 0; // lines whose record the mailing no longer holds
    bool saved = false;        // the mailing was saved and the journal removed
    std::string message;       // what to tell the user; empty when there was no journal
};

// Applies the journal beside mailingPath, if there is one, to mailing's records: the record at
// the line's index when it still has the line's text, else the first active, unmarked record
// with that text, becomes marked and inactive. Pure: no file is changed. Only a journal the
// user's own send could have left is applied: a symbolic link, anything but a regular file, a
// file of another user's or one that others may change is left alone, with found false and a
// message that says so (a send refuses to start while it is there).
JournalRecovery applySendJournal(const std::string& mailingPath, BvlMailing& mailing);

// What an open does: applies the journal (applySendJournal), saves the mailing and removes the
// journal, saying so in message. lock must hold the mailing's lock; since saving replaces the
// file, it is taken again on the saved file (a lock it cannot get again is reported in message
// and leaves lock empty). With save false the journal is applied to mailing only and stays.
JournalRecovery recoverInterruptedSend(const std::string& mailingPath, BvlMailing& mailing,
                                       MailingLock& lock, bool save = true);
