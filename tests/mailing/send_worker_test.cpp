#include "core/mailing/send_exception_prompt.h"
#include "core/mailing/send_progress.h"
#include "core/mailing/send_setup.h"
#include "core/mailing/send_worker.h"
#include "core/platform/messages.h"
#include "core/platform/profile_table.h"
#include "core/platform/window_message.h"
#include "core/records/record_list.h"
#include "core/records/record_list_target.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/socket_library.h"
#include "tests/gensock/loopback.h"
#include "tests/smtp/scripted_peer.h"
#include "tests/support/smtp_capture_server.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

// One mailing's worth of windows on this (the UI) thread, and a worker run against them.
class SendWorkerTest : public ::testing::Test {
protected:
    // The prompt stands in for the question asked after a failed record. It notes the address and
    // the reason, and reads `answer` at the moment it is asked, so a test may set the answer any
    // time before the run.
    void SetUp() override {
        setSocketLibraryDir(BuildDir());
        setSendExceptionPrompt([this](const std::string& address, const std::string& why) {
            asked.push_back(address);
            whys.push_back(why);
            return answer;
        });
    }
    // The prompt holds a pointer to this fixture and is kept outside it, so it has to be taken
    // back before the fixture is destroyed.
    void TearDown() override {
        setSendExceptionPrompt({});
        setSocketLibraryDir({});
    }

    void setRecords(const std::vector<CRecordItem>& items) {
        records.setLoadBuffer(items);
        records.TransferLoadedRecords();
    }

    // The settings the next makeJob gives its job.
    void useServer(const std::string& address) { smtp.mail = {address, "sender@test"}; }

    // A job with the usual values: up to three attempts a record and no pause between them, so
    // that failing runs end quickly. Tests change single members before they pass the job to
    // run(). The settings and shared pointers are copied here, so useServer() or a new report has
    // an effect only when it comes before this call.
    std::unique_ptr<SendJob> makeJob() {
        auto job = std::make_unique<SendJob>();
        job->host = link.ref();
        job->smtp = smtp;
        job->retryCount = 3;
        job->sleepTime = 0;
        job->charsPerLine = 60;
        job->subject = "Hello <%FIELD_Name%>";
        job->body = "Dear <%FIELD_Name%>,\r\nthanks.\r\n";
        job->emailField = "mail";
        job->separator = ";";
        job->fieldList = {"Name", "mail"};
        job->sending = sending;
        job->report = report;
        return job;
    }

    // Runs the job on a worker thread while this thread answers its messages.
    void run(std::unique_ptr<SendJob> job) {
        *sending = 1;
        // Written by the worker and read by the loop below, hence atomic. It turns true after
        // SendThreadProc has returned, so by then the run has nothing more to ask of the windows.
        std::atomic<bool> done{false};
        // release() hands the job over as the raw pointer that SendThreadProc takes. From here on
        // this function must not touch the job; what a test wants to know afterwards comes from
        // the shared report and flag.
        std::thread worker([&, raw = job.release()] {
            SendThreadProc(raw);
            done = true;
        });
        // The windows belong to this thread, so the worker's messages are answered in
        // processEvents. Joining at once instead could leave the worker waiting for an answer that
        // this thread, stuck in join, never gives. The 10 ms limit lets the loop look at `done`
        // again and again.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
    }

    // Puts the two flags of a record into one text, so that a failed check shows both: a delivered
    // record reads "inactive marked", an untouched one "active".
    std::string itemState(int i) const {
        const CRecordItem& r = records.GetRecord(i);
        return std::string(r.m_active ? "active" : "inactive") + (r.m_marked ? " marked" : "");
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse: recordTarget refers to records, windowHost takes the handles of the three windows,
    // and link refers to windowHost. The configuration folder comes first and so outlasts them
    // all.
    ScopedConfigDir config;
    MessageBoxRecorder boxes;
    RecordList records;
    RecordListTarget recordTarget{records};
    std::vector<std::string> statusTexts;
    std::function<void(const std::string&)> onStatus;
    // The status text arrives as a pointer to characters and is copied into a string while the
    // message is being handled. The hook runs after the text is stored, on the test's thread,
    // which lets a test act at an exact point of the run, such as clearing `sending` at the first
    // text.
    MessageTarget status{[this](UINT msg, WPARAM, LPARAM l) -> LRESULT {
        if (msg == WM_SEND_STATUS) {
            statusTexts.emplace_back(reinterpret_cast<const char*>(l));
            if (onStatus)
                onStatus(statusTexts.back());
        }
        return 0;
    }};
    std::vector<std::pair<WPARAM, LPARAM>> templateErrors;
    // Keeps both numbers of a template error as they come: the first is 1 for an error in the
    // subject, the second the position in the template.
    MessageTarget messageView{[this](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_TEMPLATE_ERROR)
            templateErrors.emplace_back(w, l);
        return 0;
    }};
    // The window's host over these three windows, as the mailing window has it.
    WindowSendHost windowHost{status.hwnd(), messageView.hwnd(), recordTarget.hwnd()};
    // link.ref() is what a job carries as its host: the host's address together with a window
    // handle. The link has to live until the run is over.
    SendHostLink link{windowHost};
    SmtpSettings smtp;
    // 1 while a send runs, and 0 once it has ended or is to be aborted. It is shared because the
    // worker and the test both write to it, and the test looks at it after the job has been given
    // away.
    std::shared_ptr<std::atomic<int>> sending = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<SendReport> report = std::make_shared<SendReport>();
    std::vector<std::string> asked;
    std::vector<std::string> whys;
    // IDOK goes on with the next record after a failure, IDCANCEL stops the run.
    int answer = IDOK;
};

} // namespace

