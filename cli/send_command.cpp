#include "cli/check_command.h"
#include "cli/cli_commands.h"
#include "cli/console_host.h"
#include "cli/console_progress.h"
#include "cli/dry_run.h"
#include "cli/mailing_setup.h"
#include "cli/smtp_login.h"
#include "core/mailing/mailing_lock.h"
#include "core/mailing/send_exception_prompt.h"
#include "core/mailing/send_journal.h"
#include "core/mailing/send_log.h"
#include "core/mailing/send_progress.h"
#include "core/mailing/send_worker.h"
#include "core/platform/config_trust.h"
#include "core/platform/message_box.h"
#include "core/platform/profile_table.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"
#include "core/smtp/mail_address.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/smtp_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <csignal>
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

// DeliverMessage, with why an attempt failed on a line of its own where the client can tell. A
// failure that ends the run is left to the worker, which shows it in its box.
DeliverFunction reportingDelivery(std::FILE* out, SmtpSettings smtp) {
    return [out, smtp = std::move(smtp)](const std::string& to, const std::string& subject,
                                         const std::string& body) {
        SmtpResult result = DeliverMessage(smtp, to, subject, body);
        if (!result && !result.reason.empty() && !result.endsRun) {
            std::fprintf(out, "brevolin-cli: %s\n", VisibleText(result.reason).c_str());
            std::fflush(out);
        }
        return result;
    };
}

} // namespace

int RunSendCommand(const CliOptions& options, std::FILE* console) {
    ConsoleProgress progress(console, ::isatty(::fileno(console)) == 1);
    const int status = runSend(options, progress.stream(), progress);
    // Boxes shown from now on go to the console itself, not through the progress line.
    InstallConsoleMessageBoxes(console);
    return status;
}

