// brevolin-cli end to end: the real program, a real SMTP server on 127.0.0.1, mailing files in a
// temporary folder.
#include "core/mailing/bvl_file.h"
#include "core/mailing/mailing_lock.h"
#include "core/platform/registry.h"
#include "core/smtp/mail_settings.h"
#include "tests/gensock/loopback.h"
#include "tests/support/smtp_capture_server.h"
#include "tests/support/spreadsheet_fixture.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_env.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/stat.h>

namespace {

// Waits until the process has taken the signals sent to it (none is pending any more), so that
// its handler has run.
bool signalTaken(qint64 pid) {
    // Linux lists the signals pending for the whole process in ShdPnd, a hexadecimal mask in which
    // signal n is bit n-1. SIGINT (2) therefore shows as 2, read in base 16 after the seven
    // characters of "ShdPnd:". kill() aims at a process, so its signal appears there and not in
    // SigPnd, which belongs to a single thread.
    const QString status = QStringLiteral("/proc/%1/status").arg(pid);
    // The result is false only when the signal is still pending after ten seconds. A process whose
    // status file cannot be opened counts as having taken its signal, so a caller does not sit out
    // the full wait for a program that has already ended.
    return QTest::qWaitFor(
        [&] {
            // The file is opened afresh at each poll, because the kernel writes out the state of
            // the process when the file is read; one QFile kept open would have to be rewound to
            // see a change.
            QFile file(status);
            if (!file.open(QIODevice::ReadOnly))
                return true; // gone
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.startsWith("ShdPnd:") && line.mid(7).trimmed().toULongLong(nullptr, 16))
                    return false;
            return true;
        },
        10000);
}

// What one finished run of the program left behind. Standard output and standard error stay apart
// because several tests assert that one of them is empty or which of the two carries a text.
struct CliRun {
    // Also the value cli() gives for a run that a signal ended, so a crash cannot pass for one of
    // the numbered exit statuses the tests compare with.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Google Test builds a new object of this fixture for each test, so each test has its own
// configuration folder, its own temporary folder and a fresh mailing of three records. The program
// runs as a child process; the tests look at its exit status and output, at the files it wrote and
// at what the server received.
class CliTest : public ::testing::Test {
protected:
    // Google Test calls this before each test, and tests that loop over rows or signals call it
    // again to restore the mailing. It rewrites the mailing file and nothing else: a journal or a
    // log from the round before stays unless the test or the program removes it.
    void SetUp() override {
        mailingPath = dir.filePath("list.bvl").toStdString();
        BvlMailing m = newBvlMailing(";");
        m.subject = "Hello <%FIELD_Name%>";
        // The second body line begins with a dot, which SMTP doubles in transfer and the receiver
        // takes off again. A slip on either side shows in the body comparisons as a missing or an
        // extra dot.
        m.body = "Dear <%FIELD_Name%>,\r\n.hidden dot\r\n";
        m.emailField = "mail";
        m.fields = {"Name", "mail"};
        // A record is its text, then the active flag, then the marked flag. Bob is inactive and
        // must be passed over by a send, and he stands between the two active ones so that a
        // mix-up of record index and message number comes to light.
        m.records = {{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 0, 0}, {"Cy;cy@x.test", 1, 0}};
        ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    }

