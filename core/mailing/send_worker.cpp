#include "core/mailing/send_worker.h"

#include "core/mailing/record_extras.h"

#include "core/mailing/record_merge.h"
#include "core/mailing/send_check.h"
#include "core/mailing/send_exception_prompt.h"
#include "core/mailing/send_failure.h"
#include "core/mailing/send_log.h"
#include "core/mailing/send_pace.h"
#include "core/mailing/send_progress.h"
#include "core/mailing/send_status.h"
#include "core/platform/message_box.h"
#include "core/platform/profile_table.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "core/smtp/smtp_delivery.h"
#include "core/smtp/smtp_session.h"

#include <chrono>
#include <optional>
#include <set>
#include <utility>

namespace {

void sendStatus(const SendHostRef& host, const std::string& text) {
    callHost(host, [&](SendHost& h) { h.showStatus(text); });
}

// A status text that nothing waits for: queued to the host's thread, in order with every other
// call to that thread, so the texts appear as the worker made them without the worker stopping
// for each. Texts that decide nothing (the record's first text, each retry) go this way.
void postStatus(const SendHostRef& host, std::string text) {
    postToHost(host, [text = std::move(text)](SendHost& h) { h.showStatus(text); });
}

// The next active record's text into text, unless the run has been aborted; false when none is
// left (or the host is gone).
bool nextRecord(SendHost& host, const std::atomic<int>& sending, std::string& text) {
    return sending != 0 && host.nextRecord(text);
}

bool nextRecord(const SendHostRef& host, const std::atomic<int>& sending, std::string& text) {
    bool have = false;
    callHost(host, [&](SendHost& h) { have = nextRecord(h, sending, text); });
    return have;
}

void resetCursor(const SendHostRef& host) {
    callHost(host, [](SendHost& h) { h.resetCursor(); });
}

void pauseSeconds(int seconds) {
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

// A wait that Abort send ends at once: false when it did.
bool pauseUnlessAborted(std::chrono::seconds length, const std::atomic<int>& sending) {
    const auto end = std::chrono::steady_clock::now() + length;
    while (sending != 0) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
    }
    return false;
}

// How long one record may wait in all for a server's limit (SmtpResult::tooMany) before its
// refusals count as failed attempts: providers count logins and messages by the minute or the
// hour, and a run should not stand still for longer without the user hearing of it.
constexpr std::chrono::minutes kLimitWaitPerRecord{10};

void setEnd(const SendJob& job, SendReport::End end) {
    if (job.report)
        job.report->end = end;
}

// How a run ended, as the log's last line says it.
const char* endName(SendReport::End end) {
    switch (end) {
    case SendReport::End::TemplateError:
        return "template-error";
    case SendReport::End::NoMutex:
        return "no-mutex";
    case SendReport::End::StoppedAfterFailure:
        return "stopped";
    case SendReport::End::Aborted:
        return "aborted";
    case SendReport::End::Finished:
    case SendReport::End::Running:
        break;
    }
    return "finished";
}

// The send log of one run; a line that cannot be written is told to whoever shows the report.
class RunLog {
public:
    explicit RunLog(const SendJob& job)
        : m_log(job.logPath), m_status(job.statusPath), m_report(job.report.get()) {}

    void started(const SendJob& job) {
        m_log.runStarted(job.mailingName, job.activeRecords, job.smtp.mail.server);
        check();
    }
    void attempt(const std::string& to, int attempt, int attempts, const SmtpResult& result) {
        m_log.attemptEnded(to, attempt, attempts, result.ok(), result.reply,
                           result.ok() ? std::string() : result.reason);
        m_status.recordResult(to, result);
        check();
    }
    void mergeErrorsAgain(const std::string& to, int count, const std::string& first) {
        m_log.mergeErrorsAgain(to, count, first);
        check();
    }
    void ended(int sent, int failed, SendReport::End end) {
        m_log.runEnded(sent, failed, endName(end));
        check();
    }

private:
    // The first of the two files that fails is told; the run goes on without either.
    void check() {
        if (!m_report || m_report->logFailed)
            return;
        if (m_log.failed())
            m_report->logWarning = sendLogWarning(m_log.path(), m_log.reason());
        else if (m_status.failed())
            m_report->logWarning = sendStatusWarning(m_status.path());
        else
            return;
        m_report->logFailed = true;
    }

