#include "cli/cli_commands.h"
#include "cli/console_host.h"
#include "cli/mailing_setup.h"
#include "cli/smtp_login.h"
#include "mailing/send_exception_prompt.h"
#include "mailing/send_worker.h"
#include "platform/message_box.h"
#include "platform/profile_table.h"
#include "smtp/mail_settings.h"
#include "smtp/smtp_client.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <csignal>
#include <fstream>

namespace {

// Ctrl-C clears the sending flag, as Abort send does: the run ends after the current record.
std::atomic<int>* g_sendingFlag = nullptr;

extern "C" void onInterrupt(int) {
    if (g_sendingFlag)
        g_sendingFlag->store(0);
}

struct InterruptGuard {
    explicit InterruptGuard(std::atomic<int>* flag) {
        g_sendingFlag = flag;
        struct sigaction sa = {};
        sa.sa_handler = onInterrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &m_previous);
    }
    ~InterruptGuard() {
        sigaction(SIGINT, &m_previous, nullptr);
        g_sendingFlag = nullptr;
    }
    struct sigaction m_previous = {};
};

// Writes each message to DIR/00001.eml, ... with the text the SMTP transfer would carry and the
// recipient list on an "X-Envelope-To:" first line.
DeliverFunction dryRunDelivery(const std::string& dir, const std::string& sender, std::FILE* out) {
    auto counter = std::make_shared<int>(0);
    return [dir, sender, out, counter](const std::string& to, const std::string& subject,
                                       const std::string& body) {
        char name[32];
        std::snprintf(name, sizeof name, "/%05d.eml", ++*counter);
        const std::string path = dir + name;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        // The server is not asked: the body goes as a server that takes 8BITMIME gets it.
        const std::string text =
            "X-Envelope-To: " + to + "\r\n" + ComposeMessage(sender, to, subject, body, true).text;
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        if (!file) {
            std::fprintf(out, "brevolin-cli: cannot write '%s'\n", path.c_str());
            return 0;
        }
        return 1;
    };
}

// SendMail, with why an attempt failed on a line of its own where the client can tell. A failure
// that ends the run is left to the worker, which shows it in its box.
DeliverFunction reportingDelivery(std::FILE* out) {
    return [out](const std::string& to, const std::string& subject, const std::string& body) {
        const int sent = SendMail(to, subject, body);
        if (sent != 1) {
            const SendFailure failure = LastSendFailure();
            if (!failure.text.empty() && !failure.endsRun) {
                std::fprintf(out, "brevolin-cli: %s\n", failure.text.c_str());
                std::fflush(out);
            }
        }
        return sent;
    };
}

} // namespace

int RunSendCommand(const CliOptions& options, std::FILE* out) {
    std::optional<BvlMailing> mailing = LoadMailingOrReport(options.mailing, out);
    if (!mailing)
        return kExitBadMailing;

    const bool dryRun = options.dryRunDir.has_value();
    ReadMailSettings();
    MailSettings settings = GetMailSettings();
    if (options.server)
        settings.server = *options.server;
    if (options.sender)
        settings.sender = *options.sender;
    const bool loginOptions = options.security || options.user || options.caFile;
    if (!dryRun && !ApplyLoginOptions(options, settings, out))
        return kExitSettings;
    if (options.server || options.sender || loginOptions)
        SetMailSettings(settings);
    if (!dryRun && (settings.server.empty() || settings.sender.empty())) {
        std::fprintf(out, "brevolin-cli: no %s to send with: give %s or set it in Send Options\n",
                     settings.server.empty() ? "SMTP server" : "sender address",
                     settings.server.empty() ? "--server" : "--sender");
        return kExitSettings;
    }
    if (dryRun && !QDir().mkpath(QString::fromStdString(*options.dryRunDir))) {
        std::fprintf(out, "brevolin-cli: cannot create the folder '%s'\n",
                     options.dryRunDir->c_str());
        return kExitBadMailing;
    }
    // The messages of an earlier run would mix with this run's; nothing of the user's is removed.
    if (dryRun && !QDir(QString::fromStdString(*options.dryRunDir)).isEmpty()) {
        std::fprintf(out,
                     "brevolin-cli: the folder '%s' is not empty: give --dry-run a new or "
                     "empty folder\n",
                     options.dryRunDir->c_str());
        return kExitUsage;
    }

    ConsoleHost host(*mailing, out);
    InstallConsoleMessageBoxes(out);
    const int defaultAnswer = GetProfileInt(profile::ExceptionDialogDefault) == 0 ? IDOK : IDCANCEL;
    const int failureAnswer =
        options.continueOnFailure ? (*options.continueOnFailure ? IDOK : IDCANCEL) : defaultAnswer;
    SetSendExceptionPrompt([out, failureAnswer](const std::string& address) {
        std::fprintf(out, "Error while sending to '%s'. Continue? %s\n", address.c_str(),
                     failureAnswer == IDOK ? "Yes" : "No");
        std::fflush(out);
        return failureAnswer;
    });

    const MergeSettings merge = MergeSettingsOf(*mailing);
    auto job = std::make_unique<SendJob>();
    job->mainWindow = host.statusWindow();
    job->messageView = host.messageView();
    job->recordList = host.recordList();
    job->retryCount = options.retries ? *options.retries : GetProfileInt(profile::RetryCount);
    job->sleepTime = options.pause ? *options.pause : GetProfileInt(profile::SleepTime);
    if (!options.retries)
        WriteProfileInt(profile::RetryCount, job->retryCount);
    if (!options.pause)
        WriteProfileInt(profile::SleepTime, job->sleepTime);
    job->charsPerLine = merge.charsPerLine;
    job->body = merge.body;
    job->subject = merge.subject;
    job->emailField = merge.emailField;
    job->separator = merge.separator;
    job->fieldList = merge.fieldList;
    job->sending = std::make_shared<std::atomic<int>>(1);
    job->report = std::make_shared<SendReport>();
    if (dryRun)
        job->deliver = dryRunDelivery(*options.dryRunDir, settings.sender, out);
    else
        job->deliver = reportingDelivery(out);
    const auto report = job->report;

    {
        InterruptGuard interrupt(job->sending.get());
        std::thread worker([raw = job.release()] {
            SendThreadProc(raw);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        });
        QCoreApplication::exec();
        worker.join();
    }
    SetSendExceptionPrompt({});

    if (!dryRun && !options.noSave && report->end != SendReport::End::TemplateError &&
        report->end != SendReport::End::NoMutex) {
        mailing->records = host.records().CopyRecords();
        const BvlWriteResult saved = SaveBvlFile(options.mailing, *mailing);
        if (!saved.ok) {
            std::fprintf(out, "brevolin-cli: cannot write the mailing '%s' back: %s\n",
                         options.mailing.c_str(), saved.error.c_str());
            return kExitBadMailing;
        }
    }
    const bool allSent = report->end == SendReport::End::Finished && report->failed == 0;
    return allSent ? kExitOk : kExitNotAllSent;
}