    // Starts the program without waiting for its end, for tests that act on it while it runs;
    // cli() builds on it. A failed assertion here returns from this function but not from its
    // caller, since the assertion macros leave the function they stand in.
    void start(QProcess& p, const QStringList& args) {
        // The environment is copied at the time of the call, so a variable a test has set with
        // setenv, such as the password or the shortened socket time-out, reaches this child, and
        // one it has unset no longer does.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the program at the test's own configuration folder. Without this it would read
        // the settings of whoever runs the tests and could write its default send log there.
        env.insert("BREVOLIN_CONFIG_DIR", QString::fromStdString(config.path()));
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(BuildDir() + "/brevolin-cli"), args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    // fileSizeLimit: the child's RLIMIT_FSIZE in bytes (0: none), as a full disk would stop it.
    CliRun cli(const QStringList& args, rlim_t fileSizeLimit = 0) {
        // Runs the program to its end and collects the result. The process object lives only for
        // this call, so nothing of one run carries over to the next except the files in the two
        // folders and the environment variables a test has set.
        QProcess p;
        // The modifier runs in the child between fork and exec. The limit therefore binds the
        // program alone, and the test process can go on writing files of any length.
        if (fileSizeLimit != 0)
            p.setChildProcessModifier([fileSizeLimit] {
                // Soft and hard limit are the same, so the program cannot raise it again. The
                // limit counts the size of each file written, not a total, and leaves pipes alone:
                // the error message still arrives. A write past it fails with "File too large" as
                // long as the program does not die of SIGXFSZ, which is what the tests with a
                // limit rely on.
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        start(p, args);
        CliRun run;
        if (!p.waitForFinished(60000))
            p.kill();
        // exitCode() has a meaning only after a normal exit, hence the look at exitStatus() first.
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // QProcess has been emptying both pipes into its buffers during waitForFinished, so a
        // program with much to say does not block on a full pipe, and the whole text is here
        // afterwards.
        run.out = p.readAllStandardOutput().toStdString();
        run.err = p.readAllStandardError().toStdString();
        return run;
    }

    // "send" with the mailing, the server and our sender, then the extra arguments.
    QStringList sendArgs(const std::string& server, const QStringList& extra = {}) const {
        // The extra arguments come last, so a test adds options after the fixed ones. The sender
        // is given here because no settings are stored unless a test writes them, and a send
        // without a sender is refused with exit status 4.
        return QStringList{"send",     QString::fromStdString(mailingPath),
                           "--server", QString::fromStdString(server),
                           "--sender", "me@x.test"} +
               extra;
    }

    // Writes the bytes as they are and replaces a file that exists. The length comes from the
    // string and not from a terminating zero, so test data with zero bytes inside, such as the
    // UTF-16 and spreadsheet samples, arrives whole.
    static void write(const QString& path, const std::string& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    // Reads the bytes without changing line ends, so expected texts must spell out CR LF. The
    // check is an EXPECT because an ASSERT cannot stand in a function that returns a value; a file
    // that cannot be opened fails the test and reads as empty text.
    static std::string read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }

    // Reads the mailing from disk at each call. What it returns is what the program last saved
    // there, not the object SetUp filled, so a test that wants to see a change has to call it
    // again after the run.
    BvlMailing load() {
        BvlReadResult r = loadBvlFile(mailingPath);
        EXPECT_TRUE(r.ok) << r.error;
        return r.mailing;
    }

    // Taken from here by start(), and also the folder tests change directly, by mode or by owner,
    // to see how a send judges it.
    ScopedConfigDir config;
    // Holds the mailing and whatever a test writes beside it, and is deleted with its content when
    // the fixture goes. Journals, logs and exports therefore need no cleaning up at the end of a
    // test.
    QTemporaryDir dir;
    std::string mailingPath;
};

} // namespace

// Follows the marks through two runs. The first sends to the two active records and saves them as
// inactive and marked; the second reads that file, finds no active record and must neither connect
// nor claim success.
TEST_F(CliTest, SendDeliversWritesMarksBackAndASecondRunSendsNothingMore) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    const QStringList args = sendArgs(server.address());
    CliRun first = cli(args);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    // The count on the line already includes the record it names: after the first record it stands
    // at one sent and none failed.
    EXPECT_NE(first.err.find("Sending to ann@x.test   1 msg. sent    0 msg. failed \n"),
              std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find("Message Sent!\n"), std::string::npos);
    // The send log named in the settings, beside them; off a terminal no progress line.
    EXPECT_NE(readFileBytes(config.path() + "/Brevolin.log").find("\tstart\tmailing="),
              std::string::npos);
    EXPECT_EQ(first.err.find("\033[K"), std::string::npos);

    // The program may end a moment before the test has the server's account of the messages, so
    // the test waits for two instead of reading the list at once. The size is then asserted,
    // because the lines below index into it.
    const auto messages = server.WaitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    // The second message goes to the third record: messages come in the order of the records, with
    // the inactive one skipped.
    EXPECT_EQ(messages[1].recipients, std::vector<std::string>{"cy@x.test"});
    EXPECT_EQ(messages[0].mailFrom, "me@x.test");
    const std::string& data = messages[0].data;
    // The body starts after the empty line that ends the header, four bytes past the start of CR
    // LF CR LF. Its dot is single here although it travelled doubled.
    EXPECT_EQ(data.substr(data.find("\r\n\r\n") + 4), "Dear Ann,\r\n.hidden dot\r\n");

    const BvlMailing after = load();
    ASSERT_EQ(after.records.size(), 3u);
    // Sent means active 0 and marked 1. The inactive record below keeps both flags at 0, so a send
    // does not mark what it did not deliver.
    EXPECT_EQ(after.records[0], (CRecordItem{"Ann;ann@x.test", 0, 1}));
    EXPECT_EQ(after.records[1], (CRecordItem{"Bob;bob@x.test", 0, 0}));
    EXPECT_EQ(after.records[2], (CRecordItem{"Cy;cy@x.test", 0, 1}));

    // Nothing is left to send, and the run says so instead of "Message Sent!".
    CliRun second = cli(args);
    // Status 6 sets a run with nothing to send apart from a complete one (0) and from one with
    // failures (1), so that a script can tell them from each other.
    EXPECT_EQ(second.exitCode, 6) << second.err;
    EXPECT_NE(second.err.find("There is no active record to send.\n"), std::string::npos);
    EXPECT_EQ(second.err.find("Sending to"), std::string::npos) << second.err;
    EXPECT_EQ(server.Messages().size(), 2u);
}

// A dry run merges the messages and writes them to files in place of a server. No server is given
// or started here, so the test also shows that a dry run needs none.
TEST_F(CliTest, DryRunWritesTheTransferTextAndChangesNothing) {
    // The whole file is compared as bytes, since a dry run must not mark or deactivate a record,
    // nor rewrite the file in another form with the same content.
    const std::string before = readFileBytes(mailingPath);
    const QString out = dir.filePath("out");
    CliRun run = cli(
        {"send", QString::fromStdString(mailingPath), "--dry-run", out, "--sender", "me@x.test"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFileBytes(mailingPath), before);
    // It says what it did, and nothing of sending.
    EXPECT_NE(run.err.find("2 messages written to " + out.toStdString() + "\n"), std::string::npos)
        << run.err;
    // During a dry run the figure counts the messages written before this one, so the line for the
    // first record says 0.
    EXPECT_NE(run.err.find("Writing the message to ann@x.test, 0 written\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("msg. sent"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Message Sent!"), std::string::npos) << run.err;

    // Without a sender the messages would carry an empty From: refused as a send is.
    const CliRun noSender =
        cli({"send", QString::fromStdString(mailingPath), "--dry-run", dir.filePath("out2")});
    EXPECT_EQ(noSender.exitCode, 4);
    EXPECT_NE(noSender.err.find("no sender address to send with"), std::string::npos)
        << noSender.err;

    // The file names count messages, not records: the third record becomes 00002.eml because the
    // inactive second one takes no number. The missing 00003.eml confirms that it was not written.
    const std::string first = readFileBytes((out + "/00001.eml").toStdString());
    const std::string second = readFileBytes((out + "/00002.eml").toStdString());
    EXPECT_FALSE(QFile::exists(out + "/00003.eml"));
    // rfind with start position 0 can match only at the very beginning, so comparing its result
    // with 0 is a test for "starts with". The same idiom serves throughout these tests.
    EXPECT_EQ(first.rfind("X-Envelope-To: ann@x.test\r\nDate: ", 0), 0u) << first;
    EXPECT_NE(first.find("\r\nFrom: me@x.test\r\n"), std::string::npos);
    EXPECT_NE(first.find("\r\nSubject: Hello Ann\r\n"), std::string::npos);
    // Before dot doubling: the body exactly as merged.
    EXPECT_EQ(first.substr(first.find("\r\n\r\n") + 4), "Dear Ann,\r\n.hidden dot\r\n");
    EXPECT_EQ(second.rfind("X-Envelope-To: cy@x.test\r\n", 0), 0u);
}

// Two runs against two servers. In the first the server refuses one recipient for good; the record
// must stay active and unmarked while the other is sent, so that a second run reaches just the one
// still missing.
TEST_F(CliTest, ARefusedRecordStaysActiveForTheNextRunAndTheExitStatusSaysSo) {
    SmtpCaptureServer server(QStringList{"--refuse", "ann@x.test"});
    ASSERT_TRUE(server.started());
    // With "continue" the run goes on to the next record after a failure. The question about it
    // still appears in the output together with the answer the option gave, "Continue? Yes".
    CliRun run = cli(
        sendArgs(server.address(), {"--retries", "2", "--pause", "0", "--on-failure", "continue"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("   0 msg. sent    1 msg. failed  (550 5.1.1 <ann@x.test>: Recipient "
                           "address rejected)\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Error while sending to 'ann@x.test'. Continue? Yes\n"),
              std::string::npos);
    EXPECT_NE(run.err.find("Message sent, but not to all selected destinations.\n1 record could "
                           "not be sent; it is still active, and Send tries it again.\n"),
              std::string::npos)
        << run.err;
    BvlMailing after = load();
    EXPECT_EQ(after.records[0], (CRecordItem{"Ann;ann@x.test", 1, 0}));
    EXPECT_EQ(after.records[2], (CRecordItem{"Cy;cy@x.test", 0, 1}));

    // Once the server takes it, the next run sends to that record alone.
    SmtpCaptureServer accepting;
    // This server has its own address and accepts everyone, so whatever it receives can only come
    // from the second run; the message that reached the first server is not among them.
    ASSERT_TRUE(accepting.started());
    const CliRun again = cli(sendArgs(accepting.address()));
    EXPECT_EQ(again.exitCode, 0) << again.err;
    const auto messages = accepting.WaitForMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"ann@x.test"});
    after = load();
    EXPECT_EQ(after.records[0], (CRecordItem{"Ann;ann@x.test", 0, 1}));
}

// One row per server behaviour: how many attempts each record got, how the records stand after
// the run, the reason the run gave and its exit status. The mailing has Ann and Cy active and Bob
// inactive; two attempts a record, the answer after a failed record "continue".
TEST_F(CliTest, EachServerBehaviourGivesItsAttemptsRecordStatesReasonAndExitStatus) {
    const TestCertificates& certs = TestCertificates::Shared();
    ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
    // One row of the table: how the server behaves, and what must follow from it for the two
    // active records. The inactive record is checked apart from the rows, since no behaviour may
    // change it.
    struct Row {
        const char* behaviour;
        QStringList serverOptions; // for the capture server; unused for the first three rows
        // Empty starts a capture server and uses its address; "localhost" starts one too but
        // reaches it by name, as the certificate demands; any other text is used as it stands and
        // no server is started.
        std::string server;        // set below for the rows without a capture server
        QStringList extra;
        int annAttempts, cyAttempts;
        CRecordItem ann, cy;
        // Looked for in the error output. For a failing row without a capture server, a reason
        // that begins with a parenthesis is looked for in the send log as well, there without its
        // parentheses.
        std::string reason;
        int exitCode;
    };
    // Nobody answers at this address, so a connection to it is refused. It and the silent listener
    // below live until the end of the test, beyond the loop that uses their addresses.
    CLoopbackListener closed(false);
    CLoopbackListener silent(true); // takes the connection and never greets
    const QStringList tls = {"--security", "tls"};
    const QStringList login = {"--security", "starttls",  "--user",
                               "ann",        "--ca-file", certs.caFile()};
    // The four possible end states, named so that the rows read easily: untouched records have
    // active 1 and marked 0, sent ones the reverse.
    const CRecordItem annActive{"Ann;ann@x.test", 1, 0}, annSent{"Ann;ann@x.test", 0, 1};
    const CRecordItem cyActive{"Cy;cy@x.test", 1, 0}, cySent{"Cy;cy@x.test", 0, 1};
    // The rows fall into two groups. A failure that concerns the connection, the login or the
    // sender uses up both attempts on the first record and ends the run there, so the other gets
    // none even with "continue". A refusal of one recipient stays with its record: 550 is final
    // after one attempt, 450 is tried again and then succeeds, and the other record is sent in
    // either case.
    std::vector<Row> rows = {
        {"closed port",
         {},
         closed.address(),
         {},
         2,
         0,
         annActive,
         cyActive,
         "(connection refused by " + closed.address() + ")",
         1},
        {"unknown host",
         {},
         "no-such-host.invalid:25",
         {},
         2,
         0,
         annActive,
         cyActive,
         "(no such host: no-such-host.invalid:25)",
         1},
        {"greeting time-out",
         {},
         silent.address(),
         {},
         2,
         0,
         annActive,
         cyActive,
         "(no reply within 1 s (time-out))",
         1},
        {"plain greeting with tls", {}, "", tls, 2, 0, annActive, cyActive, "could be set up: ", 1},
        {"501 at MAIL",
         {"--refuse-sender", "501"},
         "",
         {},
         2,
         0,
         annActive,
         cyActive,
         "(501 5.1.7 <me@x.test>: Sender address rejected)",
         1},
        {"553 at MAIL",
         {"--refuse-sender", "553"},
         "",
         {},
         2,
         0,
         annActive,
         cyActive,
         "(553 5.1.7 <me@x.test>: Sender address rejected)",
         1},
        {"454 at AUTH",
         {"--starttls", certs.serverCert(), certs.serverKey(), "--auth", "ann:pw",
          "--auth-for-now-only"},
         "localhost",
         login,
         2,
         0,
         annActive,
         cyActive,
         "(454 4.7.0 Temporary authentication failure)",
         1},
        {"550 at RCPT",
         {"--refuse", "ann@x.test"},
         "",
         {},
         1,
         1,
         annActive,
         cySent,
         "(550 5.1.1 <ann@x.test>: Recipient address rejected)",
         1},
        {"450 then 250",
         {"--defer-once", "ann@x.test"},
         "",
         {},
         2,
         1,
         annSent,
         cySent,
         "(450 4.2.0 <ann@x.test>: Recipient address temporarily rejected)",
         0},
    };
    const std::string log = dir.filePath("send.log").toStdString();
    ::setenv("BREVOLIN_SMTP_PASSWORD", "pw", 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        SetUp(); // the mailing as it was
        // The attempts are counted in this file, so the lines of the row before must go first.
        QFile::remove(QString::fromStdString(log));
        // Declared outside the condition below so that the server lives until the end of the row,
        // through the run and the checks. Whether the pointer is empty later tells which rows had
        // no capture server.
        std::unique_ptr<SmtpCaptureServer> server;
        std::string address = row.server;
        // The part from the last colon on is the port. A server that listens on port 2525 is then
        // reached as localhost:2525, and the name agrees with the certificate.
        if (address.empty() || address == "localhost") {
            server = std::make_unique<SmtpCaptureServer>(row.serverOptions);
            ASSERT_TRUE(server->started());
            // The certificate names localhost.
            address = address.empty()
                          ? server->address()
                          : "localhost" + server->address().substr(server->address().rfind(':'));
        }
        const bool timeOut = std::string(row.behaviour) == "greeting time-out";
        if (timeOut) // a quarter of a second, which the reason gives as one second
            ::setenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS", "250", 1);
        const CliRun run =
            cli(sendArgs(address, QStringList{"--retries", "2", "--pause", "0", "--on-failure",
                                              "continue", "--log", QString::fromStdString(log)} +
                                      row.extra));
        ::unsetenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS");
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << run.err;
        const std::string logged = readFileBytes(log);
        // Counts the attempt lines for one recipient. The tab after the address is part of the
        // search, so an address that merely begins like this one is not counted, and the tab
        // before "attempt" keeps the match to the event field of a line.
        const auto attempts = [&](const std::string& to) {
            int n = 0;
            for (std::size_t at = logged.find("\tattempt\tto=" + to + "\t");
                 at != std::string::npos; at = logged.find("\tattempt\tto=" + to + "\t", at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(attempts("ann@x.test"), row.annAttempts) << logged;
        EXPECT_EQ(attempts("cy@x.test"), row.cyAttempts) << logged;
        // The log names the client's reason where the server said nothing.
        if (row.reason.rfind("(", 0) == 0 && row.exitCode != 0 && !server) {
            // Takes off the first and the last character, the parentheses: "(no reply)" has ten
            // characters, and substr(1, 8) leaves "no reply".
            EXPECT_NE(logged.find("\twhy=" + row.reason.substr(1, row.reason.size() - 2)),
                      std::string::npos)
                << logged;
        }
        const BvlMailing after = load();
        EXPECT_EQ(after.records[0], row.ann);
        EXPECT_EQ(after.records[1], (CRecordItem{"Bob;bob@x.test", 0, 0}));
        EXPECT_EQ(after.records[2], row.cy);
    }
    ::unsetenv("BREVOLIN_SMTP_PASSWORD");
}

// The same refusal as with "continue", but the answer is "stop": the second active record is not
// tried although the server would take it, and both stay active for the next run. As nothing was
// delivered, the message says so and names the reply.
TEST_F(CliTest, StopOnFailureLeavesTheRestForTheNextRun) {
    SmtpCaptureServer server(QStringList{"--refuse", "ann@x.test"});
    ASSERT_TRUE(server.started());
    CliRun run =
        cli(sendArgs(server.address(), {"--retries", "1", "--pause", "0", "--on-failure", "stop"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("No message was sent: 550 5.1.1 <ann@x.test>: Recipient address "
                           "rejected.\n"),
              std::string::npos)
        << run.err;
    const BvlMailing after = load();
    EXPECT_EQ(after.records[0], (CRecordItem{"Ann;ann@x.test", 1, 0}));
    EXPECT_EQ(after.records[2], (CRecordItem{"Cy;cy@x.test", 1, 0}));
}

// Drives the program into a known point, the wait for a greeting, before it signals. Each of the
// three signals has to be handled as a request to stop after the current record, not as the sudden
// end that is their default effect.
TEST_F(CliTest, CtrlCTermAndHangUpAbortAfterTheCurrentRecordAndKeepTheMarks) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        SetUp();
        // A server that takes the connection and says nothing: the signal comes while the
        // program waits for the greeting of its first record.
        auto listener = std::make_unique<CLoopbackListener>();
        QProcess p;
        start(p, sendArgs(listener->address(),
                          {"--retries", "2", "--pause", "0", "--on-failure", "continue"}));
        // Accept returning means that the program is connected and, since the test sends no
        // greeting, waiting for one. A signal sent any earlier could hit it before it has set up
        // its handlers or begun the record.
        const int connection = listener->Accept(10000);
        ASSERT_GE(connection, 0) << p.readAllStandardError().toStdString();
        const qint64 pid = p.processId();
        ASSERT_GT(pid, 0); // never signal a whole process group
        ::kill(static_cast<pid_t>(pid), signal);
        // The connection may be dropped only after the handler has run. Otherwise the first record
        // could fail first and the program, told to continue, might act on that failure before it
        // knows of the abort.
        EXPECT_TRUE(signalTaken(pid));
        // Then the record fails: the connection drops, and its retry finds nobody listening.
        listener.reset();
        ::close(connection);
        ASSERT_TRUE(p.waitForFinished(30000));
        const std::string err = p.readAllStandardError().toStdString();
        // A signal left at its default action would end the process with a crash status; a normal
        // exit shows that the program caught it and finished in its own way.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_NE(err.find("Send aborted at user request\n"), std::string::npos) << err;
        // The address of the later record must not turn up at all, which shows that the program
        // did not begin it after the signal.
        EXPECT_EQ(err.find("cy@x.test"), std::string::npos) << err;
        const BvlMailing after = load();
        // The record whose attempts were cut short is sent next time.
        EXPECT_EQ(after.records[0], (CRecordItem{"Ann;ann@x.test", 1, 0}));
        EXPECT_EQ(after.records[2], (CRecordItem{"Cy;cy@x.test", 1, 0}));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(mailingPath + ".journal")));
    }
}

// The journal is a heading line followed by one line per delivered record: its index counted from
// 0 and its text. The test writes by hand one that names record 0, so the run has to mark that
// record as sent, deliver only the other active one and then remove the journal.
TEST_F(CliTest, TheJournalOfAKilledSendIsAppliedFirstSoNoDeliveredRecordIsSentAgain) {
    // What a send killed after delivering to Ann leaves behind.
    WriteFileBytes(mailingPath + ".journal", "Brevolin send journal 1\n0 Ann;ann@x.test\n");
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    CliRun run = cli(sendArgs(server.address()));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("was interrupted after it had delivered 1 record"), std::string::npos)
        << run.err;
    const auto messages = server.WaitForMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"cy@x.test"});
    // The record carries the mark of a delivery although this run sent it nothing: the mark comes
    // from the journal.
    EXPECT_EQ(load().records[0], (CRecordItem{"Ann;ann@x.test", 0, 1}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(mailingPath + ".journal")));