    SendLog m_log;
    SendStatusFile m_status;
    SendReport* m_report;
};

// Merge errors of one run: the first of each kind (its message and detail, wherever in the
// template it stands) is shown in its box; the ones met again are counted per record, for one
// status text and one log line each, so a crafted template cannot bury the window in boxes.
class MergeErrorFilter {
public:
    explicit MergeErrorFilter(SendReport* report) : m_report(report) {}

    void met(const TemplateError& error) {
        if (m_quiet) {
            ++m_quietErrors;
            return;
        }
        if (m_shown.insert({error.messageId, error.detail}).second) {
            SendWaitScope waiting(m_report);
            showTemplateErrorBox(error);
            return;
        }
        if (m_again++ == 0)
            m_firstAgain = error.text;
    }
    // After a record's merge: the errors met again in it, then none.
    int takeAgain(std::string& first) {
        first = std::move(m_firstAgain);
        m_firstAgain.clear();
        return std::exchange(m_again, 0);
    }

    // A record merged ahead of its turn: its errors are only counted while quiet, so that none is
    // shown before the record before it is done. The count since the last setQuiet(true).
    void setQuiet(bool quiet) {
        m_quiet = quiet;
        if (quiet)
            m_quietErrors = 0;
    }
    int quietErrors() const { return m_quietErrors; }

private:
    SendReport* m_report;
    bool m_quiet = false;
    int m_quietErrors = 0;
    std::set<std::pair<UINT, std::string>> m_shown;
    int m_again = 0;
    std::string m_firstAgain;
};

} // namespace

std::string FormatProgress(int sent, int failed, int retry) {
    std::string text = formatString(LoadString(IDS_SEND_COUNTERS).c_str(), sent, failed);
    if (retry != 0) {
        UINT retryText = IDS_RETRY_TH;
        if (retry == 1)
            retryText = IDS_RETRY_ST;
        else if (retry == 2)
            retryText = IDS_RETRY_ND;
        else if (retry == 3)
            retryText = IDS_RETRY_RD;
        text += formatString(LoadString(retryText).c_str(), retry);
    }
    return text;
}

int GetCharsPerLine() {
    const int chars = GetProfileInt(profile::CharsPerLine);
    keepProfileInt(profile::CharsPerLine, chars);
    return chars;
}

bool WaitForMailMutex(MutexLock& lock) {
    const int timeout = GetProfileInt(profile::MailMutexTimeout);
    keepProfileInt(profile::MailMutexTimeout, timeout);
    auto mutex = NamedMutex::create(kMailMutexName);
    return mutex &&
           mutex->wait(timeout < 0 ? 0 : timeout, lock) == NamedMutex::WaitResult::Acquired;
}