// The counts are padded to four places and simply grow beyond that, as 12345 shows. The retry
// number is padded to two, so "1st" has one more blank before it than "11th". A retry of 0 adds no
// ordinal but leaves the blank after "failed".
TEST(FormatProgress, CountsAndOrdinals) {
    struct Case {
        int sent, failed, retry;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, "   0 msg. sent    0 msg. failed "},
        {12, 3, 1, "  12 msg. sent    3 msg. failed  1st retry"},
        {1, 0, 2, "   1 msg. sent    0 msg. failed  2nd retry"},
        {0, 1, 3, "   0 msg. sent    1 msg. failed  3rd retry"},
        {0, 0, 4, "   0 msg. sent    0 msg. failed  4th retry"},
        {0, 0, 11, "   0 msg. sent    0 msg. failed 11th retry"},
        {0, 0, 12, "   0 msg. sent    0 msg. failed 12th retry"},
        {0, 0, 21, "   0 msg. sent    0 msg. failed 21th retry"},
        {12345, 0, 0, "12345 msg. sent    0 msg. failed "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatProgress(c.sent, c.failed, c.retry), c.text);
}

TEST(EndOfRunText, EachWayARunEndsIsSaidAsItIs) {
    ScopedConfigDir config;
    struct Case {
        RunOutcome run;
        std::string text;
    };
    // Each case sets just the members that differ from an empty outcome. When a run stopped for
    // all records, the wording depends on whether anything was sent before. The reason gets a
    // closing full stop only if it lacks one: compare "Nothing was sent." with "x:25". After an
    // answer of No with two messages sent, the text gives the count of failures and leaves the
    // reason out.
    const Case cases[] = {
        {{.noActiveRecord = true}, "There is no active record to send."},
        {{.sent = 3}, "Message Sent!"},
        {{.failed = 1,
          .stoppedForAll = true,
          .why = "no TLS: wrong version number. Nothing was sent."},
         "No message was sent: no TLS: wrong version number. Nothing was sent.\nThe records not "
         "sent are still active, and Send tries them again."},
        {{.sent = 2, .failed = 1, .stoppedForAll = true, .why = "connection refused by x:25"},
         "Sending stopped after 2 messages: connection refused by x:25.\nThe records not sent are "
         "still active, and Send tries them again."},
        {{.sent = 2, .failed = 3, .answeredNo = true, .why = "550 no"},
         "Error while sending the message..\n3 records could not be sent; they are still active, "
         "and Send tries them again."},
        {{.sent = 2, .skipped = 1},
         "Message sent, but not to all selected destinations.\nRecords left out "
         "for want of a valid address: 1."},
        {{.sent = 4, .dryRunTarget = "/tmp/out"}, "4 messages written to /tmp/out"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(endOfRunText(c.run), c.text);
}

// Reading a setting that is not there yields 60 and also stores it. The second check proves the
// storing, since it would get its own default of -1 if the entry were still missing. A value
// written later then takes the place of the 60.
TEST(GetCharsPerLine, ReadsAndWritesBack) {
    ScopedConfigDir config;
    EXPECT_EQ(GetCharsPerLine(), 60);
    EXPECT_EQ(GetProfileInt("Formatting", "CharsPerLine", -1), 60);
    EXPECT_TRUE(WriteProfileInt(profile::CharsPerLine, 72));
    EXPECT_EQ(GetCharsPerLine(), 72);
}

// Ann is inactive, and the second record is active but empty, which does not count as a record to
// send. The run ends before any delivery, so it does not matter that the address given leads to no
// server.
TEST_F(SendWorkerTest, NoActiveRecordEndsAtOnceSayingSo) {
    setRecords({{"Ann;ann@x.test", 0, 0}, {"", 1, 0}});
    useServer("127.0.0.1:1");
    run(makeJob());
    // Not "Message Sent!": nothing was.
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"There is no active record to send."});
    EXPECT_TRUE(report->nothingToSend);
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_EQ(*sending, 0);
    // -1 means that the cursor stands on no record, so the next run starts from the top of the
    // list.
    EXPECT_EQ(records.GetSendCursor(), -1);
}

// Bob is inactive and is passed over without a status text, although he stands between two records
// that are sent. Delivery takes a record's active flag away and marks it; that is what keeps a
// second Send from mailing the same people again.
TEST_F(SendWorkerTest, DeliversMergedMessagesMarksAndDeactivates) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;b ob@x.test", 0, 0}, {"Cy;cy@x.test", 1, 0}});
    run(makeJob());

    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Message Sent!"});
    EXPECT_EQ(itemState(0), "inactive marked");
    EXPECT_EQ(itemState(1), "inactive");
    EXPECT_EQ(itemState(2), "inactive marked");
    // There are two texts for each delivered record: one before the attempt with the counts so
    // far, and one after it with the new count.
    EXPECT_EQ(statusTexts, (std::vector<std::string>{
                               "Sending to ann@x.test   0 msg. sent    0 msg. failed ",
                               "Sending to ann@x.test   1 msg. sent    0 msg. failed ",
                               "Sending to cy@x.test   1 msg. sent    0 msg. failed ",
                               "Sending to cy@x.test   2 msg. sent    0 msg. failed ",
                           }));
    const auto messages = server.WaitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"ann@x.test"});
    EXPECT_EQ(messages[0].mailFrom, "sender@test");
    EXPECT_NE(messages[0].data.find("Subject: Hello Ann\r\n"), std::string::npos);
    // The empty line before "Dear" ends the headers, so this also shows that the merged body
    // starts right where it should.
    EXPECT_NE(messages[0].data.find("\r\n\r\nDear Ann,\r\nthanks.\r\n"), std::string::npos);
    EXPECT_NE(messages[1].data.find("Dear Cy,"), std::string::npos);
    EXPECT_EQ(report->end, SendReport::End::Finished);
    EXPECT_EQ(report->sent, 2);
}

TEST_F(SendWorkerTest, AClosedPortEndsTheRunAfterTheFirstRecordsAttemptsAndEveryRecordStaysActive) {
    // The listener refuses connections on an address that is known to be its own, so the reason in
    // the texts below can be compared word for word.
    CLoopbackListener closed(false); // refuses every connection
    useServer(closed.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
    // IDOK would let the run continue if the question were asked. That the run still stops after
    // Ann shows that the kind of failure decided it, and not an answer.
    answer = IDOK;
    run(makeJob());

    // Every record would fail the same way: nobody is asked, nothing more is tried.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(itemState(0), "active");
    EXPECT_EQ(itemState(1), "active");
    const std::string why = " (connection refused by " + closed.address() + ")";
    // The first text comes before any attempt. Three attempts follow, and the ordinal counts the
    // ones that have failed so far. The last text repeats "3rd retry" because it reports the same
    // state with the record now counted as failed.
    EXPECT_EQ(statusTexts,
              (std::vector<std::string>{
                  "Sending to ann@x.test   0 msg. sent    0 msg. failed ",
                  "Sending to ann@x.test   0 msg. sent    0 msg. failed  1st retry" + why,
                  "Sending to ann@x.test   0 msg. sent    0 msg. failed  2nd retry" + why,
                  "Sending to ann@x.test   0 msg. sent    0 msg. failed  3rd retry" + why,
                  "Sending to ann@x.test   0 msg. sent    1 msg. failed  3rd retry" + why,
              }));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{
                                 "No message was sent: connection refused by " + closed.address() +
                                 ".\nThe records not sent are still active, and Send tries them "
                                 "again."});
    EXPECT_EQ(report->failed, 1);
    EXPECT_EQ(report->end, SendReport::End::StoppedAfterFailure);
}