    // --no-save applies it for the run only and keeps it for the next open.
    SetUp();
    // SetUp has just made the first record active again and the journal says it was delivered. The
    // dry run must believe the journal, so its first file goes to the other active record, yet the
    // journal has to survive because the mailing was not saved.
    WriteFileBytes(mailingPath + ".journal", "Brevolin send journal 1\n0 Ann;ann@x.test\n");
    const QString out = dir.filePath("dry");
    CliRun dry = cli(
        {"send", QString::fromStdString(mailingPath), "--dry-run", out, "--sender", "me@x.test"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(
        readFileBytes((out + "/00001.eml").toStdString()).rfind("X-Envelope-To: cy@x.test", 0), 0u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(mailingPath + ".journal")));
}

TEST_F(CliTest, AMailingThatAnotherCopyIsSendingIsRefused) {
    // The test process itself plays the other copy. The lock object must live until after the run;
    // it is declared first in the test and so holds to its end.
    MailingLock lock;
    ASSERT_EQ(MailingLock::acquire(mailingPath, lock), MailingLock::Result::Acquired);
    const std::string before = readFileBytes(mailingPath);
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    CliRun run = cli(sendArgs(server.address()));
    // The refusal comes before anything is sent or written: the server has no message and the
    // mailing has the same bytes as before.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("is being sent by another copy"), std::string::npos) << run.err;
    EXPECT_TRUE(server.Messages().empty());
    EXPECT_EQ(readFileBytes(mailingPath), before);
}

// Before a send the program has to find out whether it could store the marks, as otherwise the
// next run would send everything again. The mailing sits in a folder without write permission, and
// the same send runs twice: refused as it is, and accepted once --no-save is given.
TEST_F(CliTest, MarksThatCouldNotBeSavedAreRefusedBeforeTheFirstMessage) {
    // A folder the sender cannot write. root writes anywhere, so the program then runs as nobody.
    const bool asRoot = ::geteuid() == 0;
    // Permission bits do not hold root back, so a run as root needs another user for the program
    // to meet the locked folder at all; without the tool for that the test is skipped, not failed.
    if (asRoot && !QFile::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "setpriv is needed to run as another user";
    QDir().mkpath(dir.filePath("locked"));
    const std::string locked = dir.filePath("locked/list.bvl").toStdString();
    // The copy is made while the folder can still be written. The modes follow in the lines below,
    // with the folder's own last, since taking its write permission away first would stop the copy
    // itself for an ordinary user.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(mailingPath), QString::fromStdString(locked)));
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    ::chmod(locked.c_str(), 0644);
    ::chmod(dir.filePath("locked").toLocal8Bit().constData(), 0555);
    QString program = QString::fromStdString(BuildDir() + "/brevolin-cli");
    if (asRoot) {
        // The settings stay the sender's own: a folder others may change is refused for a send.
        ASSERT_EQ(::chown(config.path().c_str(), 65534, 65534), 0);
        // nobody may not reach the build folder (a clone in a private folder, mode 700): it runs
        // a copy of the program and its socket library from the test's own folder.
        const QString bin = dir.filePath("bin");
        ASSERT_TRUE(QDir().mkpath(bin));
        // The library goes into the same folder as the program, so that the copied program finds
        // it there without any access to the build folder.
        for (const QString& name :
             {QStringLiteral("brevolin-cli"), QStringLiteral("libgensock.so")}) {
            const QString copy = bin + "/" + name;
            ASSERT_TRUE(QFile::copy(QString::fromStdString(BuildDir()) + "/" + name, copy))
                << name.toStdString();
            ASSERT_TRUE(QFile::setPermissions(
                copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                          QFileDevice::ExeGroup));
        }
        ::chmod(bin.toLocal8Bit().constData(), 0755);
        program = bin + "/brevolin-cli";
    }

    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    // Runs the program on the locked mailing and returns its exit status and error output. It does
    // not use cli() because the command may have to be setpriv with the program among its
    // arguments; the environment is therefore set up here as start() does it.
    auto runIn = [&](const QStringList& extra) {
        QStringList args = QStringList{"send",     QString::fromStdString(locked),
                                       "--server", QString::fromStdString(server.address()),
                                       "--sender", "me@x.test"} +
                           extra;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BREVOLIN_CONFIG_DIR", QString::fromStdString(config.path()));
        p.setProcessEnvironment(env);
        if (asRoot)
            p.start("/usr/bin/setpriv",
                    QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", program} +
                        args);
        else
            p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_pair(p.exitCode(), p.readAllStandardError().toStdString());
    };
    const auto [code, err] = runIn({});
    EXPECT_EQ(code, 3) << err;
    EXPECT_NE(err.find("Nothing was sent. Give --no-save"), std::string::npos) << err;
    EXPECT_TRUE(server.Messages().empty());
    // With --no-save the user has said that the marks do not matter.
    const auto [noSaveCode, noSaveErr] = runIn({"--no-save"});
    ::chmod(dir.filePath("locked").toLocal8Bit().constData(), 0755);
    // The folder has its write permission back before the checks, whatever their outcome, because
    // a folder without it would keep an ordinary user from deleting the mailing inside when the
    // test's folder is removed.
    EXPECT_EQ(noSaveCode, 0) << noSaveErr;
    EXPECT_EQ(server.WaitForMessages(2).size(), 2u);
}

// A record asked for by number is shown even when it is inactive, as record 1 is here; without a
// number the inactive ones are left out. Records count from 0, so with three of them --record 3
// lies one past the end.
TEST_F(CliTest, PreviewPrintsOneRecordOrEveryActiveOne) {
    WriteFileBytes(config.path() + "/unused", "");
    CliRun one = cli({"preview", QString::fromStdString(mailingPath), "--record", "1"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    // The exact text matters: the line ends of the body, CR LF in the mailing, come out as plain
    // LF, and the sender is empty because a preview needs none.
    EXPECT_EQ(one.out, "--- Record 1\nSubject: Hello Bob\nSender: \nRecipient: bob@x.test\n\n"
                       "Dear Bob,\n.hidden dot\n\n");
    CliRun all = cli({"preview", QString::fromStdString(mailingPath)});
    EXPECT_NE(all.out.find("--- Record 0\n"), std::string::npos);
    EXPECT_EQ(all.out.find("--- Record 1\n"), std::string::npos);
    EXPECT_NE(all.out.find("Recipient: cy@x.test\n"), std::string::npos);
    CliRun outside = cli({"preview", QString::fromStdString(mailingPath), "--record", "3"});
    EXPECT_NE(outside.exitCode, 0);
}

// The file already there has a number this run would not use, as two active records give 00001 and
// 00002. The refusal thus does not depend on a name clash: a folder with something in it is
// enough, and nothing is added to it.
TEST_F(CliTest, DryRunRefusesAFolderThatHoldsFiles) {
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    WriteFileBytes((out + "/00003.eml").toStdString(), "from an earlier run");
    CliRun run = cli(
        {"send", QString::fromStdString(mailingPath), "--dry-run", out, "--sender", "me@x.test"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("is not empty"), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(out + "/00001.eml"));
    EXPECT_EQ(readFileBytes((out + "/00003.eml").toStdString()), "from an earlier run");
}

TEST_F(CliTest, DryRunMboxWritesEveryMessageInOneFileAndQuotesFromLines) {
    BvlMailing m = load();
    // In an mbox file a line that starts with "From " begins a message, so such body lines need a
    // ">" in front. Lines already quoted get one more to stay reversible: "From here" becomes
    // ">From here" and ">From there" becomes ">>From there". "From" without a blank after it, and
    // the line with the dot, stay as they are.
    m.body = "Dear <%FIELD_Name%>,\r\nFrom here\r\n>From there\r\nFrom\r\n.dot\r\n";
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    const std::string before = readFileBytes(mailingPath);
    const QString mbox = dir.filePath("out.mbox");
    CliRun run = cli({"send", QString::fromStdString(mailingPath), "--dry-run-mbox", mbox,
                      "--sender", "me@x.test"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFileBytes(mailingPath), before);

    const std::string text = readFileBytes(mbox.toStdString());
    EXPECT_EQ(text.rfind("From me@x.test ", 0), 0u) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // An empty line and then "From " marks the start of the next message. The search finds the
    // second message here, and the one below, started a byte further on, must find no third.
    const std::size_t second = text.find("\n\nFrom me@x.test ");
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_EQ(text.find("\n\nFrom me@x.test ", second + 1), std::string::npos);
    // Two bytes past the match takes in both line feeds, so the first message is cut off with the
    // empty line that closes it.
    const std::string first = text.substr(0, second + 2);
    EXPECT_NE(first.find("\nX-Envelope-To: ann@x.test\nDate: "), std::string::npos) << first;
    EXPECT_NE(first.find("\nSubject: Hello Ann\n"), std::string::npos);
    EXPECT_NE(first.find("\n\nDear Ann,\n>From here\n>>From there\nFrom\n.dot\n\n"),
              std::string::npos)
        << first;
    EXPECT_NE(text.find("\nX-Envelope-To: cy@x.test\n", second), std::string::npos);

    // A second run would mix with the first: refused, the file kept.
    CliRun again = cli({"send", QString::fromStdString(mailingPath), "--dry-run-mbox", mbox,
                        "--sender", "me@x.test"});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("is not empty"), std::string::npos) << again.err;
    EXPECT_EQ(readFileBytes(mbox.toStdString()), text);
    CliRun both = cli({"send", QString::fromStdString(mailingPath), "--dry-run-mbox", mbox,
                       "--dry-run", dir.filePath("o")});
    EXPECT_EQ(both.exitCode, 2);
}

// An empty record has nothing to merge, so its preview shows the template text itself, unknown
// field included. The same template with a filled record has to be merged, and there the unknown
// field is an error with status 3.
TEST_F(CliTest, PreviewOfAnEmptyRecordShowsTheTemplatesEvenWhenTheyWouldNotValidate) {
    BvlMailing m = load();
    m.body = "Dear <%FIELD_Nobody%>";
    // Added behind the three records of SetUp, so its index is 3, the number asked for below.
    m.records.push_back({"", 1, 0});
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    CliRun empty = cli({"preview", QString::fromStdString(mailingPath), "--record", "3"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_NE(empty.out.find("\nDear <%FIELD_Nobody%>\n"), std::string::npos) << empty.out;
    CliRun full = cli({"preview", QString::fromStdString(mailingPath), "--record", "0"});
    EXPECT_EQ(full.exitCode, 3);
}

TEST_F(CliTest, UnreadableOrDamagedFilesAndBadArgumentsGiveAClearMessage) {
    const std::string damaged = dir.filePath("damaged.bvl").toStdString();
    // The first 20 bytes of a valid mailing: a file that begins rightly and breaks off, in
    // contrast to the second file, which is not a mailing at all, and the third, which does not
    // exist.
    WriteFileBytes(damaged, readFileBytes(mailingPath).substr(0, 20));
    const std::string text = dir.filePath("notes.bvl").toStdString();
    WriteFileBytes(text, "just some notes, not a mailing\n");
    for (const std::string& path : {damaged, text, dir.filePath("missing.bvl").toStdString()}) {
        for (const char* command : {"send", "preview"}) {
            // The dry run makes sure that no server or stored setting has a part in the result.
            // The preview command does not take that option, so for it the run is repeated without
            // the option and that second result is the one checked.
            CliRun run =
                cli({command, QString::fromStdString(path), "--dry-run", dir.filePath("o")});
            if (std::string(command) == "preview")
                run = cli({command, QString::fromStdString(path)});
            EXPECT_EQ(run.exitCode, 3) << path << " " << command << run.err;
            EXPECT_NE(run.err.find("cannot open the mailing"), std::string::npos) << run.err;
        }
    }
    EXPECT_EQ(cli({"send", "a.bvl", "--rate", "-1"}).exitCode, 2);
}

// A wrong command line gets one line naming the mistake and the pointer to --help, on standard
// error with exit status 2; a missing file one line and status 3. Nothing goes to standard output.
TEST_F(CliTest, UsageErrorsGiveOneLineOnStandardErrorAndTheirExitStatus) {
    const QString mailing = QString::fromStdString(mailingPath);
    const QString missing = dir.filePath("missing.bvl");
    const QString csv = dir.filePath("missing.csv");
    // One command line with the whole text expected for it. The message is compared in full and
    // not searched for, so a second line or a changed word fails the test.
    struct Case {
        QStringList args;
        std::string message; // the first line, after "brevolin-cli: "
        int exitCode;
    };
    const Case cases[] = {
        {{}, "no command given", 2},
        {{"frobnicate", mailing}, "unknown command 'frobnicate'", 2},
        {{"--frobnicate"}, "unknown option '--frobnicate'; a command comes first", 2},
        {{"help", "frobnicate"}, "no help for 'frobnicate': there is no such command", 2},
        {{"send", mailing, "--frobnicate"}, "unknown option '--frobnicate' for send", 2},
        {{"send", mailing, "-x"}, "unknown option '-x' for send", 2},
        {{"preview", mailing, "--dry-run", "out"}, "unknown option '--dry-run' for preview", 2},
        {{"sort", mailing, "Name", "--frobnicate"},
         "unknown option '--frobnicate' (sort takes: sort MAILING.bvl FIELD [--descending])",
         2},
        {{"send"}, "send needs a mailing file", 2},
        {{"send", mailing, "--log"}, "--log needs a value", 2},
        {{"send", mailing, "--retries", "x"}, "--retries needs a whole number, not 'x'", 2},
        {{"send", mailing, "--per-connection", "0"},
         "--per-connection needs a number of messages from 1 on, not '0'",
         2},
        {{"preview", mailing, "--record"}, "--record needs a value", 2},
        {{"preview", mailing, "--record", "3"},
         "--record 3: the mailing has 3 records (0 to 2)",
         2},
        {{"import-csv", mailing},
         "missing argument (import-csv takes: import-csv MAILING.bvl FILE [--sheet NAME|N])",
         2},
        {{"deduplicate"}, "missing mailing file (deduplicate takes: deduplicate MAILING.bvl)", 2},
        {{"deduplicate", mailing, "extra"},
         "one argument too many: 'extra' (deduplicate takes: deduplicate MAILING.bvl)",
         2},
        {{"preview", missing},
         "cannot open the mailing '" + missing.toStdString() + "': Cannot open " +
             missing.toStdString() + ": No such file or directory.",
         3},
        {{"import-csv", mailing, csv},
         "Cannot read the file '" + csv.toStdString() + "': No such file or directory.",
         3},
    };
    // The cases do not depend on each other: each command line is refused, so the mailing they
    // share stays as SetUp wrote it.
    for (const Case& c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_EQ(run.out, "") << what;
        // Builds the complete expected error output. The pointer to --help belongs to usage
        // errors, status 2; a file that cannot be opened, status 3, gets its one line and no
        // pointer.
        const std::string expected = "brevolin-cli: " + c.message + "\n" +
                                     (c.exitCode == 2 ? "Try 'brevolin-cli --help'.\n" : "");
        EXPECT_EQ(run.err, expected) << what;
    }
}

// --help and help COMMAND print the whole text on standard output with every exit status;
// --version names the version the About box and the X-Mailer header name.
TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
    const CliRun help = cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    for (const char* text :
         {"--dry-run-mbox FILE", "import-csv MAILING.bvl FILE",
          "Exit status:", "\n  1  not all sent", "\n  2  usage", "\n  3  file", "\n  4  settings"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;

    const CliRun sort = cli({"help", "sort"});
    EXPECT_EQ(sort.exitCode, 0);
    EXPECT_EQ(sort.out.rfind("Usage: brevolin-cli sort MAILING.bvl FIELD [--descending]\n", 0), 0u)
        << sort.out;
    EXPECT_NE(sort.out.find("\n  2  usage"), std::string::npos);
    // The help for one command must not carry the options of another: --dry-run belongs to send.
    EXPECT_EQ(sort.out.find("--dry-run"), std::string::npos);
    // The file named here does not exist, yet the text is the same as that of "help send": with
    // --help on the line the mailing is not opened.
    EXPECT_EQ(cli({"send", "x.bvl", "--help"}).out, cli({"help", "send"}).out);

    const CliRun version = cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "brevolin-cli (Brevolin) 1.0 Build 19970428\n");
}

// The record commands say what went wrong and what they did, with the exit status to match.
TEST_F(CliTest, RecordCommandsSayWhatHappened) {
    const QString mailing = QString::fromStdString(mailingPath);
    // The commands write to standard output or standard error depending on what happened, so a
    // case looks for its text in the two joined together and leaves the stream open.
    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
        const char* says; // in the output, stdout and stderr together
    };
    const QString xls = dir.filePath("list.xls");
    // The length is given because the sample holds zero bytes: a string made from the literal
    // alone would end at the first one, after eight of the ten bytes.
    write(xls, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10));
    const QString zip = dir.filePath("records.zip");
    write(zip, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    const QString utf16 = dir.filePath("utf16.txt");
    write(utf16, std::string("\xFF\xFEN\0a\0m\0e\0\r\0\n\0", 14));
    const QString blanks = dir.filePath("blanks.txt");
    write(blanks, "Headings:Name;mail;\r\nAnn;a@x.org\r\n;\r\n \r\n");
    // The cases run in this order on one mailing. The TAB export comes before the import that
    // replaces the records, so it still shows the three of SetUp; the import has already left out
    // the blank rows, which is why the last case finds 0 to discard.
    const Case cases[] = {
        {"sort by a field that is not there",
         {"sort", mailing, "NoSuchField"},
         2,
         "no data field 'NoSuchField'; its data fields are: Name, mail."},
        {"import of a missing file",
         {"import-csv", mailing, dir.filePath("nofile.csv")},
         3,
         "nofile.csv': No such file or directory."},
        {"records import of a missing file",
         {"import-records", mailing, dir.filePath("no.txt")},
         3,
         "no.txt': No such file or directory."},
        {"an old spreadsheet as CSV", {"import-csv", mailing, xls}, 3, "OLE compound file"},
        {"a ZIP archive as records", {"import-records", mailing, zip}, 3, "ZIP archive"},
        {"UTF-16 records", {"import-records", mailing, utf16}, 3, "UTF-16"},
        {"a letter as the separator",
         {"export-records", mailing, dir.filePath("o.txt"), "--header", "--separator", "n"},
         2,
         "The field separator is one character"},
        {"TAB by name",
         {"export-records", mailing, dir.filePath("tab.txt"), "--header", "--separator", "TAB"},
         0,
         ""},
        {"blank rows counted",
         {"import-records", mailing, blanks},
         0,
         "Blank rows left out: 2 (the first is line 3)."},
        {"discard blank counts", {"discard-blank", mailing}, 0, "discarded 0 records"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.out << run.err;
        // An empty text is found in any output, so the TAB case in effect checks the exit status
        // here and the content of its file after the loop.
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos)
            << c.what << ": " << run.out << run.err;
    }
    // The export takes in the inactive record too, ends the heading row with a separator and has
    // no line end after the last record.
    EXPECT_EQ(read(dir.filePath("tab.txt")),
              "Delimiter:\t\r\nEmail:mail\r\nHeadings:Name\tmail\t\r\nAnn\tann@x.test\r\n"
              "Bob\tbob@x.test\r\nCy\tcy@x.test");
    EXPECT_FALSE(QFile::exists(dir.filePath("o.txt")));
}

// A preview writes nothing: the journal of an interrupted send applies to what it shows only.
TEST_F(CliTest, PreviewWithAJournalSaysItAppliesToThisPreviewOnly) {
    WriteFileBytes(mailingPath + ".journal", "Brevolin send journal 1\n0 Ann;ann@x.test\n");
    const std::string before = readFileBytes(mailingPath);
    const CliRun run = cli({"preview", QString::fromStdString(mailingPath)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("this preview leaves them out, and only this preview"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("now"), std::string::npos) << run.err;
    // The journal names the first record as delivered, so the preview has to leave it out although
    // the mailing still has it as active. Both files stay as they are, so a later send can still
    // apply the journal.
    EXPECT_EQ(run.out.find("Ann"), std::string::npos) << run.out;
    EXPECT_EQ(readFileBytes(mailingPath), before);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(mailingPath + ".journal")));
}

// Nothing is stored in the test's configuration folder, so both values are missing. Status 4
// stands for settings, unlike the 2 of a wrong command line, and the message has to name the
// option that would help.
TEST_F(CliTest, SendWithoutServerOrSenderExplainsWhatIsMissing) {
    CliRun run = cli({"send", QString::fromStdString(mailingPath)});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.err.find("--server"), std::string::npos) << run.err;
}

// Covers the ways a password reaches the program. It comes from the environment or from a file
// that nobody else can read, while one on the command line is refused; a wrong one ends the run
// after a single login, so that repeated tries do not get the account locked.
TEST_F(CliTest, LoginOverStartTlsAndAWrongPasswordEndsTheRunAfterOneAttempt) {
    const TestCertificates& certs = TestCertificates::Shared();
    ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
    const QStringList serverOptions = {"--starttls", certs.serverCert(), certs.serverKey(),
                                       "--auth", "ann:open sesame"};
    // The server is reached as localhost because the certificate names that host. With --no-save
    // the records stay active, so the same mailing can be sent again by the next run with these
    // arguments.
    auto args = [&](const SmtpCaptureServer& server, const QStringList& extra = {}) {
        const std::string port = server.address().substr(server.address().rfind(':'));
        return sendArgs("localhost" + port,
                        QStringList{"--security", "starttls", "--user", "ann", "--ca-file",
                                    certs.caFile(), "--retries", "3", "--pause", "0", "--no-save"} +
                            extra);
    };
    {
        SmtpCaptureServer server(serverOptions);
        ASSERT_TRUE(server.started());
        ::setenv("BREVOLIN_SMTP_PASSWORD", "wrong", 1);
        const CliRun run = cli(args(server));
        ::unsetenv("BREVOLIN_SMTP_PASSWORD");
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find("refused the login for the user ann (535)"), std::string::npos)
            << run.err;
        // The password in use is the word "wrong" itself, so its absence from the output shows
        // that the message about the failed login does not repeat the password.
        EXPECT_EQ(run.err.find("wrong"), std::string::npos) << run.err;
        // One attempt, not three for each of the two records.
        EXPECT_EQ(server.AuthAttempts(), std::vector<std::string>{"PLAIN ann refused"});
        EXPECT_TRUE(server.Messages().empty());
    }
    {
        SmtpCaptureServer server(serverOptions);
        ASSERT_TRUE(server.started());
        const std::string passwordFile = dir.filePath("password").toStdString();
        // The file ends with a line feed, as an editor would leave it. The login below succeeds,
        // so the line end is not taken as part of the password.
        ASSERT_TRUE(WriteFileBytes(passwordFile, "open sesame\n"));
        // Mode 0644 lets others read the file, and the program must refuse it with status 4. The
        // login list checked further down has a single entry for the two runs, so the refused one
        // did not log in.
        ASSERT_EQ(::chmod(passwordFile.c_str(), 0644), 0);
        const QStringList fromFile = {"--password-file", QString::fromStdString(passwordFile)};
        const CliRun open = cli(args(server, fromFile));
        EXPECT_EQ(open.exitCode, 4);
        EXPECT_NE(open.err.find("readable only by you"), std::string::npos) << open.err;

        ASSERT_EQ(::chmod(passwordFile.c_str(), 0600), 0);
        const CliRun run = cli(args(server, fromFile));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto messages = server.WaitForMessages(2);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].parsed.at("login"), "ann");
        EXPECT_EQ(messages[0].parsed.at("tls"), "true");
        // One connection and one login carry both messages.
        EXPECT_EQ(server.AuthAttempts(), std::vector<std::string>{"PLAIN ann ok"});
        // With a connection for each message, a login for each.
        const CliRun each = cli(args(server, fromFile + QStringList{"--per-connection", "1"}));
        EXPECT_EQ(each.exitCode, 0) << each.err;
        // The server keeps counting over the runs: two messages came from the run before and two
        // more from this one. The logins add up in the same way, one for the shared connection and
        // then one for each of the two separate ones, three in all.
        EXPECT_EQ(server.WaitForMessages(4).size(), 4u);
        EXPECT_EQ(server.AuthAttempts(),
                  (std::vector<std::string>{"PLAIN ann ok", "PLAIN ann ok", "PLAIN ann ok"}));
    }
    // No server is needed for the two last commands, as a wrong argument is refused before any
    // connection; the exit status is 2, not that of a failed send.
    const CliRun argument = cli(sendArgs("127.0.0.1:1", {"--password", "secret"}));
    EXPECT_EQ(argument.exitCode, 2);
    EXPECT_NE(argument.err.find("never taken from the command line"), std::string::npos);
    const CliRun security = cli(sendArgs("127.0.0.1:1", {"--security", "ssl"}));
    EXPECT_EQ(security.exitCode, 2);
    EXPECT_NE(security.err.find("--security takes none, starttls or tls"), std::string::npos);
}

// The record and message commands change the mailing file as the window's commands change the
// mailing, and write it back.
TEST_F(CliTest, RecordAndMessageCommandsEditTheMailing) {
    const QString mailing = QString::fromStdString(mailingPath);
    const QString records = dir.filePath("records.txt");
    const QString exported = dir.filePath("out.txt");

    // The file brings its own separator and names the address field as "MAIL", while the heading
    // has "mail"; the import must match the two regardless of case and keep the spelling of the
    // heading. The separator at the end of the heading does not make a third field.
    write(records, "Delimiter:|\r\nEmail:MAIL\r\nHeadings:Name|mail|\r\nCy|cy@x\r\nAnn|ann@x\r\n"
                   "Bob|cy@x\r\n\r\n");
    ASSERT_EQ(cli({"import-records", mailing, records}).exitCode, 0);
    BvlMailing m = load();
    EXPECT_EQ(m.separator, "|");
    EXPECT_EQ(m.emailField, "mail");
    EXPECT_EQ(m.fields, (std::vector<std::string>{"Name", "mail"}));
    ASSERT_EQ(m.records.size(), 3u); // the empty line is left out

    // Descending by name gives Cy, Bob, Ann. Cy and Bob share an address, so deduplicating
    // switches off the later one, Bob, and discarding the deactivated leaves Cy and Ann, which is
    // what the export shows. Each step reads the file the step before has saved, hence the
    // assertions.
    ASSERT_EQ(cli({"sort", mailing, "Name", "--descending"}).exitCode, 0);
    ASSERT_EQ(cli({"deduplicate", mailing}).exitCode, 0);
    ASSERT_EQ(cli({"discard-deactivated", mailing}).exitCode, 0);
    // The export changes the separator from the mailing's "|" to a comma; the Delimiter line and
    // the records have to agree on it.
    ASSERT_EQ(cli({"export-records", mailing, exported, "--header", "--separator", ","}).exitCode,
              0);
    EXPECT_EQ(read(exported),
              "Delimiter:,\r\nEmail:mail\r\nHeadings:Name,mail,\r\nCy,cy@x\r\nAnn,ann@x");

    // The same path is used again, now for a message. The heading is written in small letters here
    // and comes back from the export as "Subject:", so its case does not matter on import.
    write(records, "subject:Hi\r\nDear all");
    ASSERT_EQ(cli({"import-message", mailing, records}).exitCode, 0);
    ASSERT_EQ(cli({"export-message", mailing, exported}).exitCode, 0);
    EXPECT_EQ(read(exported), "Subject:Hi\r\nDear all");

    // A file that cannot be read changes nothing.
    const std::string before = read(mailing);
    const CliRun missing = cli({"import-records", mailing, dir.filePath("none.txt")});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("none.txt': No such file or directory."), std::string::npos);
    EXPECT_EQ(read(mailing), before);
}

// Each command works on every record or, with an option, on the marked or the unmarked ones. The
// four records cover the four combinations of the two flags, so a command that picks the wrong
// group or touches the mark changes the state string.
TEST_F(CliTest, RecordStateCommandsDoWhatTheRecordsMenuDoesToAllOrToTheMarkedOrUnmarkedOnes) {
    const QString mailing = QString::fromStdString(mailingPath);
    BvlMailing m = load();
    m.records = {{"a", 0, 1}, {"b", 1, 0}, {"c", 0, 0}, {"d", 1, 1}};
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    // Reads the file again and gives two digits per record, active and then marked: the start
    // state of the four records would be "01 10 00 11 ".
    const auto states = [this] {
        std::string s;
        for (const CRecordItem& r : load().records)
            s += std::to_string(r.m_active) + std::to_string(r.m_marked) + " ";
        return s;
    };
    struct Row {
        QStringList args;
        std::string expected; // active and marked of each record afterwards
        std::string says;
    };
    // Each row starts from the state the row before left. Inverting the unmarked ones turns "01 10
    // 00 11" into "01 00 10 11". The reported number counts the records addressed, not those that
    // changed: activating the two marked ones when they are active already still says 2.
    const Row rows[] = {
        // The marks stay: they are the only record of what was delivered.
        {{"invert", mailing, "--unmarked"}, "01 00 10 11 ", "inverted 2 unmarked records\n"},
        {{"deactivate", mailing, "--marked"}, "01 00 10 01 ", "deactivated 2 marked records\n"},
        {{"activate", mailing, "--unmarked"}, "01 10 10 01 ", "activated 2 unmarked records\n"},
        {{"deactivate", mailing}, "01 00 00 01 ", "deactivated 4 records\n"},
        {{"invert", mailing}, "11 10 10 11 ", "inverted 4 records\n"},
        {{"activate", mailing, "--marked"}, "11 10 10 11 ", "activated 2 marked records\n"},
        {{"clear-records", mailing}, "10 ", "cleared 4 records\n"},
    };
    for (const Row& row : rows) {
        const CliRun run = cli(row.args);
        EXPECT_EQ(run.exitCode, 0) << row.args.join(' ').toStdString() << run.err;
        EXPECT_EQ(run.out, row.says);
        EXPECT_EQ(states(), row.expected) << row.args.join(' ').toStdString();
    }
    // Clearing leaves one empty, active record and not an empty list; "new" also makes a mailing
    // with one record.
    EXPECT_EQ(load().records[0].m_text, "");
    const CliRun both = cli({"invert", mailing, "--marked", "--unmarked"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("not both"), std::string::npos);
}

// Two kinds of error are set up: a file insert whose file is missing, which spoils the message for
// everyone, and two records without a usable address. The test mends them one after the other and
// looks at each stage at what "check" reports and what "send" does.
TEST_F(CliTest, CheckListsWhatASendWouldMeetAndASendRefusesUnlessToldToSkipTheInvalid) {
    const QString mailing = QString::fromStdString(mailingPath);
    BvlMailing m = load();
    // The insert stands at position 22, counted from 0: "Dear " takes 5 characters, the field tag
    // 14, the comma 1 and the line end 2. The report names that position.
    m.body = "Dear <%FIELD_Name%>,\r\n<%FILE sig.txt %>";
    m.records = {{"Ann;ann@x.test", 1, 0},
                 {"Bob;b ob@x.test", 1, 0},
                 {"Cy;", 1, 0},
                 {"Dee;dee@x.test", 1, 0}};
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    const std::string before = read(mailing);

    // The file insert's relative name is read beside the mailing, not in the current folder.
    const CliRun noFile = cli({"check", mailing});
    EXPECT_EQ(noFile.exitCode, 5);
    EXPECT_EQ(noFile.out, "Body: The file of the insert at position 22 cannot be read: '" +
                              dir.filePath("sig.txt").toStdString() +
                              "' (No such file or directory).\n"
                              "2 of the 4 active records have no valid address:\n"
                              "  record 1: 'b ob@x.test' (blanks inside the address)\n"
                              "  record 2: '' (no address)\n");
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    // --skip-invalid passes over records, not over an error in the template: a message without the
    // text of its insert would go to all the others, so this send is refused as well.
    const CliRun refusedForTheFile = cli(sendArgs(server.address(), {"--skip-invalid"}));
    EXPECT_EQ(refusedForTheFile.exitCode, 5);
    EXPECT_NE(refusedForTheFile.err.find("No message was sent: the message would go out without "
                                         "the text of these file inserts."),
              std::string::npos)
        << refusedForTheFile.err;

    write(dir.filePath("sig.txt"), "-- the club");
    const CliRun records = cli({"check", mailing});
    EXPECT_EQ(records.exitCode, 5);
    EXPECT_EQ(records.out.rfind("2 of the 4 active records have no valid address:\n", 0), 0u)
        << records.out;

    const CliRun refused = cli(sendArgs(server.address()));
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_NE(refused.err.find("  record 1: 'b ob@x.test' (blanks inside the address)\n"),
              std::string::npos);
    // Four active records less the two invalid ones give the 2 in this message. Without the option
    // the send refuses as a whole and does not deliver to the valid records first.
    EXPECT_NE(refused.err.find("no message was sent. Give --skip-invalid to send to the other 2 "
                               "records"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(read(mailing), before);
    EXPECT_TRUE(server.Messages().empty());

    const CliRun skipped = cli(sendArgs(server.address(), {"--skip-invalid"}));
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
    const auto messages = server.WaitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].recipients, std::vector<std::string>{"dee@x.test"});
    EXPECT_NE(messages[0].data.find("Dear Ann,\r\n-- the club"), std::string::npos);
    const BvlMailing after = load();
    EXPECT_EQ(after.records[0], (CRecordItem{"Ann;ann@x.test", 0, 1}));
    // The skipped records stay active and unmarked. They count neither as sent nor as done with,
    // and a send after a correction reaches them.
    EXPECT_EQ(after.records[1], (CRecordItem{"Bob;b ob@x.test", 1, 0}));
    EXPECT_EQ(after.records[2], (CRecordItem{"Cy;", 1, 0}));
    EXPECT_EQ(after.records[3], (CRecordItem{"Dee;dee@x.test", 0, 1}));

    // Corrected, the mailing checks clean.
    ASSERT_EQ(cli({"deactivate", mailing, "--unmarked"}).exitCode, 0);
    // Switching off the unmarked records takes care of the two invalid ones, and the two sent ones
    // are inactive already. So no active record is left, and status 0 shows that invalid addresses
    // of inactive records do not count.
    const CliRun clean = cli({"check", mailing});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.out, "0 active records, each with a valid address; the templates hold no "
                         "error.\n");
}

TEST_F(CliTest, NewNeverReplacesAFileAndExportWithoutHeaderRefusesRecordsThatReadAsHeader) {
    const QString fresh = dir.filePath("new.bvl");
    ASSERT_EQ(cli({"new", fresh}).exitCode, 0);
    // The second call meets the file made by the first and has to fail; the load after it shows
    // that the file is still a whole mailing with one empty-list-free record.
    EXPECT_NE(cli({"new", fresh}).exitCode, 0);
    const BvlReadResult made = loadBvlFile(fresh.toStdString());
    ASSERT_TRUE(made.ok);
    EXPECT_EQ(made.mailing.records.size(), 1u);

    BvlMailing m = load();
    // The second record begins with "email:", which an import would take for a heading line.
    // Written without a heading it would be lost when read back, so the export insists on --header
    // and leaves no file behind.
    m.records = {{"", 1, 0}, {"email:first;a@x", 1, 0}, {"b;b@x", 1, 0}};
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    const QString mailing = QString::fromStdString(mailingPath);
    const QString out = dir.filePath("out.txt");
    const CliRun refused = cli({"export-records", mailing, out});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("--header"), std::string::npos);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(cli({"export-records", mailing, out, "--header"}).exitCode, 0);
    EXPECT_EQ(cli({"sort", mailing}).exitCode, 2);
}

// import-csv and export-csv run the records core's CSV reader and writer on the mailing file.
TEST_F(CliTest, CsvImportAndExportEditTheMailing) {
    const QString mailing = QString::fromStdString(mailingPath);
    const QString csv = dir.filePath("list.csv");
    const QString exported = dir.filePath("out.csv");

    // One small file with several difficulties: a byte that is not valid UTF-8, a semicolon and a
    // line break inside quoted fields, and a last row with two of the three fields.
    write(csv, "Name,E-Mail,Note\r\n\"M\xFCller; Jo\",jo@x.test,\"a\r\nb\"\r\nAnn,ann@x.test\r\n");
    const CliRun imported = cli({"import-csv", mailing, csv});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.err.find("read as Windows-1252"), std::string::npos) << imported.err;
    // Rows are counted with the heading as row 1, and a quoted line break does not start a new
    // one. The short row is therefore row 3, although it stands on the fourth line of the file.
    EXPECT_NE(imported.err.find("fewer fields than the heading row, kept as they are: 1 (the "
                                "first is row 3)"),
              std::string::npos)
        << imported.err;
    BvlMailing m = load();
    EXPECT_EQ(m.fields, (std::vector<std::string>{"Name", "E-Mail", "Note"}));
    // The usual ";" occurs inside a name here and would split it, so the import takes a tab as the
    // separator. The spreadsheet test, whose cells hold no semicolon, keeps ";".
    EXPECT_EQ(m.separator, "\t");
    EXPECT_EQ(m.emailField, "E-Mail");
    ASSERT_EQ(m.records.size(), 2u);
    // The single byte of the umlaut has become its two UTF-8 bytes, and the line break inside the
    // quoted note has become one blank, since a record is a single line.
    EXPECT_EQ(m.records[0], (CRecordItem{"M\xC3\xBCller; Jo\tjo@x.test\ta b", 1, 0}));
    EXPECT_EQ(m.records[1], (CRecordItem{"Ann\tann@x.test", 1, 0}));

