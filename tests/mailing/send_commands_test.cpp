// Send, Abort send and Send Options from a mailing window of the running program, against real
// SMTP servers on 127.0.0.1: what is delivered, how the records end, which boxes the run shows,
// when the commands are enabled, and what closing or quitting during a send does.
#include "core/mailing/bvl_file.h"
#include "core/mailing/mailing_lock.h"
#include "core/mailing/send_exception_prompt.h"
#include "core/mailing/send_journal.h"
#include "core/platform/profile_table.h"
#include "core/records/record_operations.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/socket_library.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/smtp_capture_server.h"
#include "tests/support/test_env.h"
#include "ui/frame/child_frame.h"
#include "ui/frame/export_csv_dlg.h"
#include "ui/frame/text_file_dialogs.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/mailing/options_dlg.h"
#include "ui/mailing/send_commands.h"
#include "ui/mailing/send_test_dlg.h"
#include "ui/message/message_view.h"
#include "ui/records/destinations_view.h"
#include "ui/records/notify_edit.h"
#include "ui/records/record_list_box.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/resource_ids.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/doc_manager.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/status_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

// A send exception prompt that holds the worker until the test answers.
class HeldPrompt {
public:
    HeldPrompt() {
        setSendExceptionPrompt([this](const std::string& address, const std::string&) {
            std::unique_lock lock(m_lock);
            m_asked.push_back(address);
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_answer != 0; });
            const int answer = m_answer;
            m_answer = 0;
            return answer;
        });
    }
    ~HeldPrompt() {
        answer(IDCANCEL);
        setSendExceptionPrompt({});
    }
    // Waits (running the event loop) until the worker has asked count questions.
    bool waitForQuestions(std::size_t count) {
        return QTest::qWaitFor(
            [&] {
                std::lock_guard lock(m_lock);
                return m_asked.size() >= count;
            },
            10000);
    }
    void answer(int answer) {
        std::lock_guard lock(m_lock);
        m_answer = answer;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_asked;
    int m_answer = 0;
};

BvlMailing threeRecords() {
    BvlMailing m;
    m.subject = "News for <%FIELD_Name%>";
    m.body = "Dear <%FIELD_Name%>,\r\nhere is the news.\r\n";
    m.emailField = "mail";
    m.separator = ";";
    m.fields = {"Name", "mail"};
    m.records = {CRecordItem("Ann;ann@example.test", 1, 0),
                 CRecordItem("Bob;bob@example.test", 0, 0),
                 CRecordItem("Cy;cy@example.test", 1, 0)};
    return m;
}

class SendCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        app = std::make_unique<CBrevolinApp>(QStringList{});
        auto manager = std::make_unique<CDocManager>();
        docs = manager.get();
        app->setDocManager(std::move(manager));
        ASSERT_TRUE(app->InitInstance());
        // The socket library is built beside the program, not beside the tests.
        setSocketLibraryDir(BuildDir());
        EXPECT_TRUE(WriteProfileInt(profile::RetryCount, 1));
        EXPECT_TRUE(WriteProfileInt(profile::SleepTime, 0));
        EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogDefault, 0));
    }
    void TearDown() override {
        // Every job ends before the windows go.
        for (CBrevolinDoc* doc : docs->documents()) {
            doc->sendingFlag()->store(0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !isSendJobRunning(*doc); }, 20000));
        }
        app->ExitInstance();
        app.reset();
        setSocketLibraryDir({});
    }

    // Writes the mailing to a file of its own and opens it in a window.
    CBrevolinDoc* open(const BvlMailing& mailing, const char* name = "list.bvl") {
        const QString path = QDir(folder.path()).filePath(name);
        EXPECT_TRUE(saveBvlFile(path.toStdString(), mailing).ok);
        EXPECT_TRUE(app->OpenDocumentFile(path));
        return docs->activeDocument();
    }
    // Send in doc's window, as the menu does.
    bool send(CBrevolinDoc* doc) {
        AfxGetMainWnd()->mdiClient()->setActiveSubWindow(doc->frame());
        return AfxGetMainWnd()->executeCommand(ID_SEND);
    }
    bool waitForEnd(CBrevolinDoc* doc, int ms = 20000) {
        return QTest::qWaitFor([&] { return !isSendJobRunning(*doc); }, ms);
    }
    std::vector<CRecordItem> records(CBrevolinDoc* doc) {
        return doc->destinationsView()->recordList().model().copyRecords();
    }
    bool enabled(UINT id) { return AfxGetMainWnd()->queryCommand(id).enabled; }
    QString statusText() { return AfxGetMainWnd()->frameStatusBar()->GetPaneText(0); }

    ScopedConfigDir config;
    MessageBoxRecorder boxes;
    QTemporaryDir folder;
    std::unique_ptr<CBrevolinApp> app;
    CDocManager* docs = nullptr;
};