TEST_F(SendWorkerTest, ARefusedRecipientFailsAtOnceIsAskedAboutWithTheReasonAndStaysActive) {
    // The server turns down this one recipient and takes the others, so the run has both a failure
    // and a success.
    SmtpCaptureServer server(QStringList{"--refuse", "ann@x.test"});
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
    answer = IDOK;
    run(makeJob());

    const std::string refusal = "550 5.1.1 <ann@x.test>: Recipient address rejected";
    EXPECT_EQ(asked, std::vector<std::string>{"ann@x.test"});
    EXPECT_EQ(whys, std::vector<std::string>{refusal});
    EXPECT_EQ(itemState(0), "active");
    EXPECT_EQ(itemState(1), "inactive marked");
    // A refusal for good gets no second attempt.
    EXPECT_EQ(statusTexts[1],
              "Sending to ann@x.test   0 msg. sent    1 msg. failed  (" + refusal + ")");
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"Message sent, but not to all selected destinations.\n1 "
                                       "record could not be sent; it is still active, and Send "
                                       "tries it again."});
    EXPECT_EQ(report->failed, 1);
    EXPECT_EQ(report->sent, 1);
}

// The blank makes Bob's address invalid. Without this option a blank is dropped and the mail goes
// out, as the test without fields shows; with it the record is left out before any attempt. It
// counts as skipped, not as failed, so nobody is asked about it and it stays active.
TEST_F(SendWorkerTest, RecordsWithoutAValidAddressAreLeftAsTheyAreWhenTheJobSaysSo) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;b ob@x.test", 1, 0}, {"Cy;cy@x.test", 1, 0}});
    auto job = makeJob();
    job->skipInvalidRecipients = true;
    run(std::move(job));
    EXPECT_EQ(itemState(0), "inactive marked");
    EXPECT_EQ(itemState(1), "active");
    EXPECT_EQ(itemState(2), "inactive marked");
    EXPECT_EQ(server.WaitForMessages(2).size(), 2u);
    EXPECT_EQ(report->sent, 2);
    EXPECT_EQ(report->skipped, 1);
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"Message sent, but not to all selected destinations.\n"
                                       "Records left out for want of a valid address: 1."});
}

// With no attempt allowed there is no reply and no client error to quote, so each record fails
// without a reason in its status text. The question is still asked for both records, and the
// default answer IDOK carries the run from Ann to Bob.
TEST_F(SendWorkerTest, RetryCountZeroMakesNoAttemptAndFailsEveryRecord) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
    auto job = makeJob();
    job->retryCount = 0;
    run(std::move(job));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(statusTexts[1], "Sending to ann@x.test   0 msg. sent    1 msg. failed ");
    EXPECT_TRUE(server.Messages().empty());
    EXPECT_EQ(itemState(0), "active");
    EXPECT_EQ(itemState(1), "active");
    // The last box says why, where no failure could.
    EXPECT_EQ(
        boxes.texts(),
        std::vector<std::string>{
            "No message was sent: no attempt was made: the retry count is 0.\n2 records could "
            "not be sent; they are still active, and Send tries them again."});
}

// Here the user ends the run: Ann is refused, the question is answered with IDCANCEL, and Bob is
// never tried. As nothing was sent at all, the closing box gives the refusal as the reason, which
// it would not do after a partial success.
TEST_F(SendWorkerTest, NoAfterAFailureStopsAndLeavesTheRecordsAsTheyWere) {
    SmtpCaptureServer server(QStringList{"--refuse", "ann@x.test"});
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
    answer = IDCANCEL;
    auto job = makeJob();
    job->retryCount = 1;
    run(std::move(job));
    EXPECT_EQ(asked, std::vector<std::string>{"ann@x.test"});
    EXPECT_EQ(itemState(0), "active");
    EXPECT_EQ(itemState(1), "active");
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{
                                 "No message was sent: 550 5.1.1 <ann@x.test>: Recipient address "
                                 "rejected.\n1 record could not be sent; it is still active, and "
                                 "Send tries it again."});
    // The cursor is reset on this way out too, so the next Send begins with Ann again.
    EXPECT_EQ(records.GetSendCursor(), -1);
    EXPECT_EQ(report->end, SendReport::End::StoppedAfterFailure);
    // The record that was answered No failed like any other.
    EXPECT_EQ(report->failed, 1);
    EXPECT_EQ(report->sent, 0);
}

TEST_F(SendWorkerTest, AbortFinishesTheCurrentRecordThenShowsBothBoxes) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
    // The first status text comes before Ann's attempt. Clearing the flag there shows that a
    // record already begun is carried through and marked; the flag then keeps Bob from being
    // started. A stop halfway could leave a record active although its mail had gone out.
    onStatus = [this](const std::string&) { *sending = 0; }; // Abort send during the first
    run(makeJob());
    EXPECT_EQ(itemState(0), "inactive marked");
    EXPECT_EQ(itemState(1), "active");
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{"Send aborted at user request", "Message Sent!"}));
    EXPECT_EQ(server.WaitForMessages(1).size(), 1u);
    EXPECT_EQ(report->end, SendReport::End::Aborted);
}