    m.records[1].m_active = 0;
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    ASSERT_EQ(cli({"export-csv", mailing, exported, "--active"}).exitCode, 0);
    // With --active the record switched off above is missing. The name needs no quotes on the way
    // out, because the file is separated by commas and a semicolon means nothing special in it.
    EXPECT_EQ(read(exported), "Name,E-Mail,Note\r\nM\xC3\xBCller; Jo,jo@x.test,a b\r\n");
    ASSERT_EQ(cli({"export-csv", mailing, exported}).exitCode, 0);
    EXPECT_EQ(read(exported),
              "Name,E-Mail,Note\r\nM\xC3\xBCller; Jo,jo@x.test,a b\r\nAnn,ann@x.test\r\n");

    // A file that cannot be read or holds no heading row changes nothing.
    const std::string before = read(mailing);
    // Just a byte order mark and an empty line: the file can be read but has no heading row. This
    // import and the one of a missing file must leave the mailing byte for byte as it was.
    write(csv, "\xEF\xBB\xBF\r\n");
    const CliRun empty = cli({"import-csv", mailing, csv});
    EXPECT_NE(empty.exitCode, 0);
    EXPECT_NE(empty.err.find("The CSV file holds no heading row."), std::string::npos);
    EXPECT_NE(cli({"import-csv", mailing, dir.filePath("none.csv")}).exitCode, 0);
    EXPECT_EQ(read(mailing), before);
    EXPECT_EQ(cli({"export-csv", mailing, exported, "--header"}).exitCode, 2);
}