TEST_F(SendCommandTest, SendDeliversToEveryActiveRecordAndMarksIt) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    CBrevolinDoc* doc = open(threeRecords());
    ASSERT_NE(doc, nullptr);

    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(waitForEnd(doc));
    const auto messages = server.WaitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>({"ann@example.test"}));
    EXPECT_EQ(messages[1].recipients, std::vector<std::string>({"cy@example.test"}));
    EXPECT_EQ(messages[0].mailFrom, "news@example.test");
    EXPECT_NE(messages[0].data.find("Subject: News for Ann\r\n"), std::string::npos);
    EXPECT_NE(messages[1].data.find("Dear Cy,\r\n"), std::string::npos);

    const auto list = records(doc);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ((std::pair{list[0].m_active, list[0].m_marked}), (std::pair{0, 1}));
    EXPECT_EQ((std::pair{list[1].m_active, list[1].m_marked}), (std::pair{0, 0}));
    EXPECT_EQ((std::pair{list[2].m_active, list[2].m_marked}), (std::pair{0, 1}));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>({"Message Sent!"}));
    EXPECT_EQ(statusText(), "Sending to cy@example.test   2 msg. sent    0 msg. failed ");
    EXPECT_EQ(doc->sendingFlag()->load(), 0);
    EXPECT_TRUE(enabled(ID_SEND));
    EXPECT_FALSE(enabled(ID_ABORT_SEND));

    // The marks are in the file too, and the journal that kept them during the run is gone.
    const std::string path = doc->pathName().toStdString();
    const BvlReadResult saved = loadBvlFile(path);
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.mailing.records.size(), 3u);
    EXPECT_EQ(saved.mailing.records[0].m_marked, 1);
    EXPECT_EQ(saved.mailing.records[2].m_marked, 1);
    EXPECT_EQ(saved.mailing.records[2].m_active, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(sendJournalPath(path))));
    EXPECT_FALSE(doc->IsModified());
}

// A send is no Save: with changes the user has not saved, the end of the run leaves the file as
// it was and keeps the marks in the journal; the mailing stays modified, so that Close asks, and
// saving it puts the marks and the changes in the file and the journal away. A second send meets
// no record to send twice, and applies no journal over the unsaved changes.
TEST_F(SendCommandTest, TheEndOfASendLeavesUnsavedChangesOutOfTheFile) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    BvlMailing mailing = threeRecords();
    mailing.records[1].m_active = 1;
    CBrevolinDoc* doc = open(mailing);
    ASSERT_NE(doc, nullptr);
    const std::string path = doc->pathName().toStdString();
    const std::string journal = sendJournalPath(path);
    const std::string before = readFileBytes(path);
    doc->messageView()->setSubject("Changed, not saved, for <%FIELD_Name%>");
    doc->messageView()->UpdateData(false);
    doc->SetModifiedFlag(true);

    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(waitForEnd(doc));
    ASSERT_EQ(server.WaitForMessages(3).size(), 3u);
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(journal)));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(statusText().indexOf("has unsaved changes"), -1) << statusText().toStdString();
    for (const CRecordItem& r : records(doc))
        EXPECT_EQ((std::pair{r.m_active, r.m_marked}), (std::pair{0, 1})) << r.m_text;

    // Sorted, then sent again: every record keeps its mark and nobody is mailed twice; the kept
    // journal is not applied over the unsaved changes.
    sortRecords(doc->destinationsView()->recordList().model(), {"Name", "mail"}, "Name", ";", true);
    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(waitForEnd(doc));
    EXPECT_EQ(server.Messages().size(), 3u);
    EXPECT_EQ(readFileBytes(path), before);

    ASSERT_TRUE(doc->OnSaveDocument(doc->pathName()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
    const BvlReadResult saved = loadBvlFile(path);
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.mailing.subject, "Changed, not saved, for <%FIELD_Name%>");
    for (const CRecordItem& r : saved.mailing.records)
        EXPECT_EQ(r.m_marked, 1) << r.m_text;
}