// With an empty field list the whole line of the record is the address, and the blank in it is
// removed before sending. There are no fields to merge, so the templates are not parsed: even the
// unclosed "<%BAD" goes out as it stands and raises no template error.
TEST_F(SendWorkerTest, WithoutFieldsTheRecordLineIsTheRecipientAndTemplatesGoUnmerged) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"ann @x.test", 1, 0}});
    auto job = makeJob();
    job->fieldList.clear();
    job->subject = "Hi <%BAD";
    job->body = "Body <%FIELD_Name%>\r\n";
    run(std::move(job));
    const auto messages = server.WaitForMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"ann@x.test"});
    EXPECT_NE(messages[0].data.find("Subject: Hi <%BAD\r\n"), std::string::npos);
    EXPECT_NE(messages[0].data.find("Body <%FIELD_Name%>\r\n"), std::string::npos);
    EXPECT_TRUE(templateErrors.empty());
}

// An unknown field in the subject ends the run before the first record. The position counts from 0
// and points to the name behind the opening sign: in "Hi <%FIELD_Nobody%>" the sign stands at 3
// and 4, so the error is at 5.
TEST_F(SendWorkerTest, TemplateErrorInTheSubjectSendsNothing) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}});
    auto job = makeJob();
    job->subject = "Hi <%FIELD_Nobody%>";
    run(std::move(job));
    ASSERT_EQ(templateErrors.size(), 1u);
    // 1 says that the error is in the subject and not in the body.
    EXPECT_EQ(templateErrors[0].first, 1u);
    EXPECT_EQ(templateErrors[0].second, 5);
    ASSERT_EQ(boxes.texts().size(), 1u); // the template's own error box, nothing more
    EXPECT_EQ(boxes.texts()[0], "Wrong field name, at position 5 (Nobody).");
    EXPECT_EQ(itemState(0), "active");
    EXPECT_EQ(*sending, 0);
    EXPECT_TRUE(statusTexts.empty());
    // The mail mutex was never taken.
    MutexLock lock;
    // A timeout of 0 does not wait, so this succeeds only if nobody holds the mutex at this
    // moment.
    EXPECT_EQ(NamedMutex::create(kMailMutexName)->wait(0, lock), NamedMutex::WaitResult::Acquired);
}

// This thread holds the mail mutex for the whole test, as `held` lives to its end, and the job
// runs on another thread, so it cannot get in. The short timeout from the profile keeps the test
// brief. The record stays active, because giving up comes before any delivery.
TEST_F(SendWorkerTest, SecondJobWaitsForTheMutexAndGivesUp) {
    EXPECT_TRUE(WriteProfileInt(profile::MailMutexTimeout, 150));
    setRecords({{"Ann;ann@x.test", 1, 0}});
    useServer("127.0.0.1:1");
    auto mutex = NamedMutex::create(kMailMutexName);
    MutexLock held;
    ASSERT_EQ(mutex->wait(0, held), NamedMutex::WaitResult::Acquired);
    run(makeJob());
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"Could not send the mail (no mutex available)."});
    EXPECT_EQ(itemState(0), "active");
    EXPECT_EQ(*sending, 0);
    // The run read the setting and left it at its value.
    EXPECT_EQ(GetProfileInt("MailMutex", "Timeout", -1), 150);
    EXPECT_EQ(report->end, SendReport::End::NoMutex);
}

