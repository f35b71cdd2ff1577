/*
 * Sends one record of a mailing as a test message to the address settled in a dialog, apart from
 * the normal send run. On the user-interface thread onSendTest gathers the settings, the views'
 * contents, the record and the password into one request and merges the message from it. A
 * detached thread delivers that message, and its result comes back as a queued call. Between the
 * two the mailing's key stays in a set that blocks a second test of the same mailing; only the
 * user-interface thread touches the set, so it needs no lock.
 */
#include "ui/mailing/send_test_commands.h"

#include "core/mailing/send_log.h"
#include "core/mailing/send_setup.h"
#include "core/mailing/send_worker.h"
#include "core/mailing/test_send.h"
#include "core/platform/cross_thread.h"
#include "core/platform/message_box.h"
#include "core/platform/messages.h"
#include "core/platform/profile_table.h"
#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/tooltips.h"
#include "core/platform/window_message.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/password_store.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/mailing/send_commands.h"
#include "ui/mailing/send_test_dlg.h"
#include "ui/message/edit_tools_view.h"
#include "ui/message/message_view.h"
#include "ui/records/database_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/record_list_box.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/modal_dialog.h"
#include "ui/shell/status_bar.h"

#include <QCoreApplication>

#include <set>
#include <thread>

namespace {

// The mailings with a test message on its way; only compared, never followed.
std::set<const CBrevolinDoc*>& testsOnTheirWay() {
    static std::set<const CBrevolinDoc*> docs;
    return docs;
}

// The selected record, else the first active one that holds text, else the first.
int chosenRecord(CRecordListBox& list) {
    const RecordList& records = list.model();
    if (const int selected = list.GetCurSel(); selected >= 0 && selected < records.GetCount())
        return selected;
    // With an inactive record, an active empty one and an active one with text, this picks index
    // 2.
    for (int i = 0; i < records.GetCount(); ++i) {
        if (records.GetRecord(i).m_active && !records.GetRecord(i).m_text.empty())
            return i;
    }
    // This fallback may be an inactive or empty record; -1 comes back only for an empty list.
    return records.GetCount() > 0 ? 0 : -1;
}

} // namespace

void onSendTest(CBrevolinDoc& doc) {
    if (!onUpdateSendTest(doc))
        return;
    MailSettings mail = currentMailSettings();
    if (mail.server.empty() || mail.sender.empty()) {
        OnSendOptions(doc);
        // The settings are held as a copy, so they are read again to see what the dialog changed.
        mail = currentMailSettings();
        if (mail.server.empty()) {
            showBoxById(IDS_SEND_SETTINGS_MISSING);
            return;
        }
    }
    CMessageView* message = doc.messageView();
    CDestinationsView* destinations = doc.destinationsView();
    CEditToolsView* editTools = doc.editToolsView();
    CDatabaseView* database = doc.databaseView();
    if (!message || !destinations || !editTools || !database)
        return;
    CRecordListBox& list = destinations->recordList();
    // Comes before the views are read and a record is chosen, so that text still being typed is
    // part of the test.
    list.EndEdit();
    if (!message->UpdateData(true) || !destinations->UpdateData(true) ||
        !editTools->UpdateData(true) || !database->UpdateData(true))
        return;

    const int index = chosenRecord(list);
    if (index < 0) {
        showBox(LoadString(IDS_TEST_NO_RECORD));
        return;
    }
    TestSendRequest request;
    request.merge = MergeSettings{message->subject(),
                                  message->body(),
                                  database->emailField(),
                                  database->separator(),
                                  doc.fieldList(),
                                  GetCharsPerLine(),
                                  mailingFolder(coreFromQt(doc.pathName()))};
    request.merge.formatted = doc.messageOptions().formatted;
    request.options = doc.messageOptions();
    request.recordText = list.model().GetRecord(index).m_text;
    request.recordIndex = index;
    // The record's own recipient only goes to the dialog; the message is made for the address the
    // dialog hands back.
    const std::string recipient = RecordMerger(request.merge).recipient(request.recordText);

    // The index counts from 0 and the dialog gets it from 1: record 0 is passed as 1.
    SendTestDlg dlg(list.window(), index + 1, recipient, mail.sender);
    if (runModalDialog(dlg) != QDialog::Accepted)
        return;
    request.address = dlg.m_address;
    // The password is fetched here: the key store is asked on this thread only.
    request.smtp = SmtpSettings{mail, storedSmtpPassword(mail)};
    const std::string logName = GetProfileString(profile::LogFileName);
    keepProfileString(profile::LogFileName, logName);
    request.logPath = sendLogPath(logName);
    request.mailingName =
        doc.pathName().isEmpty() ? coreFromQt(doc.title()) : coreFromQt(doc.pathName());

    TemplateFault fault;
    Result<TestMessage> test = makeTestMessage(request, &fault);
    if (!test) {
        // A fault in a template goes to the message view with its position and whether it lies in
        // the subject; other errors have only a text to show. Either way the key is not in the set
        // yet, so returning leaves the command usable.
        if (fault.failed) {
            ApplyToolTipSetting();
            SendMessage(message->hwnd(), WM_TEMPLATE_ERROR, fault.inSubject ? 1 : 0,
                        static_cast<LPARAM>(fault.position));
        } else {
            showBox(test.error());
        }
        return;
    }

    const CBrevolinDoc* key = &doc;
    // Entered before UpdateCommandUI, so that the update rule already finds it. From here on only
    // the queued call below takes it out again.
    testsOnTheirWay().insert(key);
    showStatusText(formatString(LoadString(IDS_TEST_SENDING).c_str(), test->to.c_str()));
    if (CMainFrame* frame = AfxGetMainWnd())
        frame->UpdateCommandUI();
    // The thread holds copies only: the mailing may close before the server answers.
    std::thread([request = std::move(request), message = std::move(*test), key] {
        bool logFailed = false;
        const SmtpResult result = deliverTestMessage(request, message, &logFailed);
        std::string text = testSendSummary(message, result);
        if (logFailed)
            text += "\n" + sendLogWarning(request.logPath);
        // The receiver is the application object, not a view, so the result is shown and the key
        // removed even if the mailing has closed meanwhile.
        queueCall(QCoreApplication::instance(), [key, text, sent = result.ok()] {
            // The key goes before the box opens, so the command does not wait for the user to
            // answer it.
            testsOnTheirWay().erase(key);
            showStatusText(text);
            if (CMainFrame* frame = AfxGetMainWnd())
                frame->UpdateCommandUI();
            showBox(text, sent ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
        });
    }).detach();
}

// Looks at this mailing alone: unlike the rule for Send, it does not ask for the mail mutex, so
// another mailing's job does not disable the test.
bool onUpdateSendTest(const CBrevolinDoc& doc) {
    return !isSendJobRunning(doc) && testsOnTheirWay().count(&doc) == 0;
}