// The window's Send and brevolin-cli send run the same send: the same settings from the store, the
// same merge and the same dialogue give the server the same bytes, all but the two lines that
// name the moment and the message.
TEST_F(SendCommandTest, TheWindowAndTheCommandLineGiveTheServerTheSameBytes) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    BvlMailing mailing = threeRecords();
    mailing.subject = "Neues f\xC3\xBCr <%FIELD_Name%>";
    mailing.body = "Dear <%FIELD_Name%>,\r\n.a line that begins with a dot\r\nlone LF\nlone "
                   "CR\rand a line long enough to be wrapped at the width of sixty characters "
                   "that the profile sets\r\n\xC3\xA9t\xC3\xA9\r\n";
    const std::string copy = QDir(folder.path()).filePath("copy.bvl").toStdString();
    ASSERT_TRUE(saveBvlFile(copy, mailing).ok);
    CBrevolinDoc* doc = open(mailing);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(waitForEnd(doc));
    ASSERT_EQ(server.WaitForMessages(2).size(), 2u);

    QProcess cli;
    cli.start(QString::fromStdString(BuildDir() + "/brevolin-cli"),
              {"send", QString::fromStdString(copy)});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const auto messages = server.WaitForMessages(4);
    ASSERT_EQ(messages.size(), 4u);

    const auto withoutMoment = [](std::string data) {
        for (const char* name : {"Date: ", "Message-ID: "}) {
            const auto at = data.find(std::string("\r\n") + name);
            if (at != std::string::npos)
                data.erase(at, data.find("\r\n", at + 2) - at);
            else if (data.rfind(name, 0) == 0)
                data.erase(0, data.find("\r\n") + 2);
        }
        return data;
    };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& window = messages[i];
        const auto& console = messages[i + 2];
        EXPECT_EQ(window.mailFrom, console.mailFrom);
        EXPECT_EQ(window.recipients, console.recipients);
        EXPECT_EQ(window.parsed.at("mail_options"), console.parsed.at("mail_options"));
        EXPECT_EQ(withoutMoment(window.data), withoutMoment(console.data));
        EXPECT_NE(window.data.find("\r\n.a line that begins"), std::string::npos) << window.data;
    }
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>({"ann@example.test"}));
    EXPECT_NE(withoutMoment(messages[0].data).find("Date"), 0u);
}

// Send Test Message: the selected record's message, "[Test] " before the subject, to the sender's
// own address; the records, the mailing file and its journal and status stay as they were.
TEST_F(SendCommandTest, SendTestMessageSendsTheSelectedRecordsMessageAndChangesNothing) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    CBrevolinDoc* doc = open(threeRecords());
    ASSERT_NE(doc, nullptr);
    const std::string path = doc->pathName().toStdString();
    const std::string before = readFileBytes(path);
    const auto recordsBefore = records(doc);
    doc->destinationsView()->recordList().SetCurSel(2);

    QString label, address;
    OnNextModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<SendTestDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "Send Test Message");
        label = dlgControl<QLabel>(dlg, IDC_SEND_TEST_RECORD)->text();
        address = dlgControl<QLineEdit>(dlg, IDC_SEND_TEST_ADDRESS)->text();
        dlgControl<QPushButton>(dlg, IDOK)->click();
    });
    EXPECT_TRUE(enabled(ID_SEND_TEST));
    AfxGetMainWnd()->mdiClient()->setActiveSubWindow(doc->frame());
    ASSERT_TRUE(AfxGetMainWnd()->executeCommand(ID_SEND_TEST));
    EXPECT_EQ(address, "news@example.test");
    EXPECT_TRUE(label.contains("record 3 (cy@example.test)")) << label.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts().empty(); }, 20000));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>({"Test message sent to news@example.test."}));

    const auto messages = server.WaitForMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>({"news@example.test"}));
    EXPECT_EQ(messages[0].parsed.at("subject"), "[Test] News for Cy");
    EXPECT_NE(messages[0].data.find("Dear Cy,\r\n"), std::string::npos);

    EXPECT_EQ(records(doc), recordsBefore);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(sendJournalPath(path))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".status")));
    const std::string log = readFileBytes(config.path() + "/Brevolin.log");
    EXPECT_NE(log.find("\ttest\tmailing=" + path + "\trecord=2\tto=news@example.test\tresult=sent"),
              std::string::npos)
        << log;
    EXPECT_TRUE(enabled(ID_SEND_TEST));
}

