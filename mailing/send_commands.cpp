#include "mailing/send_commands.h"

#include "frame/child_frame.h"
#include "mailing/brevolin_doc.h"
#include "mailing/options_dlg.h"
#include "mailing/send_worker.h"
#include "message/edit_tools_view.h"
#include "message/message_view.h"
#include "platform/message_box.h"
#include "platform/named_mutex.h"
#include "platform/profile_table.h"
#include "platform/qt_text.h"
#include "platform/window_message.h"
#include "records/database_view.h"
#include "records/destinations_view.h"
#include "records/record_list_box.h"
#include "shell/brevolin_app.h"
#include "shell/main_frame.h"
#include "smtp/mail_settings.h"

#include <map>
#include <memory>
#include <thread>

namespace {

// Posted by a finished worker to the job's own target on the user-interface thread.
constexpr UINT kSendJobEnded = 0x0400 + 1100;

// One job started from a mailing, from OnSend until the worker has returned. Lives on the
// user-interface thread; the worker only posts to its handle, which receives nothing once the
// entry is gone.
struct RunningSend {
    std::thread worker;
    std::unique_ptr<MessageTarget> ended;
};

std::map<const CBrevolinDoc*, RunningSend>& runningSends() {
    static std::map<const CBrevolinDoc*, RunningSend> sends;
    return sends;
}

void jobEnded(const CBrevolinDoc* doc) {
    auto& sends = runningSends();
    const auto it = sends.find(doc);
    if (it == sends.end())
        return;
    // The worker posted this as its very last step; joining waits only for the thread to exit.
    if (it->second.worker.joinable())
        it->second.worker.join();
    sends.erase(it);
    if (CMainFrame* frame = AfxGetMainWnd())
        frame->UpdateCommandUI();
}

bool mailSettingsComplete() {
    ReadMailSettings();
    const MailSettings settings = GetMailSettings();
    return !settings.server.empty() && !settings.sender.empty();
}

bool mailMutexFree() {
    std::unique_ptr<NamedMutex> own;
    const NamedMutex* mutex = AfxGetApp() ? AfxGetApp()->GetMailMutex() : nullptr;
    if (!mutex) {
        own = NamedMutex::Create(kMailMutexName);
        mutex = own.get();
    }
    if (!mutex)
        return false;
    MutexLock probe;
    return mutex->Wait(0, probe) == NamedMutex::WaitResult::Acquired; // released at once
}

} // namespace

void OnSendOptions(CBrevolinDoc&) {
    RunOptionsDialog();
}

void OnSend(CBrevolinDoc& doc) {
    // The update rule keeps Send disabled while this mailing sends; a command that slips past it
    // must not start a second job on the same records.
    if (IsSendJobRunning(doc))
        return;
    if (!mailSettingsComplete()) {
        OnSendOptions(doc);
        if (!mailSettingsComplete()) {
            ShowBox("Please provide the required information!");
            return;
        }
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

    CMainFrame* frame = AfxGetMainWnd();
    auto job = std::make_unique<SendJob>();
    job->mainWindow = frame ? frame->GetSafeHwnd() : 0;
    job->messageView = message->hwnd();
    job->recordList = destinations->recordList().hwnd();
    job->retryCount = GetProfileInt(profile::RetryCount);
    job->sleepTime = GetProfileInt(profile::SleepTime);
    job->charsPerLine = GetCharsPerLine();
    job->body = message->body();
    job->subject = message->subject();
    job->emailField = database->emailField();
    job->separator = database->separator();
    job->fieldList = doc.fieldList();
    job->sending = doc.sendingFlag();

    doc.sendingFlag()->store(1);
    WriteProfileInt(profile::RetryCount, job->retryCount);
    WriteProfileInt(profile::SleepTime, job->sleepTime);

    const CBrevolinDoc* key = &doc;
    RunningSend& send = runningSends()[key];
    send.ended = std::make_unique<MessageTarget>([key](UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == kSendJobEnded)
            jobEnded(key);
        return 0;
    });
    const HWND ended = send.ended->hwnd();
    send.worker = std::thread([raw = job.release(), ended] {
        SendThreadProc(raw);
        PostMessage(ended, kSendJobEnded, 0, 0);
    });
    if (frame)
        frame->UpdateCommandUI();
}

bool OnUpdateSend(const CBrevolinDoc& doc) {
    return !IsSendJobRunning(doc) && mailMutexFree();
}

void OnAbortSend(CBrevolinDoc& doc) {
    doc.sendingFlag()->store(0);
}

bool OnUpdateAbortSend(const CBrevolinDoc& doc) {
    return doc.IsSending();
}

bool IsSendJobRunning(const CBrevolinDoc& doc) {
    return runningSends().count(&doc) != 0;
}

bool CanCloseDuringSend(const CBrevolinDoc& doc, bool quitting) {
    if (!IsSendJobRunning(doc))
        return true;
    const std::string title = CoreFromQt(doc.title());
    ShowBox(quitting ? "The mailing \"" + title +
                           "\" is still being sent. Brevolin can quit once the send has ended; "
                           "choose Abort send to end it after the current record."
                     : "The mailing \"" + title +
                           "\" is still being sent. It can be closed once the send has ended; "
                           "choose Abort send to end it after the current record.",
            MB_ICONEXCLAMATION);
    return false;
}