TEST_F(SendWorkerTest, TheSharedSetUpTakesTheProfileAndTheCompletionGetsTheReport) {
    EXPECT_TRUE(WriteProfileInt(profile::RetryCount, 2));
    EXPECT_TRUE(WriteProfileInt(profile::SleepTime, 0));
    // In order: subject, body, address field, separator, field names, characters per line and the
    // folder for files. The checks below follow each of them into the job.
    MergeSettings merge{"Hi <%FIELD_Name%>", "Body", "mail", ";", {"Name", "mail"}, 40, "/m"};
    auto flag = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<SendJob> job =
        buildSendJob(link.ref(), merge, {{"relay.test:25", "me@relay.test"}, "pw"}, flag);
    EXPECT_EQ(job->host.host, &windowHost);
    EXPECT_EQ(job->host.hwnd, link.ref().hwnd);
    EXPECT_EQ(job->smtp.mail.server, "relay.test:25");
    EXPECT_EQ(job->smtp.mail.sender, "me@relay.test");
    EXPECT_EQ(job->smtp.password, "pw");
    EXPECT_EQ(job->retryCount, 2);
    EXPECT_EQ(job->sleepTime, 0);
    EXPECT_EQ(job->charsPerLine, 40);
    EXPECT_EQ(job->subject, "Hi <%FIELD_Name%>");
    EXPECT_EQ(job->body, "Body");
    EXPECT_EQ(job->emailField, "mail");
    EXPECT_EQ(job->separator, ";");
    EXPECT_EQ(job->fieldList, (std::vector<std::string>{"Name", "mail"}));
    EXPECT_EQ(job->fileFolder, "/m");
    EXPECT_EQ(job->sending, flag);
    // buildSendJob itself raises the flag, before there is a thread. A caller can therefore see a
    // send as running from this point on.
    EXPECT_EQ(*flag, 1);
    ASSERT_NE(job->report, nullptr);
    // No pace limit and the log beside the profile unless the settings say otherwise; both
    // entries exist afterwards.
    EXPECT_EQ(job->messagesPerMinute, 0);
    EXPECT_EQ(job->logPath, config.path() + "/Brevolin.log");
    // The default of -1 would come back if the entry did not exist, so a 0 proves that
    // buildSendJob wrote it.
    EXPECT_EQ(GetProfileInt("Send Options", "Messages per minute", -1), 0);
    EXPECT_EQ(GetProfileString("Log File", "File Name", ""), "Brevolin.log");

    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
    std::vector<std::string> delivered;
    // A delivery function in the job takes the place of the mail conversation, so relay.test is
    // never contacted and the test sees exactly what would be sent.
    job->deliver = [&](const std::string& to, const std::string& subject, const std::string&,
                       const MessageExtras&) {
        delivered.push_back(to + " " + subject);
        // A 450 is a refusal for now, so it is tried again up to the retry count of 2, and Bob
        // turns up twice in `delivered`. The flag ties the refusal to this recipient; a failure
        // that concerned every record would end the run as stopped and not as finished.
        SmtpResult refused = SmtpResult::failure(SmtpPhase::Envelope, 450, "450 later");
        refused.recipientDependent = true;
        return to == "ann@x.test" ? SmtpResult::success(250, "250 ok") : refused;
    };
    answer = IDOK;
    std::atomic<bool> done{false};
    int sent = -1;
    int failed = -1;
    SendReport::End end = SendReport::End::Running;
    // The completion copies what it needs out of the report and sets `done` last. The loop below
    // waits for that atomic flag, so the plain variables are complete when this thread reads them.
    std::thread worker = startSendWorker(std::move(job), [&](const SendReport& r) {
        sent = r.sent;
        failed = r.failed;
        end = r.end;
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(end, SendReport::End::Finished);
    EXPECT_EQ(*flag, 0);
    EXPECT_EQ(delivered, (std::vector<std::string>{"ann@x.test Hi Ann", "bob@x.test Hi Bob",
                                                   "bob@x.test Hi Bob"}));
    // Without overrides the settings are written back unchanged; with them they are left alone.
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 2);
    // These values differ both from the defaults and from the overrides further down, so each
    // later check tells which of the three sources was used.
    EXPECT_TRUE(WriteProfileInt(profile::RetryCount, 5));
    EXPECT_TRUE(WriteProfileInt(profile::MessagesPerMinute, 60));
    EXPECT_TRUE(WriteProfileString(profile::LogFileName, "/var/log/brevolin.log"));
    // There is no entry for this setting yet, so the default of 100 applies. The entry written
    // next then replaces it.
    EXPECT_EQ(buildSendJob({}, merge, {})->messagesPerConnection, 100);
    EXPECT_TRUE(WriteProfileInt(profile::MessagesPerConnection, 1));
    std::unique_ptr<SendJob> fromProfile = buildSendJob({}, merge, {});
    EXPECT_EQ(fromProfile->messagesPerMinute, 60);
    EXPECT_EQ(fromProfile->messagesPerConnection, 1);
    EXPECT_EQ(fromProfile->logPath, "/var/log/brevolin.log");
    // The overrides are, in order, retry count, pause, messages a minute, log path and messages
    // per connection. An empty log path counts as given and does not fall back to the profile. As
    // no flag is passed, the job makes one of its own and raises it.
    std::unique_ptr<SendJob> given = buildSendJob({}, merge, {}, nullptr, {7, 1, 30, "", 20});
    EXPECT_EQ(given->retryCount, 7);
    EXPECT_EQ(given->sleepTime, 1);
    EXPECT_EQ(given->messagesPerMinute, 30);
    EXPECT_EQ(given->logPath, "");
    EXPECT_EQ(given->messagesPerConnection, 20);
    EXPECT_EQ(*given->sending, 1);
    // The profile still has 5 and 0, not the 7 and 1 of the overrides: values given for one send
    // do not become the stored settings.
    EXPECT_EQ(GetProfileInt(profile::RetryCount), 5);
    EXPECT_EQ(GetProfileInt(profile::SleepTime), 0);
}

namespace {

// Returns the lines of a log without their time stamps, which differ from run to run. For
// "T1\tstart\nT2\tend\n" it gives "start" and "end"; the final line feed adds no empty entry,
// since the loop stops at the end of the text. A line without a tab is kept whole, because npos +
// 1 is 0.
std::vector<std::string> logEvents(const std::string& path) {
    std::vector<std::string> out;
    const std::string text = readFileBytes(path);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        const std::string line = text.substr(at, lf - at);
        // Without the time stamp before the first tab.
        out.push_back(line.substr(line.find('\t') + 1));
        // A last line without a line feed must end the loop here: npos + 1 wraps to 0, and the
        // text would be read from the start again without end.
        if (lf == std::string::npos)
            break;
        at = lf + 1;
    }
    return out;
}

} // namespace

// One line for the start, one for each attempt and one for the end. Bob has a single attempt
// although two are allowed, because a 550 is a refusal for good. The reply is logged on success as
// well, so the log can later show what the server said about any address.
TEST_F(SendWorkerTest, TheLogHoldsTheRunEveryAttemptWithTheServersReplyAndTheEnd) {
    SmtpCaptureServer server(QStringList{"--refuse", "bob@x.test"});
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}, {"Cy;cy@x.test", 1, 0}});
    answer = IDOK;
    auto job = makeJob();
    job->retryCount = 2;
    job->logPath = config.path() + "/send.log";
    job->mailingName = "/home/ann/list.bvl";
    // The count is handed in with the job and not taken from the list. It comes out again as
    // active=3 in the start line and as the total of the report.
    job->activeRecords = 3;
    run(std::move(job));

    const std::string start =
        "start\tmailing=/home/ann/list.bvl\tactive=3\tserver=" + server.address();
    EXPECT_EQ(logEvents(config.path() + "/send.log"),
              (std::vector<std::string>{
                  start,
                  "attempt\tto=ann@x.test\ttry=1/2\tresult=sent\treply=250 Message accepted for "
                  "delivery",
                  "attempt\tto=bob@x.test\ttry=1/2\tresult=failed\treply=550 5.1.1 <bob@x.test>: "
                  "Recipient address rejected",
                  "attempt\tto=cy@x.test\ttry=1/2\tresult=sent\treply=250 Message accepted for "
                  "delivery",
                  "end\tsent=2\tfailed=1\tended=finished",
              }));
    EXPECT_FALSE(report->logFailed);
    EXPECT_EQ(report->total, 3);
    // Nothing of the message goes into the log.
    EXPECT_EQ(readFileBytes(config.path() + "/send.log").find("Dear"), std::string::npos);
}