unsigned SendThreadProc(SendJob* rawJob) {
    std::unique_ptr<SendJob> job(rawJob);
    std::atomic<int>& sending = *job->sending;
    std::string finalText = LoadString(IDS_MESSAGE_SENT);
    if (job->report)
        job->report->total = job->activeRecords;
    RunLog log(*job);
    log.started(*job);

    RecordMerger merger({job->subject, job->body, job->emailField, job->separator, job->fieldList,
                         job->charsPerLine, job->fileFolder, job->messageOptions.formatted});
    // A merge error's box holds the run like any other box of it; each kind gets one box.
    MergeErrorFilter mergeErrors(job->report.get());
    merger.setErrorSink([&mergeErrors](const TemplateError& error) { mergeErrors.met(error); });
    if (merger.applies()) {
        const TemplateFault fault = merger.Validate();
        if (fault.failed) {
            callHost(job->host,
                     [&](SendHost& h) { h.templateError(fault.inSubject, fault.position); });
            log.ended(0, 0, SendReport::End::TemplateError);
            setEnd(*job, SendReport::End::TemplateError);
            sending = 0;
            return 0;
        }
    }

    MutexLock mailMutex;
    if (!WaitForMailMutex(mailMutex)) {
        log.ended(0, 0, SendReport::End::NoMutex);
        showBox(LoadString(IDS_SEND_NO_MUTEX));
        setEnd(*job, SendReport::End::NoMutex);
        sending = 0;
        return 0;
    }

    // One connection and login carry up to "Messages per connection" messages, record after
    // record; a record in hand whose attempt ended the connection is tried again on a new one.
    std::unique_ptr<SmtpDelivery> smtp;
    DeliverFunction deliver = job->deliver;
    // The message of the record after the one being sent, when it was merged ahead: its envelope
    // may go with the end of the current message's data (SmtpDelivery::deliver).
    const OutgoingMessage* following = nullptr;
    if (!deliver) {
        smtp = std::make_unique<SmtpDelivery>(job->smtp, job->messagesPerConnection);
        deliver = [&smtp, &following](const std::string& to, const std::string& subject,
                                      const std::string& body, const MessageExtras& extras) {
            return smtp->deliver(to, subject, body, extras, following);
        };
    }
    // The files attached to every message are read once, before the first message: one that
    // cannot be read would fail every record the same way.
    RecordExtras extras(job->messageOptions, job->fileFolder, job->fieldList, job->separator);
    if (const Status loaded = extras.loadCommonAttachments(); !loaded) {
        log.ended(0, 0, SendReport::End::StoppedAfterFailure);
        {
            SendWaitScope waiting(job->report.get());
            showBox(loaded.error());
        }
        setEnd(*job, SendReport::End::StoppedAfterFailure);
        sending = 0;
        return 0;
    }
    const int retryCount = job->retryCount < 0 ? 0 : job->retryCount;
    int sent = 0;
    int failed = 0;
    SendReport::End end = SendReport::End::Finished;
    SendPace pace(job->messagesPerMinute);
    if (job->report) {
        job->report->paceSpacingMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(pace.spacing()).count());
        job->report->walkStarted = reportTime(std::chrono::steady_clock::now());
    }

    // The next record is merged while the current one is on its way only where nothing holds the
    // records apart: no pace limit, more than one message a connection, a host that tells the
    // next record.
    const bool mayLookAhead = smtp && job->lookAhead && job->messagesPerConnection > 1 &&
                              pace.spacing() == std::chrono::steady_clock::duration::zero();
    // A record merged ahead: its text as the host gave it, and its message.
    struct Ahead {
        std::string recordText;
        OutgoingMessage message;
    };
    std::optional<Ahead> ahead;
    const auto lookAhead = [&]() -> std::optional<Ahead> {
        std::string text;
        bool have = false;
        callHost(job->host, [&](SendHost& h) { have = sending != 0 && h.peekNextRecord(text); });
        if (!have || (job->skipInvalidRecipients && addressProblem(merger.rawRecipient(text))))
            return std::nullopt;
        // A record whose merge meets an error is merged again in its turn, where its errors are
        // shown as ever.
        mergeErrors.setQuiet(true);
        MergedMessage merged = merger.Merge(text);
        mergeErrors.setQuiet(false);
        if (mergeErrors.quietErrors() != 0)
            return std::nullopt;
        Result<MessageExtras> built = extras.build(merged, text);
        if (!built)
            return std::nullopt;
        return Ahead{std::move(text),
                     {std::move(merged.recipient), std::move(merged.subject),
                      std::move(merged.body), std::move(*built)}};
    };

    // A record costs the worker one wait for the host's thread: its last status text, its state
    // and the step to the next record travel as one call, handled there in that order, as
    // separate calls would be.
    std::string recordText;
    bool haveRecord = nextRecord(job->host, sending, recordText);
    const bool noActiveRecord = !haveRecord && sending != 0;
    int skipped = 0;
    bool answeredNo = false;
    // Why the last record that failed did: the text the end of the run gives.
    std::string lastWhy;
    // Set when a failure that every further record would meet ended the run.
    bool stoppedForAll = false;
    while (haveRecord) {
        if (job->skipInvalidRecipients && addressProblem(merger.rawRecipient(recordText))) {
            ++skipped;
            if (job->report)
                job->report->skipped = skipped;
            haveRecord = nextRecord(job->host, sending, recordText);
            continue;
        }
        // The record merged ahead is this one when the host gave the same text.
        std::optional<Ahead> merged = std::move(ahead);
        ahead.reset();
        if (merged && merged->recordText != recordText)
            merged.reset();
        MergedMessage message;
        if (merged) {
            message.recipient = std::move(merged->message.recipients);
            message.subject = std::move(merged->message.subject);
            message.body = std::move(merged->message.body);
        } else {
            message = merger.Merge(recordText);
        }
        const std::string& address = message.recipient;
        if (std::string first; const int again = mergeErrors.takeAgain(first)) {
            if (job->report) {
                if (job->report->mergeErrorsAgain == 0)
                    job->report->firstMergeErrorAgain = first;
                job->report->mergeErrorsAgain += again;
            }
            postStatus(job->host, formatString(LoadString(IDS_MERGE_ERRORS_AGAIN_FOR).c_str(),
                                               address.c_str(), again, first.c_str()));
            log.mergeErrorsAgain(address, again, first);
        }

        // The pace limit may hold the record before its first attempt; an abort meanwhile ends
        // the run with the record untouched, as it ends it between records.
        if (retryCount > 0 && !pace.waitForTurn(&sending))
            break;

        int retry = 0;
        // What the message options add; a record whose own attachment cannot be read fails at
        // once with the reason, before anything is sent for it.
        Result<MessageExtras> recordExtras =
            merged ? Result<MessageExtras>(std::move(merged->message.extras))
                   : extras.build(message, recordText);
        following = nullptr;
        if (mayLookAhead && recordExtras) {
            ahead = lookAhead();
            if (ahead)
                following = &ahead->message;
        }
        // Why the latest attempt failed; empty before the first failure.
        std::string why;
        // "Sending to " and the address, then the counters and the retry index as they stand,
        // and once an attempt has failed, why.
        const auto progressText = [&] {
            std::string text =
                job->dryRunTarget.empty()
                    ? formatString(LoadString(IDS_SENDING_TO).c_str(), address.c_str(),
                                   FormatProgress(sent, failed, retry).c_str())
                    : formatString(LoadString(IDS_DRY_RUN_PROGRESS).c_str(), address.c_str(), sent);
            if (!why.empty())
                text += formatString(LoadString(IDS_SENDING_WHY).c_str(), why.c_str());
            return text;
        };
        postStatus(job->host, progressText());
        FailureScope scope = FailureScope::Attempt;
        bool delivered = false;
        if (!recordExtras) {
            SmtpResult refused =
                SmtpResult::failure(SmtpPhase::Envelope, 0, {}, recordExtras.error());
            refused.recipientDependent = true;
            log.attempt(address, 1, retryCount, refused);
            why = recordExtras.error();
            scope = FailureScope::Record;
        }
        // A refusal for the server's own limit (too many connections, logins, messages) says
        // nothing about the record: after the pause it is tried again on a new connection, and
        // the attempt does not count, up to kLimitWaitPerRecord in all.
        std::chrono::seconds limitWaited{0};
        bool abortedInLimitWait = false;
        while (recordExtras && retry < retryCount) {
            if (retry > 0 || limitWaited.count() > 0)
                pace.waitForTurn();
            const SmtpResult result =
                deliver(address, message.subject, message.body, *recordExtras);
            log.attempt(address, retry + 1, retryCount, result);
            if (result) {
                delivered = true;
                why.clear();
                break;
            }
            why = smtpFailureWhy(result);
            if (result.tooMany && limitWaited < kLimitWaitPerRecord) {
                const std::chrono::seconds wait{job->sleepTime > 0 ? job->sleepTime : 1};
                limitWaited += wait;
                postStatus(job->host, formatString(LoadString(IDS_SERVER_LIMIT_WAIT).c_str(),
                                                   result.reply.c_str(), address.c_str(),
                                                   static_cast<int>(wait.count())));
                if (!pauseUnlessAborted(wait, sending)) {
                    abortedInLimitWait = true;
                    break;
                }
                postStatus(job->host, progressText());
                continue;
            }
            scope = failureScopeOf(result);
            // No further attempt can succeed: a refusal for good of this message or recipient,
            // or a failure that ends the run at once (repeated bad logins lock accounts).
            if (scope == FailureScope::Record || scope == FailureScope::RunNow)
                break;
            pauseSeconds(job->sleepTime);
            ++retry;
            postStatus(job->host, progressText());
        }

        // Abort send during a wait for the server's limit leaves the record as it was, as an
        // abort during the pace limit's wait does.
        if (abortedInLimitWait)
            break;
        // The report follows the counters at once, so a run stopped after a failure counts it.
        const auto publishCounts = [&] {
            if (job->report) {
                job->report->sent = sent;
                job->report->failed = failed;
                countedAt(*job->report, std::chrono::steady_clock::now());
            }
        };
        if (delivered) {
            ++sent;
            publishCounts();
            const std::string text = progressText();
            haveRecord = false;
            callHost(job->host, [&](SendHost& h) {
                h.showStatus(text);
                h.recordDone(true);
                haveRecord = nextRecord(h, sending, recordText);
            });
            continue;
        }

        // The record failed. It stays active and unmarked, so that the next Send tries it again.
        // The next record is merged again in its turn, after the question: the files it inserts
        // are read then, as they would be without the merge ahead.
        ahead.reset();
        following = nullptr;
        ++failed;
        publishCounts();
        sendStatus(job->host, progressText());
        lastWhy = why;
        if (scope == FailureScope::Run || scope == FailureScope::RunNow) {
            // Every further record would fail the same way: the run ends here, and this record
            // and the rest stay as they are.
            stoppedForAll = true;
            end = SendReport::End::StoppedAfterFailure;
            resetCursor(job->host);
            break;
        }
        int answer = IDOK;
        {
            SendWaitScope waiting(job->report.get());
            answer = askSendException(address, why);
        }
        ApplyToolTipSetting();
        if (answer != IDOK) {
            answeredNo = true;
            end = SendReport::End::StoppedAfterFailure;
            resetCursor(job->host);
            break;
        }
        haveRecord = nextRecord(job->host, sending, recordText);
    }

    // The connection ends before the run's last boxes wait for the user.
    if (smtp)
        smtp->finish();
    resetCursor(job->host);
    // A retry count of 0 allows no attempt, so no failure says why the records failed.
    if (lastWhy.empty() && failed > 0 && retryCount == 0)
        lastWhy = LoadString(IDS_NO_ATTEMPT_ALLOWED);
    finalText = endOfRunText({noActiveRecord, sent, failed, skipped, answeredNo, stoppedForAll,
                              lastWhy, job->dryRunTarget});
    if (job->report)
        job->report->nothingToSend = noActiveRecord;
    // A host that stopped the run (its journal could not be written) has not aborted it: the run
    // failed, and its reason is the last word.
    const std::string stopReason = job->report ? job->report->stopReason() : std::string();
    const bool aborted = sending == 0 && stopReason.empty();
    if (aborted)
        end = SendReport::End::Aborted;
    if (!stopReason.empty()) {
        end = SendReport::End::StoppedAfterFailure;
        finalText = formatString(LoadString(IDS_SEND_STOPPED).c_str(), stopReason.c_str());
    }
    // The log is complete before any box waits for the user.
    log.ended(sent, failed, end);
    if (aborted) {
        SendWaitScope waiting(job->report.get());
        showBox(LoadString(IDS_SEND_ABORTED));
    }
    sending = 0;
    mailMutex.release();
    setEnd(*job, end);
    job.reset();
    showBox(finalText);
    return 0;
}

