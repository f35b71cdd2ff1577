#include "cli/check_command.h"
#include "cli/cli_commands.h"
#include "cli/console_host.h"
#include "cli/console_progress.h"
#include "cli/dry_run.h"
#include "cli/mailing_setup.h"
#include "cli/smtp_login.h"
#include "core/mailing/send_exception_prompt.h"
#include "core/mailing/send_log.h"
#include "core/mailing/send_progress.h"
#include "core/mailing/send_run.h"
#include "core/mailing/send_status.h"
#include "core/mailing/send_worker.h"
#include "core/mailing/test_send.h"
#include "core/platform/config_trust.h"
#include "core/platform/cross_thread.h"
#include "core/platform/message_box.h"
#include "core/platform/profile_table.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"
#include "core/smtp/mail_address.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/smtp_session.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// Ctrl-C, SIGTERM and SIGHUP clear the sending flag, as Abort send does: the run ends after the
// current record and the marks are written back.
std::atomic<int>* g_sendingFlag = nullptr;

extern "C" void onInterrupt(int) {
    if (g_sendingFlag)
        g_sendingFlag->store(0);
}

struct InterruptGuard {
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

    explicit InterruptGuard(std::atomic<int>* flag) {
        g_sendingFlag = flag;
        struct sigaction sa = {};
        sa.sa_handler = onInterrupt;
        sigemptyset(&sa.sa_mask);
        for (int i = 0; i < 3; ++i)
            sigaction(kSignals[i], &sa, &m_previous[i]);
    }
    ~InterruptGuard() {
        for (int i = 0; i < 3; ++i)
            sigaction(kSignals[i], &m_previous[i], nullptr);
        g_sendingFlag = nullptr;
    }
    struct sigaction m_previous[3] = {};
};

// The send log of this run: --log FILE (a relative name from the current folder, as a command
// line names files; empty: none), else for a real send the one the settings name.
std::optional<std::string> logPathOverride(const CliOptions& options) {
    if (options.logFile)
        return options.logFile->empty() ? std::string()
                                        : QFileInfo(QString::fromStdString(*options.logFile))
                                              .absoluteFilePath()
                                              .toStdString();
    if (options.dryRunDir || options.dryRunMbox)
        return std::string(); // a dry run changes nothing, the log included
    return std::nullopt;
}

int runSend(const CliOptions& options, std::FILE* out, ConsoleProgress& progress);

// send --test: one merged message to one address, outside any run; the mailing is only read.
int runTestSend(const CliOptions& options, std::FILE* out) {
    const std::string& path = options.mailing;
    std::optional<BvlMailing> mailing = loadMailingOrReport(path, out);
    if (!mailing)
        return kExitBadMailing;
    // Records that an interrupted send delivered stay as they are in the file: the test message
    // changes nothing, so the journal is left for the next real open.
    if (const JournalRecovery r = applySendJournal(path, *mailing); !r.message.empty())
        std::fprintf(out, "brevolin-cli: %s\n", r.message.c_str());
    installConsoleMessageBoxes(out);
    const auto& records = mailing->records;
    size_t index = 0;
    if (options.record) {
        if (*options.record >= static_cast<long long>(records.size())) {
            std::fprintf(out, "brevolin-cli: %s\n",
                         formatString(LoadString(IDS_CLI_RECORDS_RANGE).c_str(), records.size(),
                                      records.empty() ? std::size_t{0} : records.size() - 1)
                             .c_str());
            return kExitUsage;
        }
        index = static_cast<size_t>(*options.record);
    } else {
        while (index < records.size() &&
               (!records[index].m_active || records[index].m_text.empty()))
            ++index;
        if (index == records.size())
            index = 0;
    }
    if (records.empty()) {
        std::fprintf(out, "brevolin-cli: %s\n", LoadString(IDS_TEST_NO_RECORD).c_str());
        return kExitBadMailing;
    }

    SmtpSettings smtp{currentMailSettings(), {}};
    if (options.server)
        smtp.mail.server = *options.server;
    if (options.sender)
        smtp.mail.sender = *options.sender;
    if (!applyLoginOptions(options, smtp, out))
        return kExitSettings;
    if (smtp.mail.server.empty() || smtp.mail.sender.empty()) {
        std::fprintf(
            out, "brevolin-cli: %s\n",
            LoadString(smtp.mail.server.empty() ? IDS_CLI_NO_SERVER : IDS_CLI_NO_SENDER).c_str());
        return kExitSettings;
    }
    TestSendRequest request;
    request.merge = mergeSettingsOf(*mailing, path);
    request.options = mailing->options;
    request.recordText = records[index].m_text;
    request.recordIndex = static_cast<long long>(index);
    request.address = *options.testAddress;
    request.smtp = smtp;
    const std::optional<std::string> logPath = logPathOverride(options);
    request.logPath = logPath ? *logPath : sendLogPath(GetProfileString(profile::LogFileName));
    request.mailingName = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();

    TemplateFault fault;
    Result<TestMessage> message = makeTestMessage(request, &fault);
    if (!message) {
        if (fault.failed) {
            std::fprintf(out, "%s\n", templateErrorText(fault.inSubject, fault.position).c_str());
            return kExitBadMailing;
        }
        std::fprintf(out, "brevolin-cli: %s\n", message.error().c_str());
        return kExitSettings;
    }
    std::fprintf(out, "%s\n",
                 formatString(LoadString(IDS_TEST_SENDING).c_str(), message->to.c_str()).c_str());
    bool logFailed = false;
    const SmtpResult result = deliverTestMessage(request, *message, &logFailed);
    if (logFailed)
        std::fprintf(out, "brevolin-cli: %s\n", sendLogWarning(request.logPath).c_str());
    std::fprintf(out, "%s\n", testSendSummary(*message, result).c_str());
    return result ? kExitOk : kExitNotAllSent;
}

} // namespace