// Both runs write to one file, which shows that a log is appended to and not begun anew. The first
// run fails to connect, the second has a field name in its subject that does not exist.
TEST_F(SendWorkerTest, EachWayARunEndsIsLogged) {
    CLoopbackListener closed(false);
    useServer(closed.address());
    setRecords({{"Ann;ann@x.test", 1, 0}});
    const std::string path = config.path() + "/ends.log";

    answer = IDCANCEL; // No after the failure
    auto stopped = makeJob();
    stopped->retryCount = 1;
    stopped->logPath = path;
    run(std::move(stopped));

    auto broken = makeJob();
    broken->subject = "Hello <%FIELD_Nobody%>";
    broken->logPath = path;
    run(std::move(broken));

    const std::vector<std::string> events = logEvents(path);
    // Three lines from the first run (start, attempt, end) and two from the second (start, end),
    // whose template error comes before any attempt.
    ASSERT_EQ(events.size(), 5u);
    // No connection: no reply to log, the client's reason instead.
    EXPECT_EQ(events[1], "attempt\tto=ann@x.test\ttry=1/1\tresult=failed\treply=\twhy=connection "
                         "refused by " +
                             closed.address());
    EXPECT_EQ(events[2], "end\tsent=0\tfailed=1\tended=stopped");
    // Both jobs use the same report, yet this line has no failures: the counts of the first run do
    // not carry over into the second.
    EXPECT_EQ(events[4], "end\tsent=0\tfailed=0\tended=template-error");
}

TEST_F(SendWorkerTest, ALogOrStatusThatCannotBeWrittenIsReportedAndTheRunStillDelivers) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    // The folder does not exist, so neither file can be created in it. The send must not depend on
    // either of them.
    const std::string missing = config.path() + "/no/such/folder/";
    const struct {
        bool log;
        std::string warning;
    } cases[] = {
        {true, "The send log " + missing + "send.log cannot be written"},
        {false, "The send status " + missing +
                    "list.bvl.status cannot be written; the send goes "
                    "on without it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        // A new report for each case, made before makeJob copies the pointer. Otherwise the
        // warning of the first case would still be there and the second could pass without one of
        // its own.
        report = std::make_shared<SendReport>();
        setRecords({{"Ann;ann@x.test", 1, 0}, {"Cy;cy@x.test", 1, 0}});
        auto job = makeJob();
        (c.log ? job->logPath : job->statusPath) =
            missing + (c.log ? "send.log" : "list.bvl.status");
        run(std::move(job));
        EXPECT_TRUE(report->logFailed);
        // Just the beginning is compared, so anything the warning adds after it does not matter
        // here.
        EXPECT_EQ(report->logWarning.substr(0, c.warning.size()), c.warning);
        EXPECT_EQ(report->end, SendReport::End::Finished);
        EXPECT_EQ(report->sent, 2);
        EXPECT_EQ(itemState(1), "inactive marked");
    }
    // Two cases with two records each: all four messages arrived.
    EXPECT_EQ(server.WaitForMessages(4).size(), 4u);
}

TEST_F(SendWorkerTest, APaceOf300AMinuteSpacesDeliveriesByAFifthOfASecond) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords(
        {{"A;a@x.test", 1, 0}, {"B;b@x.test", 1, 0}, {"C;c@x.test", 1, 0}, {"D;d@x.test", 1, 0}});
    auto job = makeJob();
    job->messagesPerMinute = 300;
    run(std::move(job));
    // 60 000 ms shared among 300 messages makes 200 ms from one start to the next.
    EXPECT_EQ(report->paceSpacingMs, 200);
    const auto messages = server.WaitForMessages(4);
    ASSERT_EQ(messages.size(), 4u);
    // The worker spaces the starts of its deliveries; each conversation then takes its own few
    // milliseconds until the server has stored the message (the first one's also the connection
    // and the greeting), so single gaps vary by up to a tenth of a second on a busy machine.
    for (std::size_t i = 1; i < messages.size(); ++i) {
        const std::int64_t gap = messages[i].arrivedMs - messages[i - 1].arrivedMs;
        EXPECT_GE(gap, 100) << "between messages " << i - 1 << " and " << i;
    }
    const std::int64_t spread = messages.back().arrivedMs - messages.front().arrivedMs;
    // Four messages have three gaps, nominally 600 ms together. Asking for 450 leaves room for a
    // slow first conversation, while a run without a pace would finish far below it. There is no
    // upper limit, so a busy machine cannot fail the test.
    EXPECT_GE(spread, 3 * 150);
}

TEST_F(SendWorkerTest, AbortWhileThePaceHoldsTheNextRecordLeavesItUntouched) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
    auto job = makeJob();
    job->messagesPerMinute = 1; // Bob would wait a minute
    // Abort send once Ann's message is in and the worker waits for Bob's turn.
    std::thread user([&] {
        // The thread starts before run() sets the flag to 1, so clearing the flag too early would
        // be undone. Waiting for Ann's message makes sure that the run is well under way.
        server.WaitForMessages(1);
        // Gives the worker time to finish with Ann and to enter the wait for Bob's turn, which is
        // the place where the abort should reach it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        *sending = 0;
    });
    const auto start = std::chrono::steady_clock::now();
    run(std::move(job));
    user.join();
    // Far less than the minute that Bob would have to wait, so the wait must have been broken off.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(itemState(0), "inactive marked");
    EXPECT_EQ(itemState(1), "active");
    EXPECT_EQ(report->end, SendReport::End::Aborted);
    EXPECT_EQ(server.WaitForMessages(1).size(), 1u);
}

// A refusal for the server's own limit ("too much mail", "too many logins") says nothing about
// the record: it waits the pause, goes again on a new connection, and the attempt does not count,
// so a record with a single attempt still gets through.
TEST_F(SendWorkerTest, AServersLimitWaitsThePauseAndTriesTheRecordAgainOnANewConnection) {
    // The server turns down one message for its limit and accepts mail after that.
    SmtpCaptureServer server(QStringList{"--limit", "1"});
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
    auto job = makeJob();
    // With a single attempt allowed, any attempt that counted would make Ann fail. She is still
    // sent, and the log shows try=1/1 for both of her attempts, so the one that met the limit was
    // not counted.
    job->retryCount = 1;
    job->sleepTime = 1;
    job->logPath = config.path() + "/limit.log";
    run(std::move(job));

    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Message Sent!"});
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(report->sent, 2);
    EXPECT_EQ(report->failed, 0);
    EXPECT_EQ(itemState(0), "inactive marked");
    EXPECT_EQ(itemState(1), "inactive marked");
    EXPECT_NE(std::find(statusTexts.begin(), statusTexts.end(),
                        "The mail server set a limit (450 4.7.1 Error: too much mail from "
                        "127.0.0.1): ann@x.test is tried again on a new connection in 1 s."),
              statusTexts.end());
    const auto messages = server.WaitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    // The refused MAIL came over the first connection; Ann's message and Bob's over the second.
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"ann@x.test"});
    // Ann's message arrives over the second connection, since the worker gave up the first one
    // after the limit. Bob's uses the same second connection, so a new one is opened because of
    // the limit and not for each record.
    EXPECT_EQ(messages[0].parsed.at("connection"), "2");
    EXPECT_EQ(messages[1].parsed.at("connection"), "2");
    EXPECT_EQ(logEvents(config.path() + "/limit.log"),
              (std::vector<std::string>{
                  "start\tmailing=\tactive=0\tserver=" + server.address(),
                  "attempt\tto=ann@x.test\ttry=1/1\tresult=failed\treply=450 4.7.1 Error: too "
                  "much mail from 127.0.0.1",
                  "attempt\tto=ann@x.test\ttry=1/1\tresult=sent\treply=250 Message accepted for "
                  "delivery",
                  "attempt\tto=bob@x.test\ttry=1/1\tresult=sent\treply=250 Message accepted for "
                  "delivery",
                  "end\tsent=2\tfailed=0\tended=finished",
              }));
}

