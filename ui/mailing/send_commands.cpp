#include "ui/mailing/send_commands.h"

#include "core/mailing/bvl_file.h"
#include "core/mailing/mailing_lock.h"
#include "core/mailing/send_check.h"
#include "core/mailing/send_progress.h"
#include "core/mailing/send_run.h"
#include "core/mailing/send_setup.h"
#include "core/mailing/send_status.h"
#include "core/mailing/send_worker.h"
#include "core/platform/config_trust.h"
#include "core/platform/cross_thread.h"
#include "core/platform/message_box.h"
#include "core/platform/named_mutex.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"
#include "core/platform/window_message.h"
#include "core/smtp/mail_address.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/password_store.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/mailing/options_dlg.h"
#include "ui/mailing/send_progress_view.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/record_list_box.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/status_bar.h"

#include <QFileInfo>
#include <QPointer>

#include <map>
#include <memory>

namespace {

// One job started from a mailing, from OnSend until the worker has ended. Lives on the
// user-interface thread. The worker reaches it only through `ended` (a queued call, dropped if
// the entry is gone) and through the run's host link, a handle that receives nothing once gone.
struct RunningSend {
    QPointer<CBrevolinDoc> doc;
    std::string path; // the mailing file the marks go back to; empty for a mailing never saved
    // The window's side of the run: the record list, the status bar and the message view.
    std::unique_ptr<WindowSendHost> host;
    // The lock, the journal and the end rule; goes before the host it wraps.
    std::unique_ptr<SendRun> run;
    // The progress bar and the count in the title while the run goes.
    std::unique_ptr<SendProgressView> progress;
    std::unique_ptr<QObject> ended;
};

std::map<const CBrevolinDoc*, std::unique_ptr<RunningSend>>& runningSends() {
    static std::map<const CBrevolinDoc*, std::unique_ptr<RunningSend>> sends;
    return sends;
}

std::string mailingName(const CBrevolinDoc& doc) {
    return coreFromQt(doc.title());
}

// What a run leaves in the mailing file: the marks, as the console sender writes them back.
void keepMarks(RunningSend& send, SendReport::End end, int sent) {
    CBrevolinDoc* doc = send.doc;
    std::function<BvlWriteResult()> save;
    if (doc)
        save = [doc, &send] {
            BvlMailing mailing;
            doc->Serialize(mailing, true);
            return saveBvlFile(send.path, mailing);
        };
    // Changes the user has not saved stay out of the file: a send is no Save.
    const SendRun::End kept = send.run->finish(end, save, doc && doc->IsModified());
    switch (kept.step) {
    case SendRun::EndStep::NothingKept:
        // A mailing without a file keeps its marks in the window until the user saves it.
        if (doc && sent > 0)
            doc->SetModifiedFlag(true);
        break;
    case SendRun::EndStep::NotSaved:
        showBox(formatString(LoadString(IDS_SEND_MAILING_NOT_WRITTEN_BACK).c_str(),
                             mailingName(*doc).c_str(), kept.error.c_str(),
                             kept.journalPath.c_str()),
                MB_ICONEXCLAMATION);
        doc->SetModifiedFlag(true);
        break;
    case SendRun::EndStep::Saved:
        // Saved under another name during the run, the mailing still has to go to that file.
        doc->SetModifiedFlag(coreFromQt(doc->pathName()) != send.path);
        break;
    case SendRun::EndStep::KeptUnsaved:
        // Still modified, so that Close asks; saving puts the marks in the file.
        if (CMainFrame* frame = AfxGetMainWnd(); frame && frame->frameStatusBar())
            frame->frameStatusBar()->SetPaneText(
                0, qtFromCore(formatString(LoadString(IDS_SEND_KEPT_UNSAVED).c_str(),
                                           mailingName(*doc).c_str(), kept.journalPath.c_str())));
        break;
    case SendRun::EndStep::NothingToSave:
        break;
    }
}

void jobEnded(const CBrevolinDoc* key, SendReport::End end, int sent) {
    auto& sends = runningSends();
    const auto it = sends.find(key);
    if (it == sends.end())
        return;
    std::unique_ptr<RunningSend> send = std::move(it->second);
    sends.erase(it);
    if (send->progress)
        send->progress->finish();
    keepMarks(*send, end, sent);
    if (CMainFrame* frame = AfxGetMainWnd())
        frame->UpdateCommandUI();
    // The entry's receiver is running this call: let it go once the call has returned.
    send->ended.release()->deleteLater();
}

bool mailSettingsComplete(const MailSettings& settings) {
    return !settings.server.empty() && !settings.sender.empty();
}

bool mailMutexFree() {
    std::unique_ptr<NamedMutex> own;
    const NamedMutex* mutex = AfxGetApp() ? AfxGetApp()->mailMutex() : nullptr;
    if (!mutex) {
        own = NamedMutex::create(kMailMutexName);
        mutex = own.get();
    }
    if (!mutex)
        return false;
    MutexLock probe;
    return mutex->wait(0, probe) == NamedMutex::WaitResult::Acquired; // released at once
}

// Takes the mailing file for this run (SendRun::begin): its lock, so that no other copy sends or
// saves it meanwhile, the marks an interrupted send left in its journal, and this run's journal,
// so that a run cut short loses no mark. The mailing is the window's, as it would be saved. False
// after telling the user why nothing is sent.
bool takeMailingFile(CBrevolinDoc& doc, RecordList& records, RunningSend& send) {
    send.path = coreFromQt(doc.pathName());
    send.run = std::make_unique<SendRun>(send.path, true);
    BvlMailing mailing;
    const SendRun::Start start = send.run->begin(mailing, [&](BvlMailing& m) {
        // Only a journal left behind needs the records; the window holds them otherwise.
        if (!send.path.empty() &&
            QFileInfo::exists(QString::fromStdString(sendJournalPath(send.path))))
            doc.Serialize(m, true);
        return true;
    });
    if (!start.notice.empty())
        showBox(start.notice, MB_ICONINFORMATION);
    if (start.recovered) {
        // The journal's marks are in the file now; the window shows them too.
        std::vector<std::unique_ptr<CRecordItem>> marked;
        for (CRecordItem& record : mailing.records)
            marked.push_back(std::make_unique<CRecordItem>(std::move(record)));
        records.replaceAllRecords(std::move(marked));
        doc.SetModifiedFlag(false);
    }
    const std::string name = mailingName(doc);
    switch (start.step) {
    case SendRun::Step::Ready:
        return true;
    case SendRun::Step::Busy:
        showBox(formatString(LoadString(IDS_SEND_BUSY_ELSEWHERE).c_str(), name.c_str()),
                MB_ICONEXCLAMATION);
        break;
    case SendRun::Step::NoJournal:
        showBox(formatString(LoadString(IDS_SEND_NO_JOURNAL).c_str(), name.c_str(),
                             start.error.c_str()),
                MB_ICONEXCLAMATION);
        break;
    case SendRun::Step::LockLost:
        showBox(formatString(LoadString(IDS_SEND_LOCK_LOST).c_str(), name.c_str()),
                MB_ICONEXCLAMATION);
        break;
    case SendRun::Step::RecoveryNotSaved: // the notice has said why
    case SendRun::Step::LoadFailed:
        break;
    }
    return false;
}

// How many records without a valid address the question before a send names.
constexpr std::size_t kShownInvalidRecords = 5;

// What the check before the send found, put to the user: false when nothing is to be sent (a file
// insert cannot be read, no record has an address, or the user says No); *skipInvalid is set when
// the user chose to send to the others.
bool confirmCheckedSend(const SendCheck& check, bool* skipInvalid) {
    *skipInvalid = false;
    const std::vector<TemplateIssue> files = check.unreadableFiles();
    if (!files.empty()) {
        showBox(formatTemplateIssues(files) + "\n" + LoadString(IDS_FILES_UNREADABLE),
                MB_ICONEXCLAMATION);
        return false;
    }
    if (!check.missingCommonAttachments.empty()) {
        showBox(formatMissingAttachments(check) + "\n" + LoadString(IDS_ATTACHMENTS_STOP_SEND),
                MB_ICONEXCLAMATION);
        return false;
    }
    if (!check.missingRecordAttachments.empty() &&
        showBox(formatMissingAttachments(check) + "\n" + LoadString(IDS_SEND_WITHOUT_RECORD_FILES),
                MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    if (check.invalidRecords.empty())
        return true;
    const std::string list = formatInvalidRecords(check, kShownInvalidRecords);
    if (check.sendable == 0) {
        showBox(list + "\n" + LoadString(IDS_NO_VALID_RECORD), MB_ICONEXCLAMATION);
        return false;
    }
    const int answer = showBox(
        list + "\n" + formatString(LoadString(IDS_SEND_TO_THE_OTHERS).c_str(), check.sendable),
        MB_YESNO | MB_ICONEXCLAMATION);
    *skipInvalid = answer == IDYES;
    return *skipInvalid;
}

} // namespace

void OnSendOptions(CBrevolinDoc&) {
    runOptionsDialog();
}

void OnSend(CBrevolinDoc& doc) {
    // The update rule keeps Send disabled while this mailing sends; a command that slips past it
    // must not start a second job on the same records.
    if (isSendJobRunning(doc))
        return;
    // Where the mail goes and where the log is written come from the configuration folder: one
    // that others can change is not read for a send.
    if (const Status trusted = checkConfigTrust(); !trusted) {
        showBox(trusted.error(), MB_ICONEXCLAMATION);
        return;
    }
    MailSettings mail = currentMailSettings();
    if (!mailSettingsComplete(mail)) {
        OnSendOptions(doc);
        mail = currentMailSettings();
        if (!mailSettingsComplete(mail)) {
            showBoxById(IDS_SEND_SETTINGS_MISSING);
            return;
        }
    }
    // The stored sender may have been written by another program: it is checked as the dialog
    // checks it.
    if (const Status checked = checkSenderSetting(mail.sender); !checked) {
        showBox(formatString(LoadString(IDS_SENDER_SETTING_REFUSED).c_str(),
                             visibleText(mail.sender).c_str(), checked.error().c_str()),
                MB_ICONEXCLAMATION);
        return;
    }

    CMessageView* message = doc.messageView();
    CDestinationsView* destinations = doc.destinationsView();
    CEditToolsView* editTools = doc.editToolsView();
    CDatabaseView* database = doc.databaseView();
    if (!message || !destinations || !editTools || !database)
        return;
    // A record being typed takes part in the send.
    destinations->recordList().EndEdit();
    // A view that refuses its contents has said why; nothing is sent.
    if (!message->UpdateData(true) || !destinations->UpdateData(true) ||
        !editTools->UpdateData(true) || !database->UpdateData(true))
        return;

    MergeSettings merge{message->subject(),
                        message->body(),
                        database->emailField(),
                        database->separator(),
                        doc.fieldList(),
                        GetCharsPerLine(),
                        mailingFolder(coreFromQt(doc.pathName()))};
    // What can be found out without a server is told before the first message.
    const SendCheck check =
        checkSend(merge, destinations->recordList().model(), doc.messageOptions());
    bool skipInvalid = false;
    if (!confirmCheckedSend(check, &skipInvalid))
        return;

    CRecordListBox& list = destinations->recordList();
    auto send = std::make_unique<RunningSend>();
    send->doc = &doc;
    if (!takeMailingFile(doc, list.model(), *send))
        return;

    CMainFrame* frame = AfxGetMainWnd();
    send->host = std::make_unique<WindowSendHost>(frame ? frame->GetSafeHwnd() : 0, message->hwnd(),
                                                  list.hwnd());
    // The worker never waits for the key store: the password is fetched here, on this thread.
    SmtpSettings smtp{mail, storedSmtpPassword(mail)};
    // Sets the sending flag; the job copies the texts, the field names and the settings.
    std::unique_ptr<SendJob> job = send->run->buildJob(*send->host, list.model(), std::move(merge),
                                                       std::move(smtp), doc.sendingFlag(), {});
    job->messageOptions = doc.messageOptions();
    job->mailingName = send->path.empty() ? mailingName(doc) : send->path;
    job->activeRecords = countSendableRecords(destinations->recordList().model());
    job->statusPath = sendStatusPath(send->path);
    if (skipInvalid) {
        job->skipInvalidRecipients = true;
        job->activeRecords = check.sendable;
    }
    send->progress = std::make_unique<SendProgressView>(doc, job->report);

    const CBrevolinDoc* key = &doc;
    send->ended = std::make_unique<QObject>();
    QObject* ended = send->ended.get();
    runningSends()[key] = std::move(send);
    startSendWorker(std::move(job), [ended, key](const SendReport& report) {
        queueCall(ended, [key, end = report.end.load(), sent = report.sent.load()] {
            jobEnded(key, end, sent);
        });
    }).detach();
    if (frame)
        frame->UpdateCommandUI();
}

bool OnUpdateSend(const CBrevolinDoc& doc) {
    return !isSendJobRunning(doc) && mailMutexFree();
}

void OnAbortSend(CBrevolinDoc& doc) {
    doc.sendingFlag()->store(0);
}

bool OnUpdateAbortSend(const CBrevolinDoc& doc) {
    return doc.isSending();
}

bool isSendJobRunning(const CBrevolinDoc& doc) {
    return runningSends().count(&doc) != 0;
}

bool canCloseDuringSend(const CBrevolinDoc& doc, bool quitting) {
    if (!isSendJobRunning(doc))
        return true;
    const std::string name = mailingName(doc);
    showBox(formatString(
                LoadString(quitting ? IDS_SEND_RUNNING_NO_QUIT : IDS_SEND_RUNNING_NO_CLOSE).c_str(),
                name.c_str()),
            MB_ICONEXCLAMATION);
    return false;
}