int runSendCommand(const CliOptions& options, std::FILE* console) {
    if (options.testAddress)
        return runTestSend(options, console);
    ConsoleProgress progress(console, ::isatty(::fileno(console)) == 1);
    const int status = runSend(options, progress.stream(), progress);
    // Every line of the run is out before anything is printed to the console itself.
    progress.flush();
    // Boxes shown from now on go to the console itself, not through the progress line.
    installConsoleMessageBoxes(console);
    return status;
}

namespace {

int runSend(const CliOptions& options, std::FILE* out, ConsoleProgress& progress) {
    const bool dryRun = options.dryRunDir.has_value() || options.dryRunMbox.has_value();
    const bool keepMarks = !dryRun && !options.noSave;
    const std::string& path = options.mailing;
    const char* name = path.c_str();

    // The lock, the mailing read under it with an interrupted send's marks, and the journal.
    SendRun run(path, keepMarks);
    BvlMailing mailing;
    const SendRun::Start start = run.begin(mailing, [&](BvlMailing& m) {
        std::optional<BvlMailing> loaded = loadMailingOrReport(path, out);
        if (loaded)
            m = std::move(*loaded);
        return loaded.has_value();
    });
    if (!start.notice.empty()) {
        std::fprintf(out, "brevolin-cli: %s\n", start.notice.c_str());
        std::fflush(out);
    }
    switch (start.step) {
    case SendRun::Step::Ready:
        break;
    case SendRun::Step::Busy:
        std::fprintf(out, "brevolin-cli: %s\n",
                     formatString(LoadString(IDS_CLI_BUSY_ELSEWHERE).c_str(), name).c_str());
        return kExitBadMailing;
    case SendRun::Step::LockLost:
        std::fprintf(out, "brevolin-cli: %s\n",
                     formatString(LoadString(IDS_CLI_LOCK_LOST).c_str(), name).c_str());
        return kExitBadMailing;
    case SendRun::Step::NoJournal:
        std::fprintf(out, "brevolin-cli: %s\n",
                     formatString(LoadString(IDS_CLI_NO_JOURNAL).c_str(), name, start.error.c_str())
                         .c_str());
        return kExitBadMailing;
    case SendRun::Step::LoadFailed:       // said why
    case SendRun::Step::RecoveryNotSaved: // the notice said why
        return kExitBadMailing;
    }

    // Where the mail goes and where the log is written come from the configuration folder: one
    // that others can change is not read for a send.
    if (const Status trusted = checkConfigTrust(); !trusted) {
        std::fprintf(out, "brevolin-cli: %s\n", trusted.error().c_str());
        return kExitSettings;
    }
    // The settings of this run: the stored ones with the command line's given over them.
    SmtpSettings smtp{currentMailSettings(), {}};
    MailSettings& settings = smtp.mail;
    if (options.server)
        settings.server = *options.server;
    if (options.sender)
        settings.sender = *options.sender;
    if (!settings.sender.empty() && !options.sender) {
        if (const Status sender = checkSenderSetting(settings.sender); !sender) {
            std::fprintf(out, "brevolin-cli: %s\n",
                         formatString(LoadString(IDS_SENDER_SETTING_REFUSED).c_str(),
                                      visibleText(settings.sender).c_str(), sender.error().c_str())
                             .c_str());
            return kExitSettings;
        }
    }
    if (!dryRun && !applyLoginOptions(options, smtp, out))
        return kExitSettings;
    // A dry run writes the messages a send would deliver: From and Sender need the sender too.
    const bool noServer = !dryRun && settings.server.empty();
    if (noServer || settings.sender.empty()) {
        std::fprintf(out, "brevolin-cli: %s\n",
                     LoadString(noServer ? IDS_CLI_NO_SERVER : IDS_CLI_NO_SENDER).c_str());
        return kExitSettings;
    }
    // Before anything is sent: what can be found out without a server (a refusal leaves the
    // file as it was).
    const SendCheck check = checkMailingFile(mailing, path);
    if (const int refused = refuseUncheckedSend(check, options.skipInvalid, out);
        refused != kExitOk)
        return refused;

    std::unique_ptr<DryRunOutput> dryRunOutput;
    if (dryRun) {
        DryRunOutput::OpenError error;
        dryRunOutput = options.dryRunDir
                           ? DryRunOutput::openFolder(*options.dryRunDir, settings.sender, error)
                           : DryRunOutput::openMbox(*options.dryRunMbox, settings.sender, error);
        if (!dryRunOutput) {
            std::fprintf(out, "brevolin-cli: %s\n", error.text.c_str());
            return error.notEmpty ? kExitUsage : kExitBadMailing;
        }
    }

    // The list holds the only copy of the records while the run goes; they come back for the save.
    ConsoleHost host(std::move(mailing.records), out);
    installConsoleMessageBoxes(out);
    const int defaultAnswer = GetProfileInt(profile::ExceptionDialogDefault) == 0 ? IDOK : IDCANCEL;
    const int failureAnswer =
        options.continueOnFailure ? (*options.continueOnFailure ? IDOK : IDCANCEL) : defaultAnswer;
    setSendExceptionPrompt([out, failureAnswer](const std::string& address, const std::string&) {
        std::fprintf(
            out, "%s\n",
            formatString(LoadString(IDS_CLI_SEND_EXCEPTION).c_str(), visibleText(address).c_str(),
                         LoadString(failureAnswer == IDOK ? IDS_CLI_YES : IDS_CLI_NO).c_str())
                .c_str());
        std::fflush(out);
        return failureAnswer;
    });

    SendOverrides overrides{options.retries, options.pause, options.rate, logPathOverride(options),
                            options.perConnection};
    std::unique_ptr<SendJob> job = run.buildJob(
        host, host.records(), mergeSettingsOf(mailing, path), smtp, nullptr, overrides);
    job->messageOptions = mailing.options;
    job->lookAhead = true;
    job->mailingName = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    job->activeRecords = countSendableRecords(host.records());
    if (!dryRun)
        job->statusPath = sendStatusPath(job->mailingName);
    if (!check.invalidRecords.empty()) {
        job->skipInvalidRecipients = true;
        job->activeRecords = check.sendable;
    }
    const std::string logPath = job->logPath;
    // A real send delivers with the job's settings; why an attempt failed is in its status line.
    if (dryRun) {
        job->deliver = dryRunOutput->delivery(out);
        job->dryRunTarget = options.dryRunDir ? *options.dryRunDir : *options.dryRunMbox;
    }
    const auto report = job->report;
    // Held here too: the signal handler may clear the flag after the worker has deleted its job.
    const auto sending = job->sending;

    // The progress line and the log's warning, from the report the worker fills in.
    bool logWarned = false;
    const auto showProgress = [&] {
        if (report->logFailed && !logWarned) {
            logWarned = true;
            std::fprintf(out, "brevolin-cli: %s\n", report->logWarning.c_str());
            std::fflush(out);
        }
        const SendProgress now = progressOf(*report, std::chrono::steady_clock::now());
        progress.show(now.walking ? formatSendProgress(now) : std::string());
    };
    {
        InterruptGuard interrupt(sending.get());
        // The worker runs on this thread, the host's, so that each record's calls to the record
        // list and each status text are direct calls rather than hand-offs between threads. The
        // progress line is drawn from a thread of its own, which also takes the signals: the
        // worker's reads and writes are not cut short by them, the flag ends the run after the
        // record.
        std::mutex tickLock;
        std::condition_variable tick;
        bool done = false;
        std::thread ticker([&] {
            std::unique_lock lock(tickLock);
            while (!tick.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; })) {
                lock.unlock();
                showProgress();
                // Off a terminal the status lines gathered since the last tick go out together.
                progress.flush();
                lock.lock();
            }
        });
        sigset_t interrupts;
        sigemptyset(&interrupts);
        for (const int signal : InterruptGuard::kSignals)
            sigaddset(&interrupts, signal);
        sigset_t previous;
        pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
        SendThreadProc(job.release());
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        {
            std::lock_guard lock(tickLock);
            done = true;
        }
        tick.notify_one();
        ticker.join();
    }
    showProgress();
    setSendExceptionPrompt({});
    if (dryRunOutput) {
        std::string error;
        if (!dryRunOutput->finish(error)) {
            std::fprintf(out, "brevolin-cli: %s\n", error.c_str());
            return kExitNotAllSent;
        }
    }

    const SendRun::End kept = run.finish(report->end, [&] {
        mailing.records = host.records().takeRecords();
        return saveBvlFile(path, mailing);
    });
    if (kept.step == SendRun::EndStep::NotSaved) {
        std::fprintf(out, "brevolin-cli: %s\n",
                     formatString(LoadString(IDS_CLI_NOT_WRITTEN_BACK).c_str(), name,
                                  kept.error.c_str(), kept.journalPath.c_str())
                         .c_str());
        return kExitBadMailing;
    }
    // Records left out by --skip-invalid were asked for: they do not count against the run.
    if (report->nothingToSend)
        return kExitNothingToSend;
    const bool allSent = report->end == SendReport::End::Finished && report->failed == 0;
    return allSent ? kExitOk : kExitNotAllSent;
}

} // namespace