// After a run with one refused recipient, Export CSV with the result of the last send: that row
// "failed" with the server's reply, the delivered one "sent", the inactive one "not sent".
TEST_F(SendCommandTest, ExportCsvAddsTheResultOfTheLastSend) {
    SmtpCaptureServer server(QStringList{"--refuse", "cy@example.test"});
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    EXPECT_TRUE(WriteProfileInt(profile::ExceptionDialogDefault, 0));
    CBrevolinDoc* doc = open(threeRecords());
    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(waitForEnd(doc));

    const QString csv = QDir(folder.path()).filePath("report.csv");
    const TextFileChooser previous =
        setTextFileChooser([&](QWidget*, bool, FileKind) { return csv; });
    OnNextModal([](QWidget* modal) {
        auto* dlg = qobject_cast<ExportCsvDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        dlgControl<QCheckBox>(dlg, IDC_EXPORT_CSV_STATUS)->setChecked(true);
        dlgControl<QPushButton>(dlg, IDOK)->click();
    });
    EXPECT_TRUE(AfxGetMainWnd()->executeCommand(ID_EXPORT_CSV));
    setTextFileChooser(previous);
    const std::string text = readFileBytes(csv.toStdString());
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Name,mail,Status,Reason");
    EXPECT_NE(text.find("\r\nAnn,ann@example.test,sent,250 "), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nBob,bob@example.test,not sent,\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nCy,cy@example.test,failed,550 5.1.1 <cy@example.test>: Recipient "
                        "address rejected"),
              std::string::npos)
        << text;
}

// Each delivered record is in the journal beside the mailing before the next one goes out, so a
// run cut short loses no mark; the journal goes once the marks are in the file.
TEST_F(SendCommandTest,
       RecordsWithoutAValidAddressAreNamedFirstAndSentAroundOnlyWhenTheUserSaysSo) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    BvlMailing m = threeRecords();
    m.records = {CRecordItem("Ann;ann@example.test", 1, 0),
                 CRecordItem("Bob;b ob@example.test", 1, 0),
                 CRecordItem("Cy;cy@example.test", 1, 0)};
    CBrevolinDoc* doc = open(m);
    ASSERT_NE(doc, nullptr);
    const std::string question = "1 of the 3 active records have no valid address:\n"
                                 "  record 2: 'b ob@example.test' (blanks inside the address)\n"
                                 "\nSend to the other 2 records and leave these as they are?";

    boxes.setAnswer(IDNO);
    ASSERT_TRUE(send(doc));
    EXPECT_FALSE(isSendJobRunning(*doc));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{question});
    EXPECT_EQ(records(doc)[0].m_active, 1);

    boxes.clear();
    boxes.setAnswer(IDYES);
    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(waitForEnd(doc));
    const auto messages = server.WaitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].recipients, std::vector<std::string>({"cy@example.test"}));
    const auto list = records(doc);
    EXPECT_EQ((std::pair{list[0].m_active, list[0].m_marked}), (std::pair{0, 1}));
    EXPECT_EQ((std::pair{list[1].m_active, list[1].m_marked}), (std::pair{1, 0}));
    EXPECT_EQ((std::pair{list[2].m_active, list[2].m_marked}), (std::pair{0, 1}));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                                 question, "Message sent, but not to all selected destinations.\n"
                                           "Records left out for want of a valid address: 1."}));
}

TEST_F(SendCommandTest, AFileInsertThatCannotBeReadStopsTheSendBeforeTheFirstMessage) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    BvlMailing m = threeRecords();
    m.body = "Dear <%FIELD_Name%>,\r\n<%FILE footer.txt %>";
    CBrevolinDoc* doc = open(m);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(send(doc));
    EXPECT_FALSE(isSendJobRunning(*doc));
    const std::string footer = QDir(folder.path()).filePath("footer.txt").toStdString();
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{
                  "Body: The file of the insert at position 22 cannot be read: '" + footer +
                  "' (No such file or directory).\n\nNo message was sent: the message would go "
                  "out without the text of these file inserts. Correct their file names, or "
                  "remove them."});
    // Beside the mailing, the relative name is found whatever the current folder.
    ASSERT_TRUE(WriteFileBytes(footer, "-- the news team"));
    boxes.clear();
    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(waitForEnd(doc));
    const auto messages = server.WaitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].data.find("Dear Ann,\r\n-- the news team"), std::string::npos);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>({"Message Sent!"}));
}

