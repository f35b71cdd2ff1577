#pragma once
// The parameter block of one send run. The Send command (or a console host) fills it and hands it
// to the worker, which owns it from then on and deletes it on every path by which it ends.
#include "core/mailing/message_options.h"
#include "core/mailing/send_host.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/smtp_client.h"
#include "core/smtp/smtp_result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// How a run ended, for callers that want to know more than the final box says.
struct SendReport {
    enum class End { Running, TemplateError, NoMutex, Finished, StoppedAfterFailure, Aborted };
    std::atomic<End> end{End::Running};
    std::atomic<int> sent{0};
    std::atomic<int> failed{0};
    // Records left out for want of a valid address (SendJob::skipInvalidRecipients).
    std::atomic<int> skipped{0};
    // For the progress (mailing/send_progress.h): the active records counted when the run
    // started; on the steady clock, in nanoseconds, when the worker began to walk the records (0
    // before, so a run still waiting for the mail mutex shows no progress) and when it last
    // counted a record; the spacing of the pace limit in milliseconds (0: none).
    std::atomic<int> total{0};
    std::atomic<std::int64_t> walkStarted{0};
    std::atomic<std::int64_t> lastCounted{0};
    std::atomic<int> paceSpacingMs{0};
    // While the worker waits for the user (a question or a box of the run): on the steady clock,
    // when the wait began (0: no wait). The time spent in such waits so far, and how much of it
    // came before the last record was counted, so that the time left leaves the waits out.
    std::atomic<std::int64_t> waitingSince{0};
    std::atomic<std::int64_t> waitedNs{0};
    std::atomic<std::int64_t> waitedAtCount{0};
    // Set when the run found no active record to send.
    std::atomic<bool> nothingToSend{false};
    // Set once the send log or the send status could not be written (the run goes on without
    // it); logWarning, what
    // to tell the user, is written once before logFailed is set and never again.
    std::atomic<bool> logFailed{false};
    std::string logWarning;
    // Merge errors met again after their box was shown once in this run: how many, and the text
    // of the first of them (written once before the count leaves 0).
    std::atomic<int> mergeErrorsAgain{0};
    std::string firstMergeErrorAgain;

    // For the host of the records (the mailing window, the console): stops the run after the
    // record it is on, for a reason of the host's own (the journal cannot be written). The run
    // then ends as stopped after a failure, with the reason as its last message, not as an abort
    // by the user. The first reason given stays.
    void stop(std::string reason) {
        std::lock_guard guard(m_stopLock);
        if (m_stopReason.empty())
            m_stopReason = std::move(reason);
    }
    std::string stopReason() const {
        std::lock_guard guard(m_stopLock);
        return m_stopReason;
    }

private:
    mutable std::mutex m_stopLock;
    std::string m_stopReason;
};

// Delivers one message: recipients (the To text, "," separated), subject, body, and what the
// mailing's message options add to it (empty for a plain mailing); what came of it.
using DeliverFunction =
    std::function<SmtpResult(const std::string& recipients, const std::string& subject,
                             const std::string& body, const MessageExtras& extras)>;

struct SendJob {
    // The mailing: its records, its status text, its template errors (mailing/send_host.h).
    SendHostRef host;
    // The mail settings and the password as they were when the run started; a change in Send
    // Options during the run does not reach it.
    SmtpSettings smtp;
    int retryCount = 3;
    int sleepTime = 10; // seconds after each failed attempt
    int charsPerLine = 60;
    std::string body;
    std::string subject;
    std::string emailField;
    std::string separator;
    // The data field names in order, copied when the job is built so that editing the names
    // during a run cannot reach the worker.
    std::vector<std::string> fieldList;
    // The folder relative file inserts and attachments are read from (MergeSettings::fileFolder).
    std::string fileFolder;
    // What every message carries beyond subject and text: a formatted body, attachments, Cc,
    // Bcc, Reply-To (mailing/message_options.h). None used: plain messages, as always.
    MessageOptions messageOptions;
    // The mailing's sending flag: 1 while the run may go on. Abort send clears it; the worker
    // clears it on every exit. Shared so that the mailing and the worker may end in any order.
    std::shared_ptr<std::atomic<int>> sending;
    // Optional: filled in as the run goes.
    std::shared_ptr<SendReport> report;
    // How a message is delivered; empty means deliverMessage with smtp.
    DeliverFunction deliver;
    // "Messages per minute": deliveries are spaced to it; 0 sets no limit.
    int messagesPerMinute = 0;
    // "Messages per connection": how many messages one connection and login carry (SmtpDelivery,
    // smtp/smtp_delivery.h); 1 or less gives each its own. Not used with deliver.
    int messagesPerConnection = 100;
    // The host tells the next record (SendHost::peekNextRecord): with no pace limit and more than
    // one message a connection, the worker merges the next record while the current one is on
    // its way, and its envelope may travel with the current message's end of data
    // (SmtpDelivery::deliver). Each record's verdict is still known, journalled and shown before
    // anything of the next record's text is sent or said. Not used with deliver.
    bool lookAhead = false;
    // The send log's file (sendLogPath already applied); empty writes no log.
    std::string logPath;
    // The result per recipient beside the mailing (sendStatusPath, mailing/send_status.h); empty
    // for a mailing without a file, or a dry run.
    std::string statusPath;
    // For the log's first line: the mailing file (or the window's title for a mailing that has
    // none yet) and the active records counted when the run started.
    std::string mailingName;
    int activeRecords = 0;
    // Leave out, as they are, the records whose recipients are no valid address (addressProblem,
    // mailing/send_check.h): the user was told of them before the run and chose to send to the
    // others.
    bool skipInvalidRecipients = false;
    // For a dry run, where deliver writes the messages (a folder or a file): the progress and
    // the last box say what was written there, never that anything was sent.
    std::string dryRunTarget;
};