// Abort send while a record waits for the server's limit ends the wait at once and leaves the
// record as it was: not failed, not asked about, still active for the next Send.
TEST_F(SendWorkerTest, AbortDuringTheWaitForAServersLimitEndsItAtOnce) {
    // The limit is set high enough to be met at the first attempt and again, should the worker try
    // once more; no message gets through.
    SmtpCaptureServer server(QStringList{"--limit", "100"});
    ASSERT_TRUE(server.started());
    useServer(server.address());
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
    auto job = makeJob();
    job->sleepTime = 600; // a wait the test must not sit out
    bool waiting = false;
    onStatus = [&](const std::string& text) {
        // rfind with a start of 0 looks at the beginning of the text alone. This text is shown
        // when the wait begins, so the flag is cleared at just that point.
        if (text.rfind("The mail server set a limit (", 0) == 0) {
            waiting = true;
            *sending = 0; // Abort send
        }
    };
    const auto start = std::chrono::steady_clock::now();
    run(std::move(job));
    // Without this check the test could pass for the wrong reason, with the run ending before it
    // ever came to the wait.
    EXPECT_TRUE(waiting);
    // The pause is 600 s, so an end within 30 s means that the wait was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(report->end, SendReport::End::Aborted);
    EXPECT_EQ(report->sent, 0);
    EXPECT_EQ(report->failed, 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(itemState(0), "active");
    EXPECT_EQ(itemState(1), "active");
    EXPECT_TRUE(server.Messages().empty());
}

// The console's kind of host: it tells the next record without moving the cursor, so the worker
// may merge it ahead and stream its envelope.
class PeekingHost final : public SendHost {
public:
    // Both arguments are held by reference and not owned; they must outlive this object and any
    // run that uses it.
    PeekingHost(SendHost& host, const RecordList& records) : m_host(host), m_records(records) {}
    bool nextRecord(std::string& text) override { return m_host.nextRecord(text); }
    // Reads the list directly and leaves the cursor alone, so a later nextRecord still returns the
    // same record. When there is none, `text` stays as it was and the answer is false.
    bool peekNextRecord(std::string& text) override {
        const CRecordItem* record = m_records.peekNextRecord();
        if (record)
            text = record->m_text;
        return record != nullptr;
    }
    void resetCursor() override { m_host.resetCursor(); }
    void recordDone(bool delivered) override { m_host.recordDone(delivered); }
    void showStatus(const std::string& text) override { m_host.showStatus(text); }
    void templateError(bool inSubject, std::size_t position) override {
        m_host.templateError(inSubject, position);
    }

private:
    SendHost& m_host;
    const RecordList& m_records;
};

// Streaming is the worker's choice: with a host that tells the next record and no pace limit,
// Bob's envelope goes with the end of Ann's message, before Ann's verdict (which here never
// comes); a pace limit keeps the records apart, and Bob's envelope waits for Ann's turn to end.
// Either way Ann's failure is Ann's, and Bob, whose text never went, is left as he was.
TEST_F(SendWorkerTest, TheNextRecordsEnvelopeGoesWithTheEndOfDataOnlyWithoutAPaceLimit) {
    for (const int rate : {0, 600}) {
        SCOPED_TRACE("messages a minute " + std::to_string(rate));
        ::setenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS", "300", 1);
        PeerScript script;
        // The peer offers PIPELINING, which is what allows commands to be sent ahead of the
        // replies to earlier ones.
        script.ehlo = "250-peer.test\r\n250 PIPELINING\r\n";
        // After the dot that ends Ann's text the peer falls silent. The worker gets no verdict and
        // gives up after the socket timeout, set to 300 ms above so that the test need not wait
        // long.
        script.turns = {{"DOT.", {PeerScript::kSilent}}};
        CScriptedPeer peer(script);
        useServer(peer.address());
        setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
        // Both rounds use the same fixture, so the addresses from the first one have to be
        // cleared. The records are loaded afresh for the same reason.
        asked.clear();
        answer = IDCANCEL; // No after Ann's failure
        PeekingHost host(windowHost, records);
        // The job needs a link to this host in place of the fixture's. Host and link are declared
        // before the job, so they are still alive when run() returns.
        SendHostLink peekLink(host);
        auto job = makeJob();
        job->host = peekLink.ref();
        // The host can tell the next record, and this setting lets the worker ask for it. The pace
        // limit is then the one difference between the two rounds.
        job->lookAhead = true;
        job->retryCount = 1;
        job->messagesPerMinute = rate;
        run(std::move(job));
        // The peer is brought to its end first, so that its list of commands is complete when it
        // is read below.
        peer.Finish();
        ::unsetenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS");
        EXPECT_EQ(asked, std::vector<std::string>{"ann@x.test"});
        EXPECT_EQ(report->failed, 1);
        EXPECT_EQ(itemState(0), "active");
        EXPECT_EQ(itemState(1), "active");
        // The silent peer takes all that follows Ann's text as commands: Bob's text would show.
        std::vector<std::string> verbs;
        for (const std::string& command : peer.commands())
            verbs.push_back(command.substr(0, 4));
        // Without a limit the second MAIL, RCPT and DATA are Bob's, sent along with Ann's text.
        // With 600 a minute, a start every 100 ms, nothing of Bob's is sent, and the connection is
        // closed with QUIT.
        EXPECT_EQ(verbs, rate == 0
                             ? (std::vector<std::string>{"EHLO", "MAIL", "RCPT", "DATA", "MAIL",
                                                         "RCPT", "DATA"})
                             : (std::vector<std::string>{"EHLO", "MAIL", "RCPT", "DATA", "QUIT"}));
        EXPECT_EQ(peer.recipients().back(), rate == 0 ? "bob@x.test" : "ann@x.test");
        // The one message is Ann's. Bob's text was never sent, so he can stay active without the
        // risk of getting the mail twice.
        EXPECT_EQ(peer.messages().size(), 1u);
    }
}

// The settings ask for STARTTLS, and the server does not offer it. Its last reply is then a 250,
// which by itself looks like success, so the log adds the client's own reason behind it.
TEST_F(SendWorkerTest, AFailureTheClientCanExplainIsLoggedBesideTheReply) {
    SmtpCaptureServer server; // offers no STARTTLS
    ASSERT_TRUE(server.started());
    MailSettings settings{server.address(), "sender@test"};
    settings.security = MailSecurity::StartTls;
    smtp.mail = settings;
    setRecords({{"Ann;ann@x.test", 1, 0}});
    auto job = makeJob();
    job->logPath = config.path() + "/why.log";
    run(std::move(job));
    const std::vector<std::string> events = logEvents(config.path() + "/why.log");
    // Start, one attempt and the end: three attempts were allowed, but this failure would be the
    // same each time, so the run stops after the first.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].rfind("attempt\tto=ann@x.test\ttry=1/3\tresult=failed\treply=250", 0), 0u)
        << events[1];
    EXPECT_NE(
        events[1].find("\twhy=The mail server " + server.address() + " does not offer STARTTLS"),
        std::string::npos)
        << events[1];
    EXPECT_EQ(events[2], "end\tsent=0\tfailed=1\tended=stopped");
}

// A crafted template cannot bury the window in boxes: each kind of merge error (its message and
// what it names) is shown once per run; the ones met again go to the status bar and the log.
TEST_F(SendWorkerTest, EachMergeErrorIsShownOncePerRunAndItsRepeatsAreCounted) {
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}, {"Cy;cy@x.test", 1, 0}});
    auto job = makeJob();
    std::string body;
    // Each of these 50 pieces is 27 characters long and names a field that does not exist. The
    // piece for Zip therefore starts at 1350, and its name stands at 1355. The message and the
    // name make the kind of an error, not its position, so the body has two kinds and 51 errors
    // for each record.
    for (int i = 0; i < 50; ++i)
        body += "<%IF Town = \"x\" TEXT \"y\" %>";
    body += "<%IF Zip = \"1\" TEXT \"z\" %>Dear <%FIELD_Name%>\r\n";
    job->body = body;
    job->logPath = config.path() + "/send.log";
    std::vector<std::string> bodies;
    job->deliver = [&](const std::string&, const std::string&, const std::string& text,
                       const MessageExtras&) {
        bodies.push_back(text);
        return SmtpResult::success(250, "250 ok");
    };
    run(std::move(job));

    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Wrong field name, at position 5 (Town).",
                                                       "Wrong field name, at position 1355 (Zip).",
                                                       "Message Sent!"}));
    ASSERT_EQ(bodies.size(), 3u);
    // A piece with an error leaves nothing behind in the text, and the rest of the body is merged
    // as usual.
    EXPECT_EQ(bodies[2], "Dear Cy\r\n");
    // 49 more in the first record, 51 in each later one.
    EXPECT_EQ(report->mergeErrorsAgain, 49 + 51 + 51);
    // The count for Bob includes his very first error at position 5, because that kind had already
    // been shown for Ann.
    EXPECT_EQ(std::count(statusTexts.begin(), statusTexts.end(),
                         "Merge errors met again for bob@x.test: 51 (the first: Wrong field name, "
                         "at position 5 (Town).)"),
              1);
    // 49 + 51 + 51 makes 151. The first repeat of the whole run is the second piece in Ann's body,
    // at 27 + 5 = 32; position 5 was the one shown in a box.
    EXPECT_EQ(sendWarningText(*report),
              "Merge errors met again in this send: 151, each shown once (the first: Wrong field "
              "name, at position 32 (Town).); the send log lists them.");
    const std::vector<std::string> events = logEvents(config.path() + "/send.log");
    // One line for each record that met errors again, not one for each error, so the log stays
    // short.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.starts_with("merge-errors\t"); }),
              3);
}