TEST_F(SendCommandTest, EveryDeliveredRecordIsJournalledDuringTheRun) {
    SmtpCaptureServer server({"--hold"});
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    CBrevolinDoc* doc = open(threeRecords());
    const std::string journal = sendJournalPath(doc->pathName().toStdString());
    ASSERT_TRUE(send(doc));
    // Ann's message is delivered; Cy's is on its way (the server holds its reply).
    ASSERT_TRUE(server.waitUntilHeld(1));
    server.release();
    ASSERT_TRUE(server.waitUntilHeld(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusText().startsWith("Sending to cy"); }, 10000));
    EXPECT_NE(readFileBytes(journal).find("Ann;ann@example.test"), std::string::npos);
    EXPECT_EQ(readFileBytes(journal).find("Cy;"), std::string::npos);
    server.release();
    ASSERT_TRUE(waitForEnd(doc));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(journal)));
}

TEST_F(SendCommandTest, ARecordBeingTypedTakesPartInTheSend) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    CBrevolinDoc* doc = open(threeRecords());
    CRecordListBox& list = doc->destinationsView()->recordList();
    list.SetCurSel(2);
    list.BeginEdit();
    ASSERT_NE(list.inPlaceEdit(), nullptr);
    ASSERT_TRUE(list.inPlaceEdit()->isVisible());
    list.inPlaceEdit()->setText("Cyrus;cyrus@example.test");

    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(waitForEnd(doc));
    const auto messages = server.WaitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].recipients, std::vector<std::string>({"cyrus@example.test"}));
    EXPECT_NE(messages[1].data.find("Dear Cyrus,"), std::string::npos);
    EXPECT_EQ(records(doc)[2].m_text, "Cyrus;cyrus@example.test");
    EXPECT_EQ(records(doc)[2].m_marked, 1);
}

TEST_F(SendCommandTest, AMailingThatAnotherCopySendsIsNotSentTwice) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    CBrevolinDoc* doc = open(threeRecords());
    MailingLock other;
    ASSERT_EQ(MailingLock::acquire(doc->pathName().toStdString(), other),
              MailingLock::Result::Acquired);
    ASSERT_TRUE(send(doc));
    EXPECT_FALSE(isSendJobRunning(*doc));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("is being sent by another copy"), std::string::npos);
    EXPECT_EQ(doc->sendingFlag()->load(), 0);
    other.release();
    EXPECT_TRUE(server.Messages().empty());
}

// A copy of the program that was killed while it sent this mailing left its journal after the
// window opened the file: Send marks those records first, as an open would, and sends the rest.
TEST_F(SendCommandTest, SendAppliesTheJournalOfASendCutShortBeforeItStarts) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    CBrevolinDoc* doc = open(threeRecords());
    ASSERT_NE(doc, nullptr);
    const std::string path = doc->pathName().toStdString();
    ASSERT_TRUE(
        WriteFileBytes(sendJournalPath(path), "Brevolin send journal 1\n0 Ann;ann@example.test\n"));
    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(waitForEnd(doc));
    const auto messages = server.WaitForMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>({"cy@example.test"}));
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[1], "Message Sent!");
    const auto list = records(doc);
    EXPECT_EQ((std::pair{list[0].m_active, list[0].m_marked}), (std::pair{0, 1}));
    EXPECT_EQ((std::pair{list[2].m_active, list[2].m_marked}), (std::pair{0, 1}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(sendJournalPath(path))));
    const BvlReadResult saved = loadBvlFile(path);
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.mailing.records[0].m_marked, 1);
    EXPECT_EQ(saved.mailing.records[2].m_marked, 1);
}

TEST_F(SendCommandTest, ATemplateErrorSendsNothingAndLeavesNoJournal) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    BvlMailing mailing = threeRecords();
    mailing.subject = "News for <%FIELD_Nobody%>";
    CBrevolinDoc* doc = open(mailing);
    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(waitForEnd(doc));
    EXPECT_TRUE(server.Messages().empty());
    // The validation's own box, and no final box.
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("Wrong field name"), std::string::npos);
    EXPECT_FALSE(
        QFile::exists(QString::fromStdString(sendJournalPath(doc->pathName().toStdString()))));
    EXPECT_TRUE(OnUpdateSend(*doc));
    EXPECT_EQ(records(doc)[0].m_active, 1);
}