std::string endOfRunText(const RunOutcome& outcome) {
    if (outcome.noActiveRecord)
        return LoadString(IDS_NO_ACTIVE_RECORD);
    // The texts end the reason with their own full stop.
    RunOutcome run = outcome;
    while (!run.why.empty() && run.why.back() == '.')
        run.why.pop_back();
    const auto stillActive = [&] {
        return formatString(
            LoadString(run.failed == 1 ? IDS_ONE_RECORD_TO_RETRY : IDS_RECORDS_TO_RETRY).c_str(),
            run.failed);
    };
    std::string text;
    if (run.stoppedForAll) {
        // Neither this record nor those after it were dealt with.
        text = run.sent == 0 ? formatString(LoadString(IDS_NOTHING_SENT).c_str(), run.why.c_str())
                             : formatString(LoadString(IDS_STOPPED_AFTER_SENT).c_str(), run.sent,
                                            run.why.c_str());
        text += "\n" + LoadString(IDS_REST_STILL_ACTIVE);
    } else if (run.sent == 0 && run.failed > 0) {
        text = formatString(LoadString(IDS_NOTHING_SENT).c_str(), run.why.c_str());
        text += "\n" + stillActive();
    } else if (run.failed > 0) {
        text = LoadString(run.answeredNo ? IDS_SEND_ERROR : IDS_SENT_NOT_TO_ALL);
        text += "\n" + stillActive();
    } else if (!run.dryRunTarget.empty()) {
        text = formatString(LoadString(IDS_DRY_RUN_WRITTEN).c_str(), run.sent,
                            run.dryRunTarget.c_str());
    } else if (run.skipped > 0) {
        text = LoadString(IDS_SENT_NOT_TO_ALL);
    } else {
        text = LoadString(IDS_MESSAGE_SENT);
    }
    if (run.skipped > 0)
        text += "\n" + formatString(LoadString(IDS_RECORDS_SKIPPED).c_str(), run.skipped);
    return text;
}

std::thread startSendWorker(std::unique_ptr<SendJob> job, SendCompletion done) {
    if (!job->report)
        job->report = std::make_shared<SendReport>();
    std::shared_ptr<const SendReport> report = job->report;
    return std::thread([raw = job.release(), report = std::move(report), done = std::move(done)] {
        SendThreadProc(raw);
        if (done)
            done(*report);
    });
}