// import-csv reads spreadsheets too: the first sheet, or the one --sheet names.
TEST_F(CliTest, CsvImportTakesASpreadsheetsSheet) {
    const QString mailing = QString::fromStdString(mailingPath);
    const QString ods = dir.filePath("people.ods");
    write(ods, OdsOf({{"People", {{"Full Name", "mail"}, {"Zo\xC3\xAB", "z@x.test"}}},
                      {"Orders", {{"Nr", "E-Mail", "PLZ"}, {"#7", "o@x.test", "01067"}}}}));
    CliRun run = cli({"import-csv", mailing, ods});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("the file holds 2 sheets; importing the first, People"),
              std::string::npos)
        << run.err;
    // A blank cannot stay in a field name, so it becomes an underscore, and the user is told of
    // the change, as the templates have to use the new name.
    EXPECT_NE(run.err.find("\"Full Name\" \xE2\x86\x92 Full_Name"), std::string::npos) << run.err;
    BvlMailing m = load();
    EXPECT_EQ(m.fields, (std::vector<std::string>{"Full_Name", "mail"}));
    ASSERT_EQ(m.records.size(), 1u);
    EXPECT_EQ(m.records[0].m_text, "Zo\xC3\xAB;z@x.test");

    // A sheet can be given by its number, counted from 1, or by its name; both ways must lead to
    // the same second sheet.
    for (const char* sheet : {"2", "Orders"}) {
        run = cli({"import-csv", mailing, ods, "--sheet", sheet});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        m = load();
        EXPECT_EQ(m.fields, (std::vector<std::string>{"Nr", "E-Mail", "PLZ"}));
        EXPECT_EQ(m.emailField, "E-Mail");
        ASSERT_EQ(m.records.size(), 1u);
        // The postcode keeps its leading zero, so the cell is taken as text and not turned into a
        // number on the way.
        EXPECT_EQ(m.records[0].m_text, "7;o@x.test;01067");
    }

    // A sheet that is not there, or a damaged file, changes nothing.
    const std::string before = read(mailing);
    run = cli({"import-csv", mailing, ods, "--sheet", "Invoices"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("no sheet Invoices; its sheets are: People, Orders"), std::string::npos)
        << run.err;
    const QString broken = dir.filePath("broken.xlsx");
    // A spreadsheet cut off after 100 bytes. The name promises a spreadsheet, so the program must
    // say that it is not one and not try to read the bytes as CSV.
    write(broken, XlsxOf({{"S", {{"a"}}}}).substr(0, 100));
    run = cli({"import-csv", mailing, broken});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("is named as a spreadsheet but is not one"), std::string::npos)
        << run.err;
    EXPECT_EQ(read(mailing), before);
}