TEST_F(SendCommandTest, AMissingSenderOpensTheOptionsDialogAndStopsWhenItStaysMissing) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    struct Case {
        const char* name;
        const char* typed; // what the user types as sender; nullptr: Cancel
        bool sends;
    };
    const Case cases[] = {
        {"cancel", nullptr, false},
        {"ok with the sender empty", "", false},
        {"ok with a sender", "typed@example.test", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteMailSettings(server.address(), ""), 0);
        CBrevolinDoc* doc = open(threeRecords(), "options.bvl");
        boxes.clear();
        bool opened = false;
        OnNextModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<COptionsDlg*>(modal);
            opened = dlg != nullptr;
            if (!dlg) {
                if (modal)
                    modal->close();
                return;
            }
            if (c.typed) {
                dlgControl<QLineEdit>(dlg, IDC_OPTIONS_SENDER)->setText(c.typed);
                dlgControl<QPushButton>(dlg, IDOK)->click();
            } else {
                dlgControl<QPushButton>(dlg, IDCANCEL)->click();
            }
        });
        ASSERT_TRUE(send(doc));
        EXPECT_TRUE(opened);
        ASSERT_TRUE(waitForEnd(doc));
        if (c.sends) {
            EXPECT_EQ(boxes.texts(), std::vector<std::string>({"Message Sent!"}));
            const auto messages = server.WaitForMessages(2);
            ASSERT_EQ(messages.size(), 2u);
            EXPECT_EQ(messages.back().mailFrom, "typed@example.test");
        } else {
            EXPECT_EQ(boxes.texts(),
                      std::vector<std::string>({"Please provide the required information!"}));
            EXPECT_EQ(doc->sendingFlag()->load(), 0);
            EXPECT_EQ(records(doc)[0].m_marked, 0);
        }
        doc->frame()->close();
        QTest::qWait(0);
    }
    EXPECT_EQ(server.Messages().size(), 2u);
}

TEST_F(SendCommandTest, SendIsDisabledEverywhereWhileAJobWalksItsRecords) {
    // The server refuses the first recipient: the worker waits in the question, holding the
    // mail mutex.
    SmtpCaptureServer server(QStringList{"--refuse", "ann@example.test"});
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    HeldPrompt prompt;
    CBrevolinDoc* second = open(threeRecords(), "second.bvl");
    CBrevolinDoc* first = open(threeRecords(), "first.bvl");
    ASSERT_NE(first, second);
    EXPECT_TRUE(OnUpdateSend(*first));
    EXPECT_TRUE(OnUpdateSend(*second));

    ASSERT_TRUE(send(first));
    ASSERT_TRUE(prompt.waitForQuestions(1));
    EXPECT_FALSE(OnUpdateSend(*first));
    EXPECT_FALSE(OnUpdateSend(*second));
    EXPECT_TRUE(OnUpdateAbortSend(*first));
    EXPECT_FALSE(OnUpdateAbortSend(*second));
    EXPECT_FALSE(enabled(ID_SEND)); // in the active (first) mailing's menu and tool bar

    // No: the run stops, releases the mutex, and Send comes back in both.
    prompt.answer(IDCANCEL);
    ASSERT_TRUE(waitForEnd(first));
    EXPECT_TRUE(OnUpdateSend(*first));
    EXPECT_TRUE(OnUpdateSend(*second));
    EXPECT_FALSE(OnUpdateAbortSend(*first));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>(
                                 {"No message was sent: 550 5.1.1 <ann@example.test>: Recipient "
                                  "address rejected.\n1 record could not be sent; it is still "
                                  "active, and Send tries it again."}));
    // After No the record keeps its state.
    EXPECT_EQ(records(first)[0].m_active, 1);
}

TEST_F(SendCommandTest, SendIsDisabledWhileAnotherProcessHoldsTheMailMutex) {
    CBrevolinDoc* doc = open(threeRecords());
    EXPECT_TRUE(OnUpdateSend(*doc));
    QProcess holder;
    holder.start(QString::fromStdString(BuildDir()) + "/tests/mutex_holder", {"MailMutex"});
    ASSERT_TRUE(holder.waitForStarted(5000));
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");
    EXPECT_FALSE(OnUpdateSend(*doc));
    EXPECT_FALSE(enabled(ID_SEND));
    holder.kill();
    holder.waitForFinished(5000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnUpdateSend(*doc); }, 5000));
}