// A journal that cannot be written stops the run with its reason: not as an abort, and not with
// "Message Sent!".
TEST_F(SendWorkerTest, AHostThatStopsTheRunGivesItsReasonAsTheLastWord) {
    setRecords({{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 1, 0}});
    auto job = makeJob();
    int deliveries = 0;
    job->deliver = [&](const std::string&, const std::string&, const std::string&,
                       const MessageExtras&) {
        ++deliveries;
        return SmtpResult::success(250, "250 ok");
    };
    // As the record list's host does when the journal line of a delivered record fails.
    onStatus = [this](const std::string& text) {
        // This text comes after Ann has been delivered and before Bob is begun, so the stop falls
        // between two records.
        if (text.find("1 msg. sent") != std::string::npos) {
            // The reason goes into the report before the flag is cleared. A cleared flag alone is
            // taken for an abort by the user, so with the order reversed the worker could see the
            // flag before the reason.
            report->stop("the send journal /m/list.bvl.journal cannot be written (No space left "
                         "on device)");
            *sending = 0;
        }
    };
    run(std::move(job));
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{
                                 "The send stopped: the send journal /m/list.bvl.journal cannot be "
                                 "written (No space left on device)."});
    // The flag was cleared just as for an abort, yet the run ends as stopped, because the report
    // holds a reason.
    EXPECT_EQ(report->end, SendReport::End::StoppedAfterFailure);
    // Ann's mail did go out, so she stays marked and inactive in spite of the stop; a later Send
    // takes up with Bob.
    EXPECT_EQ(itemState(0), "inactive marked");
    EXPECT_EQ(itemState(1), "active");
}