// send --test: the merged message of one record, "[Test] " before the subject, to one address;
// the mailing stays as it was, byte for byte, and the log says it was a test.
TEST_F(CliTest, ATestMessageReachesTheServerAndChangesNothing) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    const std::string before = readFileBytes(mailingPath);
    const QString log = dir.filePath("send.log");
    // Record 2 is chosen by its index and gives the text of the message, while the address after
    // --test takes the place of the record's own, which must not receive anything.
    CliRun run =
        cli(sendArgs(server.address(), {"--test", "check@x.test", "--record", "2", "--log", log}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Test message sent to check@x.test."), std::string::npos) << run.err;
    auto messages = server.WaitForMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].recipients, std::vector<std::string>{"check@x.test"});
    EXPECT_EQ(messages[0].parsed["subject"], "[Test] Hello Cy");
    EXPECT_NE(messages[0].data.find("Dear Cy,"), std::string::npos);
    EXPECT_EQ(readFileBytes(mailingPath), before);
    // A test message is not a run: no journal and no status file may appear, as they would make a
    // later export or send believe that the record had been delivered.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(mailingPath + ".journal")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(mailingPath + ".status")));
    const std::string logText = read(log);
    EXPECT_NE(logText.find("\ttest\tmailing="), std::string::npos) << logText;
    EXPECT_NE(logText.find("\trecord=2\tto=check@x.test\tresult=sent"), std::string::npos)
        << logText;
    EXPECT_EQ(logText.find("\tstart\t"), std::string::npos) << logText;

    // "" is the sender's own address; without --record the first active record.
    run = cli(sendArgs(server.address(), {"--test", "", "--log", ""}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The server still holds the message of the first test, so the wait is for two and the new one
    // is at index 1.
    messages = server.WaitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].recipients, std::vector<std::string>{"me@x.test"});
    EXPECT_EQ(messages[1].parsed["subject"], "[Test] Hello Ann");
    EXPECT_EQ(readFileBytes(mailingPath), before);

    // A refused address is a failure, with the server's reply.
    SmtpCaptureServer refusing(QStringList{"--refuse", "no@x.test"});
    ASSERT_TRUE(refusing.started());
    run = cli(sendArgs(refusing.address(), {"--test", "no@x.test"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("The test message to no@x.test could not be sent: 550"),
              std::string::npos)
        << run.err;
    // --record belongs to --test here. A real send goes by the active flags, so the option on its
    // own is a usage error and not quietly ignored.
    EXPECT_EQ(cli(sendArgs(server.address(), {"--record", "1"})).exitCode, 2);
}

// A run with one refused recipient, exported with --status: that row "failed" with the server's
// reply, the delivered ones "sent", the one the run left out "not sent".
TEST_F(CliTest, ExportWithStatusGivesEachRecordsResultOfTheLastRun) {
    SmtpCaptureServer server(QStringList{"--refuse", "cy@x.test"});
    ASSERT_TRUE(server.started());
    CliRun run = cli(
        sendArgs(server.address(), {"--retries", "1", "--pause", "0", "--on-failure", "continue"}));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const QString mailing = QString::fromStdString(mailingPath);
    const QString exported = dir.filePath("report.csv");
    run = cli({"export-csv", mailing, exported, "--status"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string csv = read(exported);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Name,mail,Status,Reason");
    EXPECT_NE(csv.find("\r\nAnn,ann@x.test,sent,250 "), std::string::npos) << csv;
    // The inactive record took no part in the run, so it has a status but an empty reason.
    EXPECT_NE(csv.find("\r\nBob,bob@x.test,not sent,\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\nCy,cy@x.test,failed,550 5.1.1 <cy@x.test>: Recipient address "
                       "rejected"),
              std::string::npos)
        << csv;

    // A second run reaches the refused one again; now the server takes it.
    SmtpCaptureServer accepting;
    ASSERT_TRUE(accepting.started());
    // The refused record is active and the other is not, so the second run reaches that one alone.
    BvlMailing m = load();
    m.records[2].m_active = 1;
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    ASSERT_EQ(cli(sendArgs(accepting.address(), {"--retries", "1"})).exitCode, 0);
    ASSERT_EQ(cli({"export-csv", mailing, exported, "--status"}).exitCode, 0);
    const std::string after = read(exported);
    // The second run did not touch this record, yet its result from the first is still there:
    // results are kept per record over several runs, and a new result replaces the old one of the
    // same record.
    EXPECT_NE(after.find("\r\nAnn,ann@x.test,sent,250 "), std::string::npos) << after;
    EXPECT_NE(after.find("\r\nCy,cy@x.test,sent,250 "), std::string::npos) << after;
    // Without --status the export is as it always was.
    ASSERT_EQ(cli({"export-csv", mailing, exported}).exitCode, 0);
    EXPECT_EQ(read(exported).substr(0, 11), "Name,mail\r\n");
}

// Checks the whole log of a run, event for event and in order, and then a log that cannot be
// opened. The log is a help for the user, so its failure may cost a warning but not the send.
TEST_F(CliTest, TheSendLogTakesTheRunWithTheRefusalAndALogThatCannotBeWrittenOnlyWarns) {
    SmtpCaptureServer server(QStringList{"--refuse", "cy@x.test"});
    ASSERT_TRUE(server.started());
    const std::string log = dir.filePath("send.log").toStdString();
    CliRun run =
        cli(sendArgs(server.address(), {"--retries", "1", "--pause", "0", "--on-failure",
                                        "continue", "--log", QString::fromStdString(log)}));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::vector<std::string> events;
    const std::string text = readFileBytes(log);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Cuts the log into lines and drops what stands before the first tab of each, as that part
    // differs from run to run and cannot be compared. The loop counts on every line ending in a
    // line feed, the last one too, which is checked just above.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        const std::string line = text.substr(at, lf - at);
        events.push_back(line.substr(line.find('\t') + 1));
        at = lf + 1;
    }
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  "start\tmailing=" + mailingPath + "\tactive=2\tserver=" + server.address(),
                  "attempt\tto=ann@x.test\ttry=1/1\tresult=sent\treply=250 Message "
                  "accepted for delivery",
                  "attempt\tto=cy@x.test\ttry=1/1\tresult=failed\treply=550 5.1.1 "
                  "<cy@x.test>: Recipient address rejected",
                  "end\tsent=1\tfailed=1\tended=finished",
              }));

    BvlMailing again = load();
    // Two new active records, neither of them the refused address, so that a status other than 0
    // could come only from the log.
    again.records = {{"Dee;dee@x.test", 1, 0}, {"Eve;eve@x.test", 1, 0}};
    ASSERT_TRUE(saveBvlFile(mailingPath, again).ok);
    const QString nowhere = dir.filePath("no/such/folder/send.log");
    CliRun warned = cli(sendArgs(server.address(), {"--log", nowhere, "--pause", "0"}));
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    const std::string warning = "brevolin-cli: The send log " + nowhere.toStdString() +
                                " cannot be written (No such file or directory); the send goes on "
                                "without it.\n";
    const std::size_t first = warned.err.find(warning);
    EXPECT_NE(first, std::string::npos) << warned.err;
    // Two records are sent but the warning may appear once, so the program has to remember that
    // the log failed and not complain again at each event.
    EXPECT_EQ(warned.err.find(warning, first + 1), std::string::npos) << "warned twice";
    // The server counts from the start of the test: one message from the first run and two from
    // this one.
    EXPECT_EQ(server.WaitForMessages(3).size(), 3u);
}