TEST_F(SendCommandTest, AbortSendFinishesTheCurrentRecordThenSaysSo) {
    SmtpCaptureServer server({"--hold"});
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    CBrevolinDoc* doc = open(threeRecords());
    ASSERT_TRUE(send(doc));
    // Abort while Ann's message is on its way.
    ASSERT_TRUE(server.waitUntilHeld(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusText().startsWith("Sending to ann"); }, 10000));
    EXPECT_TRUE(enabled(ID_ABORT_SEND));
    ASSERT_TRUE(AfxGetMainWnd()->executeCommand(ID_ABORT_SEND));
    EXPECT_FALSE(enabled(ID_ABORT_SEND));
    // The mailing counts as idle, but its job still finishes the record it is on.
    EXPECT_TRUE(isSendJobRunning(*doc));
    server.release();
    ASSERT_TRUE(waitForEnd(doc));
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>({"Send aborted at user request", "Message Sent!"}));
    const auto list = records(doc);
    EXPECT_EQ((std::pair{list[0].m_active, list[0].m_marked}), (std::pair{0, 1}));
    EXPECT_EQ((std::pair{list[2].m_active, list[2].m_marked}), (std::pair{1, 0}));
}

TEST_F(SendCommandTest, ClosingOrQuittingDuringASendIsRefusedUntilTheJobHasEnded) {
    SmtpCaptureServer server(QStringList{"--refuse", "ann@example.test"});
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    HeldPrompt prompt;
    CBrevolinDoc* doc = open(threeRecords());
    ASSERT_TRUE(send(doc));
    ASSERT_TRUE(prompt.waitForQuestions(1));

    // Closing the mailing's window, and quitting, both keep everything open with a message.
    QPointer<CChildFrame> frame = doc->frame();
    frame->close();
    QTest::qWait(0);
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("is still being sent"), std::string::npos);
    boxes.clear();
    EXPECT_FALSE(app->SaveAllModified());
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("Brevolin can quit once the send has ended"),
              std::string::npos);
    // Closing the main window is quitting.
    boxes.clear();
    EXPECT_FALSE(AfxGetMainWnd()->close());
    EXPECT_TRUE(AfxGetMainWnd()->isVisible());
    EXPECT_EQ(boxes.texts().size(), 1u);
    ASSERT_FALSE(frame.isNull());

    // Abort, and the window still stays until the record the job is on has been dealt with.
    AfxGetMainWnd()->executeCommand(ID_ABORT_SEND);
    boxes.clear();
    EXPECT_FALSE(canCloseDuringSend(*doc, false));
    prompt.answer(IDOK);
    ASSERT_TRUE(waitForEnd(doc));
    // The record the job was on is finished: failed and answered Yes, so still active for the
    // next Send, and unmarked.
    EXPECT_EQ(records(doc)[0].m_active, 1);
    EXPECT_EQ(records(doc)[0].m_marked, 0);
    EXPECT_EQ(records(doc)[2].m_active, 1);
    boxes.clear();
    EXPECT_TRUE(canCloseDuringSend(*doc, true));
    EXPECT_TRUE(boxes.texts().empty());
}

} // namespace

namespace {

BvlMailing fourRecords() {
    BvlMailing m = threeRecords();
    m.records = {CRecordItem("Ann;ann@example.test", 1, 0),
                 CRecordItem("Bob;bob@example.test", 1, 0), CRecordItem("Cy;cy@example.test", 1, 0),
                 CRecordItem("Dee;dee@example.test", 1, 0)};
    return m;
}

} // namespace