namespace {

int runSend(const CliOptions& options, std::FILE* out, ConsoleProgress& progress) {
    const bool dryRun = options.dryRunDir.has_value() || options.dryRunMbox.has_value();
    const bool keepMarks = !dryRun && !options.noSave;
    const std::string& path = options.mailing;
    const char* name = path.c_str();

    // The lock first, so that the file read is the file this run will write back, and no other
    // copy sends it meanwhile or takes its journal.
    MailingLock lock;
    if (MailingLock::Acquire(path, lock) == MailingLock::Result::Busy) {
        std::fprintf(out,
                     "brevolin-cli: the mailing '%s' is being sent by another copy of Brevolin; "
                     "try again when that send has ended\n",
                     name);
        return kExitBadMailing;
    }
    std::optional<BvlMailing> mailing = LoadMailingOrReport(path, out);
    if (!mailing)
        return kExitBadMailing;
    // A send that was cut short left the records it delivered in its journal: they are marked
    // before anything else, so that none of them is sent again.
    const JournalRecovery recovery = RecoverInterruptedSend(path, *mailing, lock, keepMarks);
    if (!recovery.message.empty()) {
        std::fprintf(out, "brevolin-cli: %s\n", recovery.message.c_str());
        std::fflush(out);
    }
    if (recovery.found && keepMarks && !recovery.saved)
        return kExitBadMailing;
    if (keepMarks && !lock.IsHeld()) {
        std::fprintf(out,
                     "brevolin-cli: the mailing '%s' is being sent by another copy of "
                     "Brevolin now\n",
                     name);
        return kExitBadMailing;
    }

    // Where the mail goes and where the log is written come from the configuration folder: one
    // that others can change is not read for a send.
    if (const Status trusted = CheckConfigTrust(); !trusted) {
        std::fprintf(out, "brevolin-cli: %s\n", trusted.error().c_str());
        return kExitSettings;
    }
    // The settings of this run: the stored ones with the command line's given over them.
    SmtpSettings smtp{CurrentMailSettings(), {}};
    MailSettings& settings = smtp.mail;
    if (options.server)
        settings.server = *options.server;
    if (options.sender)
        settings.sender = *options.sender;
    if (!settings.sender.empty() && !options.sender) {
        if (const Status sender = CheckSenderSetting(settings.sender); !sender) {
            std::fprintf(out, "brevolin-cli: %s\n",
                         FormatString(LoadString(IDS_SENDER_SETTING_REFUSED).c_str(),
                                      VisibleText(settings.sender).c_str(), sender.error().c_str())
                             .c_str());
            return kExitSettings;
        }
    }
    if (!dryRun && !ApplyLoginOptions(options, smtp, out))
        return kExitSettings;
    if (!dryRun && (settings.server.empty() || settings.sender.empty())) {
        std::fprintf(out, "brevolin-cli: no %s to send with: give %s or set it in Send Options\n",
                     settings.server.empty() ? "SMTP server" : "sender address",
                     settings.server.empty() ? "--server" : "--sender");
        return kExitSettings;
    }
    // Before anything is written: what can be found out without a server.
    const SendCheck check = CheckMailingFile(*mailing, path);
    if (const int refused = RefuseUncheckedSend(check, options.skipInvalid, out);
        refused != kExitOk)
        return refused;

    std::unique_ptr<DryRunOutput> dryRunOutput;
    if (dryRun) {
        DryRunOutput::OpenError error;
        dryRunOutput = options.dryRunDir
                           ? DryRunOutput::OpenFolder(*options.dryRunDir, settings.sender, error)
                           : DryRunOutput::OpenMbox(*options.dryRunMbox, settings.sender, error);
        if (!dryRunOutput) {
            std::fprintf(out, "brevolin-cli: %s\n", error.text.c_str());
            return error.notEmpty ? kExitUsage : kExitBadMailing;
        }
    }

    // Before the first message: the marks must be able to reach the file.
    std::unique_ptr<SendJournal> journal;
    if (keepMarks) {
        std::string error;
        journal = SendJournal::Create(path, error);
        if (!journal) {
            std::fprintf(out,
                         "brevolin-cli: the marks of delivered records could not be kept for the "
                         "mailing '%s': %s. Nothing was sent. Give --no-save to send without "
                         "keeping them.\n",
                         name, error.c_str());
            return kExitBadMailing;
        }
    }

    // The list holds the only copy of the records while the run goes; they come back for the save.
    ConsoleHost host(std::move(mailing->records), out);
    InstallConsoleMessageBoxes(out);
    const int defaultAnswer = GetProfileInt(profile::ExceptionDialogDefault) == 0 ? IDOK : IDCANCEL;
    const int failureAnswer =
        options.continueOnFailure ? (*options.continueOnFailure ? IDOK : IDCANCEL) : defaultAnswer;
    SetSendExceptionPrompt([out, failureAnswer](const std::string& address) {
        std::fprintf(out, "Error while sending to '%s'. Continue? %s\n",
                     VisibleText(address).c_str(), failureAnswer == IDOK ? "Yes" : "No");
        std::fflush(out);
        return failureAnswer;
    });

    SendOverrides overrides{options.retries, options.pause, options.rate, logPathOverride(options),
                            options.perConnection};
    std::unique_ptr<SendJob> job =
        BuildSendJob({host.statusWindow(), host.messageView(), host.recordList()},
                     MergeSettingsOf(*mailing, path), smtp, nullptr, overrides);
    job->mailingName = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    job->activeRecords = CountSendableRecords(host.records());
    if (!check.invalidRecords.empty()) {
        job->skipInvalidRecipients = true;
        job->activeRecords = check.sendable;
    }
    if (dryRun)
        job->deliver = dryRunOutput->delivery(out);
    else
        job->deliver = reportingDelivery(out, smtp);
    const auto report = job->report;
    // Held here too: the signal handler may clear the flag after the worker has deleted its job.
    const auto sending = job->sending;

    // A journal that cannot be written ends the run after this record, with its reason as the
    // run's last word.
    if (journal)
        host.setJournal(journal.get(), [&journal, report, sending = job->sending] {
            report->Stop(journal->error());
            sending->store(0);
        });
    // The progress line and the log's warning, from the report the worker fills in.
    bool logWarned = false;
    const auto showProgress = [&] {
        if (report->logFailed && !logWarned) {
            logWarned = true;
            std::fprintf(out, "brevolin-cli: %s\n", report->logWarning.c_str());
            std::fflush(out);
        }
        const SendProgress now = ProgressOf(*report, std::chrono::steady_clock::now());
        progress.Show(now.walking ? FormatSendProgress(now) : std::string());
    };
    {
        InterruptGuard interrupt(sending.get());
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, showProgress);
        ticker.start(200);
        std::thread worker = StartSendWorker(std::move(job), [](const SendReport&) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        });
        QCoreApplication::exec();
        worker.join();
    }
    showProgress();
    SetSendExceptionPrompt({});
    if (dryRunOutput) {
        std::string error;
        if (!dryRunOutput->finish(error)) {
            std::fprintf(out, "brevolin-cli: %s\n", error.c_str());
            return kExitNotAllSent;
        }
    }

    host.setJournal(nullptr, {});
    if (journal) {
        if (report->end == SendReport::End::TemplateError ||
            report->end == SendReport::End::NoMutex) {
            journal->FinishIfEmpty();
        } else {
            mailing->records = host.records().TakeRecords();
            const BvlWriteResult saved = SaveBvlFile(path, *mailing);
            if (!saved.ok) {
                std::fprintf(out,
                             "brevolin-cli: cannot write the mailing '%s' back: %s. The records "
                             "delivered are kept in '%s' and are marked when the mailing is "
                             "opened next.\n",
                             name, saved.error.c_str(), journal->path().c_str());
                return kExitBadMailing;
            }
            journal->Finish();
        }
    }
    // Records left out by --skip-invalid were asked for: they do not count against the run.
    const bool allSent = report->end == SendReport::End::Finished && report->failed == 0;
    return allSent ? kExitOk : kExitNotAllSent;
}

} // namespace