// Gives the program a pseudo terminal as standard error, since the progress line is drawn on a
// terminal only, and holds back the server's answers so that the line can be caught in a known
// state. The test must go on reading the terminal in the meantime.
TEST_F(CliTest, OnATerminalALastLineShowsTheRecordsDoneAndTheTimeLeft) {
    SmtpCaptureServer server({"--hold"});
    ASSERT_TRUE(server.started());
    BvlMailing m = load();
    m.records = {{"A;a@x.test", 1, 0}, {"B;b@x.test", 1, 0}, {"C;c@x.test", 1, 0}};
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    int master = -1;
    int slave = -1;
    // The master end stays with the test and the slave end becomes the program's standard error.
    // The test closes its own copy of the slave once the program has started; as long as that copy
    // was open, reading from the master would not notice that the program had ended.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QProcess p;
    // Standard error is the terminal.
    p.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    start(p, sendArgs(server.address(), {"--log", ""}));
    ::close(slave);
    std::string screen;
    // Reads the terminal until done says so or the program has closed it; false then.
    const auto readUntil = [&](const std::function<bool()>& done) {
        // The condition is tested before each read, and poll waits at most 200 ms, so a condition
        // that does not depend on terminal output is looked at again even when the screen is
        // quiet.
        while (!done()) {
            pollfd fd{master, POLLIN, 0};
            if (::poll(&fd, 1, 200) > 0) {
                char buffer[4096];
                // Once the last slave end is closed, Linux answers a read from the master with an
                // error and not with 0, so both count as the end of the terminal.
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    return false; // the program has closed the terminal
                screen.append(buffer, static_cast<std::size_t>(n));
            } else if (p.state() == QProcess::NotRunning) {
                // Reached when nothing came within the 200 ms and the program is gone: no further
                // output can follow, and waiting on would not end.
                return false;
            }
        }
        return true;
    };
    // Waits for the server to hold count messages, reading the terminal meanwhile: a terminal
    // nobody reads fills up, and the program then waits on it before its next message.
    const auto heldWhileReading = [&](int count) {
        // The wait in the condition is 20 ms, short enough to keep the terminal flowing. When the
        // deadline passes the condition is true as well, so the server is asked once more without
        // waiting, to tell "held" from "too late".
        QDeadlineTimer deadline(30000);
        return readUntil(
                   [&] { return server.waitUntilHeld(count, 20) || deadline.hasExpired(); }) &&
               server.waitUntilHeld(count, 0);
    };
    // The progress line is drawn while the second message is on its way (the server holds it).
    ASSERT_TRUE(heldWhileReading(1)) << screen;
    // Lets the first message through. With one record done the program has something to estimate
    // the remaining time from, and as the second message is then held, the line stays on the
    // screen long enough to be read.
    server.release();
    ASSERT_TRUE(heldWhileReading(2)) << screen;
    EXPECT_TRUE(readUntil([&] { return screen.find(" left") != std::string::npos; })) << screen;
    server.release(2);
    // A condition that is never true: this reads the rest of the output until the program closes
    // the terminal.
    readUntil([] { return false; });
    ::close(master);
    ASSERT_TRUE(p.waitForFinished(30000));
    // The terminal may turn each line end into CR LF.
    for (std::size_t at; (at = screen.find("\r\n")) != std::string::npos;)
        screen.erase(at, 1);
    EXPECT_EQ(p.exitCode(), 0) << screen;
    // Drawn in place: back to the line's start and erased before each new figure.
    EXPECT_TRUE(screen.find("1 of 3, 0:0") != std::string::npos ||
                screen.find("2 of 3, 0:0") != std::string::npos)
        << screen;
    EXPECT_NE(screen.find(" left\r\033[K"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\r\033[K"), std::string::npos) << screen;
    // Every status line still comes whole, and the progress line is gone at the end.
    EXPECT_NE(screen.find("Sending to c@x.test   3 msg. sent    0 msg. failed \n"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Message Sent!\n"), std::string::npos) << screen;
    // What follows the last line feed is the progress line's place. The erase sequence is four
    // bytes long (CR, ESC, "[", "K"), so a match that ends exactly at the end of the text shows
    // that nothing was drawn after the last erase.
    const std::string lastLine = screen.substr(screen.rfind('\n') + 1);
    const std::size_t erased = lastLine.rfind("\r\033[K");
    EXPECT_TRUE(erased != std::string::npos && erased + 4 == lastLine.size()) << screen;
}

// On a full disk (a file size limit stands in for one) an export keeps the file that was there
// and says why in the system's words; no partial file is left beside it.
TEST_F(CliTest, AnExportThatCannotBeWrittenWholeKeepsTheOldFileAndSaysWhy) {
    const QString mailing = QString::fromStdString(mailingPath);
    const QString target = dir.filePath("out.txt");
    // The three export commands must treat an existing target alike: it may be replaced only by a
    // complete new file.
    for (const char* command : {"export-records", "export-csv", "export-message"}) {
        write(target, "the old file");
        // Each export is longer than the 20 bytes allowed, so it has to fail. --header is an
        // option of export-records alone, so for the two other commands the run below, without it,
        // is the one checked.
        const CliRun run = cli({command, mailing, target, "--header"}, 20);
        const CliRun plain =
            std::string(command) == "export-records" ? run : cli({command, mailing, target}, 20);
        EXPECT_EQ(plain.exitCode, 3) << command << ": " << plain.err;
        EXPECT_NE(plain.err.find("Cannot write " + target.toStdString() + ": File too large."),
                  std::string::npos)
            << command << ": " << plain.err;
        EXPECT_EQ(read(target), "the old file") << command;
        // Lists hidden files too, so a temporary file with a leading dot would be noticed. The
        // mailing and the old target are all that may be in the folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"list.bvl", "out.txt"}))
            << command;
        // Without the limit the same export replaces it.
        EXPECT_EQ(cli({command, mailing, target}).exitCode, 0) << command;
        EXPECT_NE(read(target), "the old file") << command;
    }
    // A mailing saved back (sort) on a full disk is kept as it was, with the reason.
    const std::string before = read(mailing);
    // Sorting saves the whole mailing again, here under the same limit. The records and marks must
    // survive a failed save, so the file is compared with its bytes from before.
    const CliRun sorted = cli({"sort", mailing, "Name", "--descending"}, 20);
    EXPECT_EQ(sorted.exitCode, 3);
    EXPECT_NE(sorted.err.find(": File too large."), std::string::npos) << sorted.err;
    EXPECT_EQ(sorted.err.find("Unknown error"), std::string::npos) << sorted.err;
    EXPECT_EQ(read(mailing), before);
}

// The sender reaches MAIL FROM and three header lines: a value that would add commands is
// refused wherever it comes from, and nothing is sent.
TEST_F(CliTest, ASenderThatIsNoAddressIsRefusedAndNothingIsSent) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    const QString mailing = QString::fromStdString(mailingPath);
    // The value closes the address and adds two SMTP commands after line breaks. Passed on as it
    // is, it would name a further recipient to the server.
    const QString injected = "me@x.test>\r\nRCPT TO:<victim@evil.test>\r\nDATA";
    const CliRun option = cli({"send", mailing, "--server",
                               QString::fromStdString(server.address()), "--sender", injected});
    EXPECT_EQ(option.exitCode, 2);
    // The line breaks are shown as \x0D\x0A, so the message stays on one line and the user sees
    // what the value holds.
    EXPECT_NE(option.err.find("--sender me@x.test>\\x0D\\x0ARCPT TO:<victim@evil.test>\\x0D"
                              "\\x0ADATA is not an e-mail address: it holds a line break"),
              std::string::npos)
        << option.err;

    // The same value planted in the stored settings.
    ASSERT_EQ(WriteMailSettings(server.address(), injected.toStdString()), 0);
    // Neither server nor sender is given, so both come from the stored settings. The status is
    // therefore 4, for settings, where the same value as an option gave 2.
    const CliRun stored = cli({"send", mailing});
    EXPECT_EQ(stored.exitCode, 4);
    EXPECT_NE(stored.err.find("is not an e-mail address: it holds a line break. Nothing was "
                              "sent; correct it in Send Options."),
              std::string::npos)
        << stored.err;
    // Values without a line break that are no addresses either: a blank inside, no @ sign, two of
    // them, and an angle bracket that is opened and not closed.
    for (const char* bad : {"me @x.test", "me", "a@b@x.test", "<me@x.test"}) {
        const CliRun run = cli({"send", mailing, "--server",
                                QString::fromStdString(server.address()), "--sender", bad});
        EXPECT_EQ(run.exitCode, 2) << bad;
    }
    EXPECT_TRUE(server.Messages().empty());
    EXPECT_EQ(load().records[0], (CRecordItem{"Ann;ann@x.test", 1, 0}));
}

// A configuration folder that others may change could send the password to their server: a
// send reads nothing from it and says which file to mend, and how.
TEST_F(CliTest, APlantedConfigurationFolderIsNotTrustedForASend) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    ASSERT_EQ(WriteMailSettings(server.address(), "me@x.test"), 0);
    const QString mailing = QString::fromStdString(mailingPath);
    ASSERT_EQ(::chmod(config.path().c_str(), 0777), 0);
    const CliRun open = cli({"send", mailing});
    EXPECT_EQ(open.exitCode, 4);
    EXPECT_NE(open.err.find("The configuration folder " + config.path() +
                            " can be changed by other users (its mode is 0777)"),
              std::string::npos)
        << open.err;
    EXPECT_NE(open.err.find("Mend it with: chmod go-w " + config.path()), std::string::npos);
    // The folder is put right before the file is loosened, so that the second refusal can come
    // only from the mode of the settings file.
    ASSERT_EQ(::chmod(config.path().c_str(), 0700), 0);

    ASSERT_EQ(::chmod(registryPath().c_str(), 0666), 0);
    const CliRun file = cli({"send", mailing});
    EXPECT_EQ(file.exitCode, 4);
    EXPECT_NE(file.err.find("The settings file " + registryPath() + " can be changed"),
              std::string::npos)
        << file.err;
    EXPECT_TRUE(server.Messages().empty());

    ASSERT_EQ(::chmod(registryPath().c_str(), 0600), 0);
    // With both modes put right the same command works, which shows that the refusals came from
    // the permissions and not from the stored values.
    EXPECT_EQ(cli({"send", mailing}).exitCode, 0);
    EXPECT_EQ(server.WaitForMessages(2).size(), 2u);
}

// Text from records reaches the terminal shown, not obeyed: an ESC sequence in a field is
// printed as "\x1B". The dry run's envelope line holds the addresses the send would use, and a
// recipient that is no address is refused as the send refuses it.
TEST_F(CliTest, ControlCharactersFromRecordsReachNoTerminalRaw) {
    BvlMailing m = load();
    // Three places for control characters: an escape sequence and a bell in a field of the text, a
    // line break inside an address, and an escape sequence inside an address. All three show up in
    // the preview, while a dry run accepts the second record and refuses the third.
    m.records = {{"Ann\x1b[31m\x07;ann@x.test", 1, 0},
                 {"Bob;bob@x.test\r\nBcc:victim@evil.test", 1, 0},
                 {"Cy;cy\x1b[2J@x.test", 1, 0}};
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    const QString mailing = QString::fromStdString(mailingPath);

    const CliRun preview = cli({"preview", mailing});
    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    EXPECT_NE(preview.out.find("Dear Ann\\x1B[31m\\x07,"), std::string::npos) << preview.out;
    EXPECT_NE(preview.out.find("Recipient: bob@x.test\\x0D\\x0ABcc:victim@evil.test"),
              std::string::npos)
        << preview.out;
    EXPECT_NE(preview.out.find("Recipient: cy\\x1B[2J@x.test"), std::string::npos);
    EXPECT_EQ(preview.out.find('\x1b'), std::string::npos);

    const QString out = dir.filePath("out");
    const CliRun dry = cli({"send", mailing, "--dry-run", out, "--sender", "me@x.test", "--retries",
                            "1", "--pause", "0"});
    // Status 1 means that not all went out: two messages were written and the third record failed
    // on its address.
    EXPECT_EQ(dry.exitCode, 1) << dry.err;
    EXPECT_NE(dry.err.find("Writing the message to cy\\x1B[2J@x.test"), std::string::npos)
        << dry.err;
    EXPECT_NE(dry.err.find("not an e-mail address: cy\\x1B[2J@x.test (it holds a control "
                           "character)"),
              std::string::npos)
        << dry.err;
    EXPECT_EQ(dry.err.find('\x1b'), std::string::npos) << dry.err;
    const std::string second = readFileBytes((out + "/00002.eml").toStdString());
    // The line break in the address has become a comma, so the text after it appears as a second
    // entry in the envelope line and not as a header line of its own; the check below confirms
    // that no line starts with "Bcc:".
    EXPECT_EQ(second.rfind("X-Envelope-To: bob@x.test, Bcc:victim@evil.test\r\nDate: ", 0), 0u)
        << second;
    const std::string header = second.substr(0, second.find("\r\n\r\n"));
    EXPECT_EQ(header.find("\nBcc:"), std::string::npos) << header;
    EXPECT_FALSE(QFile::exists(out + "/00003.eml"));
}

// A journal that cannot be written (the disk is full) stops the run after the record it could
// not keep, with the system's reason as the last word: not as an abort, and not "Message Sent!".
TEST_F(CliTest, AJournalThatCannotBeWrittenStopsTheRunWithItsReason) {
    // The limit of the run below works out like this: the journal's heading line takes 24 bytes
    // and the line of the first record 17, so the limit of 30 falls inside the second. The send
    // log is switched off with an empty name, since the limit would hold for that file too.
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    // Room for the journal's first line, not for the line of the first delivered record.
    const CliRun run = cli(sendArgs(server.address(), {"--log", ""}), 30);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find("The send stopped: the send journal " + mailingPath +
                           ".journal cannot be written (File too large)."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Send aborted at user request"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Message Sent!"), std::string::npos) << run.err;
    // The first record was delivered before its journal line failed, so one message has arrived.
    // The exact count after it shows that the program did not go on to the next record, whose
    // delivery it could not have noted either.
    EXPECT_EQ(server.WaitForMessages(1).size(), 1u);
    EXPECT_EQ(server.Messages().size(), 1u);
}

// Sets the options with "set", reads them back with "show" and then follows them into the message
// the server received. After that a record's own attachment goes missing, and at the end the
// options are cleared again.
TEST_F(CliTest, MessageOptionsSetFromTheCommandLineShapeWhatIsSent) {
    // Cc and Bcc per record, a file for every message and one of the record's own.
    BvlMailing m = load();
    m.fields = {"Name", "mail", "cc", "bcc", "file"};
    m.body = "**Dear** <%FIELD_Name%>,\r\nsee the list.\r\n";
    // One record that fills all five fields: name, address, Cc, Bcc and the name of a file of its
    // own. The "set" command below tells the program which field plays which part.
    m.records = {{"Ann;ann@x.test;boss@x.test;log@x.test;own.txt", 1, 0}};
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    write(dir.filePath("list.pdf"), "%PDF list");
    write(dir.filePath("own.txt"), "Ann's own");
    const QString mailing = QString::fromStdString(mailingPath);

    const CliRun set =
        cli({"set", mailing, "--formatted", "on", "--attach", "list.pdf", "--attachment-field",
             "file", "--cc-field", "cc", "--bcc-field", "bcc", "--reply-to", "office@x.test"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const CliRun show = cli({"show", mailing});
    EXPECT_EQ(show.out, "Formatted: on\nAttachments:\n  list.pdf\nAttachment field: file\n"
                        "Reply-To: office@x.test\nCc field: cc\nBcc field: bcc\n");
    // The mailing has no field of that name, so the command is refused with status 2, and the Cc
    // field set before stays in force for the send.
    EXPECT_EQ(cli({"set", mailing, "--cc-field", "Boss"}).exitCode, 2);

    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    // Run from elsewhere: the files are found beside the mailing.
    const CliRun sent = cli(sendArgs(server.address()));
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    const auto messages = server.WaitForMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    // To, Cc and Bcc all become recipients of the one message. In the text only the Cc address
    // appears; the search for the Bcc address further down must find nothing, as it would give the
    // hidden recipient away.
    EXPECT_EQ(messages[0].recipients,
              (std::vector<std::string>{"ann@x.test", "boss@x.test", "log@x.test"}));
    const std::string& data = messages[0].data;
    EXPECT_NE(data.find("\r\nCc: boss@x.test\r\n"), std::string::npos);
    EXPECT_NE(data.find("\r\nReply-To: office@x.test\r\n"), std::string::npos);
    EXPECT_EQ(data.find("log@x.test"), std::string::npos);
    EXPECT_NE(data.find("Content-Type: multipart/mixed"), std::string::npos);
    EXPECT_NE(data.find("Content-Type: text/html; charset=UTF-8"), std::string::npos);
    EXPECT_NE(data.find("filename=list.pdf"), std::string::npos);
    EXPECT_NE(data.find("filename=own.txt"), std::string::npos);

    // A record whose own file is gone fails with the reason; nothing is sent for it.
    m = load();
    // Empty Cc and Bcc are allowed and add no recipient; what makes this record fail is the last
    // field, which names a file that does not exist.
    m.records = {{"Bob;bob@x.test;;;gone.txt", 1, 0}};
    m.options.formatted = false;
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    // The check before the send names it, and the send refuses unless told to go on.
    const CliRun check = cli({"check", mailing});
    EXPECT_EQ(check.exitCode, 5);
    EXPECT_NE(check.out.find("Cannot read attachment gone.txt"), std::string::npos) << check.out;
    const CliRun refused = cli(sendArgs(server.address(), {"--retries", "1", "--pause", "0"}));
    EXPECT_EQ(refused.exitCode, 5) << refused.err;
    EXPECT_NE(refused.err.find("gone.txt"), std::string::npos) << refused.err;
    // With --skip-invalid the run starts, and the record then fails on its own with status 1 and
    // the reason in parentheses, in place of the 5 of a send that was refused beforehand.
    const CliRun missing =
        cli(sendArgs(server.address(), {"--retries", "1", "--pause", "0", "--skip-invalid"}));
    EXPECT_EQ(missing.exitCode, 1) << missing.err;
    EXPECT_NE(missing.err.find("(Cannot read attachment gone.txt: No such file or directory)"),
              std::string::npos)
        << missing.err;
    // Still the one message from before: a message without its attachment is not sent. The record
    // stays active, so a later send tries it again once the file is there.
    EXPECT_EQ(server.Messages().size(), 1u);
    EXPECT_EQ(load().records[0].m_active, 1);

    // Cleared again, the mailing's file is a plain one once more.
    m = load();
    m.records = {{"Ann;ann@x.test;;;", 1, 0}};
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);
    // An empty value clears a field option or the Reply-To, and --no-attachments empties the list
    // of files for every message.
    ASSERT_EQ(cli({"set", mailing, "--formatted", "off", "--no-attachments", "--attachment-field",
                   "", "--cc-field", "", "--bcc-field", "", "--reply-to", ""})
                  .exitCode,
              0);
    EXPECT_FALSE(load().options.used());
    // Loading the file and writing it out again gives the same bytes, so nothing of the cleared
    // options is left over in it.
    EXPECT_EQ(readFileBytes(mailingPath), writeBvl(load()).bytes);
}