TEST_F(SendCommandTest, TheStatusBarShowsRecordsDoneAndTimeLeftAndTheTitleTheCount) {
    SmtpCaptureServer server({"--hold"}); // each message waits until the test has looked
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    CBrevolinDoc* doc = open(fourRecords());
    CStatusBar* bar = AfxGetMainWnd()->frameStatusBar();
    QProgressBar* progress = bar->sendProgressBar();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());

    ASSERT_TRUE(send(doc));
    // What the bar and the title show while each record is on its way, each change once.
    std::vector<int> values;
    std::vector<QString> texts;
    std::vector<QString> titles;
    int maximum = 0;
    for (int done = 0; done < 4; ++done) {
        ASSERT_TRUE(server.waitUntilHeld(done + 1));
        // The bar follows the run on a timer of its own.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return progress->isVisible() && progress->value() == done; }, 10000))
            << done;
        maximum = progress->maximum();
        if (values.empty() || values.back() != progress->value())
            values.push_back(progress->value());
        if (texts.empty() || texts.back() != progress->format())
            texts.push_back(progress->format());
        const QString title = doc->frame()->windowTitle();
        if (titles.empty() || titles.back() != title)
            titles.push_back(title);
        server.release();
    }
    ASSERT_TRUE(waitForEnd(doc));
    EXPECT_EQ(maximum, 4);
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The bar follows the records.
    const auto seen = [&](int done) {
        return std::find(values.begin(), values.end(), done) != values.end();
    };
    EXPECT_GE(int(seen(1)) + int(seen(2)) + int(seen(3)), 2);
    // Before the first record is done the time left is not known; after it, it is.
    EXPECT_TRUE(texts.front() == "0 of 4" || texts.front().contains(" of 4, 0:"))
        << texts.front().toStdString();
    bool timeLeftShown = false;
    for (const QString& text : texts)
        timeLeftShown = timeLeftShown || (text.contains(" of 4, 0:0") && text.endsWith(" left"));
    EXPECT_TRUE(timeLeftShown);
    bool countInTitle = false;
    for (const QString& title : titles)
        countInTitle = countInTitle || title == "list.bvl (1 of 4)" ||
                       title == "list.bvl (2 of 4)" || title == "list.bvl (3 of 4)";
    EXPECT_TRUE(countInTitle);

    // The run has ended: the bar is gone, the title is the mailing's again.
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(doc->frame()->windowTitle(), "list.bvl");
    EXPECT_EQ(server.Messages().size(), 4u);
    // The window's runs go into the send log named in Send Options.
    const std::string log = readFileBytes(config.path() + "/Brevolin.log");
    EXPECT_NE(log.find("\tstart\tmailing=" + doc->pathName().toStdString() + "\tactive=4\t"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\tend\tsent=4\tfailed=0\tended=finished\n"), std::string::npos) << log;
}

TEST_F(SendCommandTest, ALogThatCannotBeWrittenWarnsInTheStatusBarAndTheSendGoesOn) {
    SmtpCaptureServer server({"--hold"});
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    const std::string nowhere = folder.filePath("no/such/folder/send.log").toStdString();
    EXPECT_TRUE(WriteProfileString(profile::LogFileName, nowhere));
    CBrevolinDoc* doc = open(threeRecords());
    CStatusBar* bar = AfxGetMainWnd()->frameStatusBar();
    ASSERT_TRUE(send(doc));
    const QString warning = QString::fromStdString(
        "The send log " + nowhere +
        " cannot be written (No such file or directory); the send goes on without it.");
    // While the first message is on its way.
    ASSERT_TRUE(server.waitUntilHeld(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->sendWarningLabel()->isVisible(); }, 10000));
    EXPECT_EQ(bar->sendWarningLabel()->text(), warning);
    EXPECT_EQ(bar->sendWarningLabel()->textFormat(), Qt::PlainText);
    server.release(2);
    ASSERT_TRUE(waitForEnd(doc));
    EXPECT_EQ(server.WaitForMessages(2).size(), 2u);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>({"Message Sent!"}));
    // Once the bar has gone, the message pane keeps the warning.
    EXPECT_FALSE(bar->sendWarningLabel()->isVisible());
    EXPECT_EQ(statusText(), warning);
}

// Send reads nothing from a configuration folder that others may change, and a stored sender
// that is no address starts no run: the box says why and nothing is sent.
TEST_F(SendCommandTest, APlantedFolderOrSenderStartsNoSend) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    EXPECT_EQ(WriteMailSettings(server.address(), "news@example.test"), 0);
    CBrevolinDoc* doc = open(threeRecords());
    ASSERT_EQ(::chmod(config.path().c_str(), 0777), 0);
    send(doc);
    ASSERT_EQ(::chmod(config.path().c_str(), 0700), 0);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("The configuration folder " + config.path() +
                                    " can be changed by other users"),
              std::string::npos)
        << boxes.texts()[0];
    EXPECT_FALSE(isSendJobRunning(*doc));

    boxes.clear();
    EXPECT_EQ(
        WriteMailSettings(server.address(), "news@example.test>\r\nRCPT TO:<victim@evil.test>"), 0);
    send(doc);
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{
                  "The sender address news@example.test>\\x0D\\x0ARCPT TO:<victim@evil.test> is "
                  "not an e-mail address: it holds a line break. Nothing was sent; correct it in "
                  "Send Options."});
    EXPECT_FALSE(isSendJobRunning(*doc));
    EXPECT_TRUE(server.Messages().empty());
    EXPECT_EQ(records(doc)[0].m_active, 1);
}
