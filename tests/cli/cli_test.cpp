// brevolin-cli end to end: the real program, a real SMTP server on 127.0.0.1, mailing files in a
// temporary folder.
#include "core/mailing/bvl_file.h"
#include "core/mailing/mailing_lock.h"
#include "tests/gensock/loopback.h"
#include "tests/support/smtp_capture_server.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_env.h"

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
#include <sys/stat.h>
#include <unistd.h>

#include <sys/stat.h>

namespace {

// Waits until the process has taken the signals sent to it (none is pending any more), so that
// its handler has run.
bool signalTaken(qint64 pid) {
    const QString status = QStringLiteral("/proc/%1/status").arg(pid);
    return QTest::qWaitFor(
        [&] {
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

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        mailingPath = dir.filePath("list.bvl").toStdString();
        BvlMailing m = NewBvlMailing(";");
        m.subject = "Hello <%FIELD_Name%>";
        m.body = "Dear <%FIELD_Name%>,\r\n.hidden dot\r\n";
        m.emailField = "mail";
        m.fields = {"Name", "mail"};
        m.records = {{"Ann;ann@x.test", 1, 0}, {"Bob;bob@x.test", 0, 0}, {"Cy;c y@x.test", 1, 0}};
        ASSERT_TRUE(SaveBvlFile(mailingPath, m).ok);
    }

    void start(QProcess& p, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BREVOLIN_CONFIG_DIR", QString::fromStdString(config.path()));
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(BuildDir() + "/brevolin-cli"), args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    CliRun cli(const QStringList& args) {
        QProcess p;
        start(p, args);
        CliRun run;
        if (!p.waitForFinished(60000))
            p.kill();
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.out = p.readAllStandardOutput().toStdString();
        run.err = p.readAllStandardError().toStdString();
        return run;
    }

    // "send" with the mailing, the server and our sender, then the extra arguments.
    QStringList sendArgs(const std::string& server, const QStringList& extra = {}) const {
        return QStringList{"send",     QString::fromStdString(mailingPath),
                           "--server", QString::fromStdString(server),
                           "--sender", "me@x.test"} +
               extra;
    }

    static void write(const QString& path, const std::string& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    static std::string read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }

    BvlMailing load() {
        BvlReadResult r = LoadBvlFile(mailingPath);
        EXPECT_TRUE(r.ok) << r.error;
        return r.mailing;
    }

    ScopedConfigDir config;
    QTemporaryDir dir;
    std::string mailingPath;
};

} // namespace

TEST_F(CliTest, SendDeliversWritesMarksBackAndASecondRunSendsNothingMore) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    const QStringList args = sendArgs(server.address());
    CliRun first = cli(args);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.err.find("Sending to ann@x.test   1 msg. sent    0 msg. failed \n"),
              std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find("Message Sent!\n"), std::string::npos);
    // The send log named in the settings, beside them; off a terminal no progress line.
    EXPECT_NE(ReadFileBytes(config.path() + "/Brevolin.log").find("\tstart\tmailing="),
              std::string::npos);
    EXPECT_EQ(first.err.find("\033[K"), std::string::npos);

    const auto messages = server.WaitForMessages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].recipients, std::vector<std::string>{"cy@x.test"});
    EXPECT_EQ(messages[0].mailFrom, "me@x.test");
    const std::string& data = messages[0].data;
    EXPECT_EQ(data.substr(data.find("\r\n\r\n") + 4), "Dear Ann,\r\n.hidden dot\r\n");

    const BvlMailing after = load();
    ASSERT_EQ(after.records.size(), 3u);
    EXPECT_EQ(after.records[0], (CRecordItem{"Ann;ann@x.test", 0, 1}));
    EXPECT_EQ(after.records[1], (CRecordItem{"Bob;bob@x.test", 0, 0}));
    EXPECT_EQ(after.records[2], (CRecordItem{"Cy;c y@x.test", 0, 1}));

    CliRun second = cli(args);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err.find("Sending to"), std::string::npos) << second.err;
    EXPECT_EQ(server.Messages().size(), 2u);
}

TEST_F(CliTest, DryRunWritesTheTransferTextAndChangesNothing) {
    const std::string before = ReadFileBytes(mailingPath);
    const QString out = dir.filePath("out");
    CliRun run = cli(
        {"send", QString::fromStdString(mailingPath), "--dry-run", out, "--sender", "me@x.test"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(mailingPath), before);

    const std::string first = ReadFileBytes((out + "/00001.eml").toStdString());
    const std::string second = ReadFileBytes((out + "/00002.eml").toStdString());
    EXPECT_FALSE(QFile::exists(out + "/00003.eml"));
    EXPECT_EQ(first.rfind("X-Envelope-To: ann@x.test\r\nDate: ", 0), 0u) << first;
    EXPECT_NE(first.find("\r\nFrom: me@x.test\r\n"), std::string::npos);
    EXPECT_NE(first.find("\r\nSubject: Hello Ann\r\n"), std::string::npos);
    // Before dot doubling: the body exactly as merged.
    EXPECT_EQ(first.substr(first.find("\r\n\r\n") + 4), "Dear Ann,\r\n.hidden dot\r\n");
    EXPECT_EQ(second.rfind("X-Envelope-To: cy@x.test\r\n", 0), 0u);
}

TEST_F(CliTest, RefusedRecordsFailAreDeactivatedAndTheExitStatusSaysSo) {
    CLoopbackListener closed(false);
    CliRun run = cli(
        sendArgs(closed.address(), {"--retries", "2", "--pause", "0", "--on-failure", "continue"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("   0 msg. sent    0 msg. failed  2nd retry\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Error while sending to 'ann@x.test'. Continue? Yes\n"),
              std::string::npos);
    EXPECT_NE(run.err.find("Message sent, but not to all selected destinations.\n"),
              std::string::npos);
    const BvlMailing after = load();
    EXPECT_EQ(after.records[0], (CRecordItem{"Ann;ann@x.test", 0, 0}));
    EXPECT_EQ(after.records[2], (CRecordItem{"Cy;c y@x.test", 0, 0}));
}

TEST_F(CliTest, StopOnFailureLeavesTheRestForTheNextRun) {
    CLoopbackListener closed(false);
    CliRun run =
        cli(sendArgs(closed.address(), {"--retries", "1", "--pause", "0", "--on-failure", "stop"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Error while sending the message..\n"), std::string::npos) << run.err;
    const BvlMailing after = load();
    EXPECT_EQ(after.records[0], (CRecordItem{"Ann;ann@x.test", 1, 0}));
    EXPECT_EQ(after.records[2], (CRecordItem{"Cy;c y@x.test", 1, 0}));
}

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
        const int connection = listener->Accept(10000);
        ASSERT_GE(connection, 0) << p.readAllStandardError().toStdString();
        const qint64 pid = p.processId();
        ASSERT_GT(pid, 0); // never signal a whole process group
        ::kill(static_cast<pid_t>(pid), signal);
        EXPECT_TRUE(signalTaken(pid));
        // Then the record fails: the connection drops, and its retry finds nobody listening.
        listener.reset();
        ::close(connection);
        ASSERT_TRUE(p.waitForFinished(30000));
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_NE(err.find("Send aborted at user request\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("cy@x.test"), std::string::npos) << err;
        const BvlMailing after = load();
        EXPECT_EQ(after.records[0], (CRecordItem{"Ann;ann@x.test", 0, 0}));
        EXPECT_EQ(after.records[2], (CRecordItem{"Cy;c y@x.test", 1, 0}));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(mailingPath + ".journal")));
    }
}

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
    EXPECT_EQ(load().records[0], (CRecordItem{"Ann;ann@x.test", 0, 1}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(mailingPath + ".journal")));

    // --no-save applies it for the run only and keeps it for the next open.
    SetUp();
    WriteFileBytes(mailingPath + ".journal", "Brevolin send journal 1\n0 Ann;ann@x.test\n");
    const QString out = dir.filePath("dry");
    CliRun dry = cli(
        {"send", QString::fromStdString(mailingPath), "--dry-run", out, "--sender", "me@x.test"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(
        ReadFileBytes((out + "/00001.eml").toStdString()).rfind("X-Envelope-To: cy@x.test", 0), 0u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(mailingPath + ".journal")));
}

TEST_F(CliTest, AMailingThatAnotherCopyIsSendingIsRefused) {
    MailingLock lock;
    ASSERT_EQ(MailingLock::Acquire(mailingPath, lock), MailingLock::Result::Acquired);
    const std::string before = ReadFileBytes(mailingPath);
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    CliRun run = cli(sendArgs(server.address()));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("is being sent by another copy"), std::string::npos) << run.err;
    EXPECT_TRUE(server.Messages().empty());
    EXPECT_EQ(ReadFileBytes(mailingPath), before);
}

TEST_F(CliTest, MarksThatCouldNotBeSavedAreRefusedBeforeTheFirstMessage) {
    // A folder the sender cannot write. root writes anywhere, so the program then runs as nobody.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot && !QFile::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "setpriv is needed to run as another user";
    QDir().mkpath(dir.filePath("locked"));
    const std::string locked = dir.filePath("locked/list.bvl").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(mailingPath), QString::fromStdString(locked)));
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    ::chmod(locked.c_str(), 0644);
    ::chmod(dir.filePath("locked").toLocal8Bit().constData(), 0555);
    ::chmod(config.path().c_str(), 0777);
    // nobody may not reach the build folder (a clone in a private folder, mode 700): it runs a
    // copy of the program and its socket library from the test's own folder.
    QString program = QString::fromStdString(BuildDir() + "/brevolin-cli");
    if (asRoot) {
        const QString bin = dir.filePath("bin");
        ASSERT_TRUE(QDir().mkpath(bin));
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
    EXPECT_EQ(noSaveCode, 0) << noSaveErr;
    EXPECT_EQ(server.WaitForMessages(2).size(), 2u);
}

TEST_F(CliTest, PreviewPrintsOneRecordOrEveryActiveOne) {
    WriteFileBytes(config.path() + "/unused", "");
    CliRun one = cli({"preview", QString::fromStdString(mailingPath), "--record", "1"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, "--- Record 1\nSubject: Hello Bob\nSender: \nRecipient: bob@x.test\n\n"
                       "Dear Bob,\n.hidden dot\n\n");
    CliRun all = cli({"preview", QString::fromStdString(mailingPath)});
    EXPECT_NE(all.out.find("--- Record 0\n"), std::string::npos);
    EXPECT_EQ(all.out.find("--- Record 1\n"), std::string::npos);
    EXPECT_NE(all.out.find("Recipient: cy@x.test\n"), std::string::npos);
    CliRun outside = cli({"preview", QString::fromStdString(mailingPath), "--record", "3"});
    EXPECT_NE(outside.exitCode, 0);
}

TEST_F(CliTest, DryRunRefusesAFolderThatHoldsFiles) {
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    WriteFileBytes((out + "/00003.eml").toStdString(), "from an earlier run");
    CliRun run = cli(
        {"send", QString::fromStdString(mailingPath), "--dry-run", out, "--sender", "me@x.test"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("is not empty"), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(out + "/00001.eml"));
    EXPECT_EQ(ReadFileBytes((out + "/00003.eml").toStdString()), "from an earlier run");
}

TEST_F(CliTest, DryRunMboxWritesEveryMessageInOneFileAndQuotesFromLines) {
    BvlMailing m = load();
    m.body = "Dear <%FIELD_Name%>,\r\nFrom here\r\n>From there\r\nFrom\r\n.dot\r\n";
    ASSERT_TRUE(SaveBvlFile(mailingPath, m).ok);
    const std::string before = ReadFileBytes(mailingPath);
    const QString mbox = dir.filePath("out.mbox");
    CliRun run = cli({"send", QString::fromStdString(mailingPath), "--dry-run-mbox", mbox,
                      "--sender", "me@x.test"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(mailingPath), before);

    const std::string text = ReadFileBytes(mbox.toStdString());
    EXPECT_EQ(text.rfind("From me@x.test ", 0), 0u) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::size_t second = text.find("\n\nFrom me@x.test ");
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_EQ(text.find("\n\nFrom me@x.test ", second + 1), std::string::npos);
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
    EXPECT_EQ(ReadFileBytes(mbox.toStdString()), text);
    CliRun both = cli({"send", QString::fromStdString(mailingPath), "--dry-run-mbox", mbox,
                       "--dry-run", dir.filePath("o")});
    EXPECT_EQ(both.exitCode, 2);
}

TEST_F(CliTest, PreviewOfAnEmptyRecordShowsTheTemplatesEvenWhenTheyWouldNotValidate) {
    BvlMailing m = load();
    m.body = "Dear <%FIELD_Nobody%>";
    m.records.push_back({"", 1, 0});
    ASSERT_TRUE(SaveBvlFile(mailingPath, m).ok);
    CliRun empty = cli({"preview", QString::fromStdString(mailingPath), "--record", "3"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_NE(empty.out.find("\nDear <%FIELD_Nobody%>\n"), std::string::npos) << empty.out;
    CliRun full = cli({"preview", QString::fromStdString(mailingPath), "--record", "0"});
    EXPECT_EQ(full.exitCode, 3);
}

TEST_F(CliTest, UnreadableOrDamagedFilesAndBadArgumentsGiveAClearMessage) {
    const std::string damaged = dir.filePath("damaged.bvl").toStdString();
    WriteFileBytes(damaged, ReadFileBytes(mailingPath).substr(0, 20));
    const std::string text = dir.filePath("notes.bvl").toStdString();
    WriteFileBytes(text, "just some notes, not a mailing\n");
    for (const std::string& path : {damaged, text, dir.filePath("missing.bvl").toStdString()}) {
        for (const char* command : {"send", "preview"}) {
            CliRun run =
                cli({command, QString::fromStdString(path), "--dry-run", dir.filePath("o")});
            if (std::string(command) == "preview")
                run = cli({command, QString::fromStdString(path)});
            EXPECT_EQ(run.exitCode, 3) << path << " " << command << run.err;
            EXPECT_NE(run.err.find("cannot open the mailing"), std::string::npos) << run.err;
        }
    }
    EXPECT_EQ(cli({"send"}).exitCode, 2);
    EXPECT_EQ(cli({"send", "a.bvl", "--retries", "x"}).exitCode, 2);
    EXPECT_EQ(cli({"send", "a.bvl", "--rate", "-1"}).exitCode, 2);
    EXPECT_EQ(cli({"send", "a.bvl", "--log"}).exitCode, 2);
    EXPECT_EQ(cli({"frobnicate", "a.bvl"}).exitCode, 2);
    CliRun help = cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--dry-run DIR"), std::string::npos);
}

TEST_F(CliTest, SendWithoutServerOrSenderExplainsWhatIsMissing) {
    CliRun run = cli({"send", QString::fromStdString(mailingPath)});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.err.find("--server"), std::string::npos) << run.err;
}

TEST_F(CliTest, LoginOverStartTlsAndAWrongPasswordEndsTheRunAfterOneAttempt) {
    const TestCertificates& certs = TestCertificates::Shared();
    ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
    const QStringList serverOptions = {"--starttls", certs.serverCert(), certs.serverKey(),
                                       "--auth", "ann:open sesame"};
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
        EXPECT_EQ(run.err.find("wrong"), std::string::npos) << run.err;
        // One attempt, not three for each of the two records.
        EXPECT_EQ(server.AuthAttempts(), std::vector<std::string>{"PLAIN ann refused"});
        EXPECT_TRUE(server.Messages().empty());
    }
    {
        SmtpCaptureServer server(serverOptions);
        ASSERT_TRUE(server.started());
        const std::string passwordFile = dir.filePath("password").toStdString();
        ASSERT_TRUE(WriteFileBytes(passwordFile, "open sesame\n"));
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
        EXPECT_EQ(server.AuthAttempts(),
                  (std::vector<std::string>{"PLAIN ann ok", "PLAIN ann ok"}));
    }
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

    write(records, "Delimiter:|\r\nEmail:MAIL\r\nHeadings:Name|mail|\r\nCy|cy@x\r\nAnn|ann@x\r\n"
                   "Bob|cy@x\r\n\r\n");
    ASSERT_EQ(cli({"import-records", mailing, records}).exitCode, 0);
    BvlMailing m = load();
    EXPECT_EQ(m.separator, "|");
    EXPECT_EQ(m.emailField, "mail");
    EXPECT_EQ(m.fields, (std::vector<std::string>{"Name", "mail"}));
    ASSERT_EQ(m.records.size(), 4u); // the empty line gives an empty record

    ASSERT_EQ(cli({"sort", mailing, "Name", "--descending"}).exitCode, 0);
    ASSERT_EQ(cli({"deduplicate", mailing}).exitCode, 0);
    ASSERT_EQ(cli({"discard-deactivated", mailing}).exitCode, 0);
    ASSERT_EQ(cli({"export-records", mailing, exported, "--header", "--separator", ","}).exitCode,
              0);
    EXPECT_EQ(read(exported),
              "Delimiter:,\r\nEmail:mail\r\nHeadings:Name,mail,\r\nCy,cy@x\r\nAnn,ann@x");

    write(records, "subject:Hi\r\nDear all");
    ASSERT_EQ(cli({"import-message", mailing, records}).exitCode, 0);
    ASSERT_EQ(cli({"export-message", mailing, exported}).exitCode, 0);
    EXPECT_EQ(read(exported), "Subject:Hi\r\nDear all");

    // A file that cannot be read changes nothing.
    const std::string before = read(mailing);
    const CliRun missing = cli({"import-records", mailing, dir.filePath("none.txt")});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("A file exception occured."), std::string::npos);
    EXPECT_EQ(read(mailing), before);
}

TEST_F(CliTest, NewNeverReplacesAFileAndExportWithoutHeaderRefusesRecordsThatReadAsHeader) {
    const QString fresh = dir.filePath("new.bvl");
    ASSERT_EQ(cli({"new", fresh}).exitCode, 0);
    EXPECT_NE(cli({"new", fresh}).exitCode, 0);
    const BvlReadResult made = LoadBvlFile(fresh.toStdString());
    ASSERT_TRUE(made.ok);
    EXPECT_EQ(made.mailing.records.size(), 1u);

    BvlMailing m = load();
    m.records = {{"", 1, 0}, {"email:first;a@x", 1, 0}, {"b;b@x", 1, 0}};
    ASSERT_TRUE(SaveBvlFile(mailingPath, m).ok);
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

    write(csv, "Name,E-Mail,Note\r\n\"M\xFCller; Jo\",jo@x.test,\"a\r\nb\"\r\nAnn,ann@x.test\r\n");
    const CliRun imported = cli({"import-csv", mailing, csv});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.err.find("read as Windows-1252"), std::string::npos) << imported.err;
    EXPECT_NE(imported.err.find("fewer fields than the heading row, kept as they are: 1 (the "
                                "first is row 3)"),
              std::string::npos)
        << imported.err;
    BvlMailing m = load();
    EXPECT_EQ(m.fields, (std::vector<std::string>{"Name", "E-Mail", "Note"}));
    EXPECT_EQ(m.separator, "\t");
    EXPECT_EQ(m.emailField, "E-Mail");
    ASSERT_EQ(m.records.size(), 2u);
    EXPECT_EQ(m.records[0], (CRecordItem{"M\xC3\xBCller; Jo\tjo@x.test\ta b", 1, 0}));
    EXPECT_EQ(m.records[1], (CRecordItem{"Ann\tann@x.test", 1, 0}));

    m.records[1].m_active = 0;
    ASSERT_TRUE(SaveBvlFile(mailingPath, m).ok);
    ASSERT_EQ(cli({"export-csv", mailing, exported, "--active"}).exitCode, 0);
    EXPECT_EQ(read(exported), "Name,E-Mail,Note\r\nM\xC3\xBCller; Jo,jo@x.test,a b\r\n");
    ASSERT_EQ(cli({"export-csv", mailing, exported}).exitCode, 0);
    EXPECT_EQ(read(exported),
              "Name,E-Mail,Note\r\nM\xC3\xBCller; Jo,jo@x.test,a b\r\nAnn,ann@x.test\r\n");

    // A file that cannot be read or holds no heading row changes nothing.
    const std::string before = read(mailing);
    write(csv, "\xEF\xBB\xBF\r\n");
    const CliRun empty = cli({"import-csv", mailing, csv});
    EXPECT_NE(empty.exitCode, 0);
    EXPECT_NE(empty.err.find("The CSV file holds no heading row."), std::string::npos);
    EXPECT_NE(cli({"import-csv", mailing, dir.filePath("none.csv")}).exitCode, 0);
    EXPECT_EQ(read(mailing), before);
    EXPECT_EQ(cli({"export-csv", mailing, exported, "--header"}).exitCode, 2);
}

TEST_F(CliTest, TheSendLogTakesTheRunWithTheRefusalAndALogThatCannotBeWrittenOnlyWarns) {
    SmtpCaptureServer server(QStringList{"--refuse", "cy@x.test"});
    ASSERT_TRUE(server.started());
    const std::string log = dir.filePath("send.log").toStdString();
    CliRun run =
        cli(sendArgs(server.address(), {"--retries", "1", "--pause", "0", "--on-failure",
                                        "continue", "--log", QString::fromStdString(log)}));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::vector<std::string> events;
    const std::string text = ReadFileBytes(log);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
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
    again.records = {{"Dee;dee@x.test", 1, 0}, {"Eve;eve@x.test", 1, 0}};
    ASSERT_TRUE(SaveBvlFile(mailingPath, again).ok);
    const QString nowhere = dir.filePath("no/such/folder/send.log");
    CliRun warned = cli(sendArgs(server.address(), {"--log", nowhere, "--pause", "0"}));
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    const std::string warning = "brevolin-cli: The send log " + nowhere.toStdString() +
                                " cannot be written; the send goes on without it.\n";
    const std::size_t first = warned.err.find(warning);
    EXPECT_NE(first, std::string::npos) << warned.err;
    EXPECT_EQ(warned.err.find(warning, first + 1), std::string::npos) << "warned twice";
    EXPECT_EQ(server.WaitForMessages(3).size(), 3u);
}

TEST_F(CliTest, OnATerminalALastLineShowsTheRecordsDoneAndTheTimeLeft) {
    SmtpCaptureServer server({"--hold"});
    ASSERT_TRUE(server.started());
    BvlMailing m = load();
    m.records = {{"A;a@x.test", 1, 0}, {"B;b@x.test", 1, 0}, {"C;c@x.test", 1, 0}};
    ASSERT_TRUE(SaveBvlFile(mailingPath, m).ok);
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QProcess p;
    // Standard error is the terminal.
    p.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    start(p, sendArgs(server.address(), {"--log", ""}));
    ::close(slave);
    std::string screen;
    // Reads the terminal until done says so or the program has closed it; false then.
    const auto readUntil = [&](const std::function<bool()>& done) {
        while (!done()) {
            pollfd fd{master, POLLIN, 0};
            if (::poll(&fd, 1, 200) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    return false; // the program has closed the terminal
                screen.append(buffer, static_cast<std::size_t>(n));
            } else if (p.state() == QProcess::NotRunning) {
                return false;
            }
        }
        return true;
    };
    // The progress line is drawn while the second message is on its way (the server holds it).
    ASSERT_TRUE(server.waitUntilHeld(1));
    server.release();
    ASSERT_TRUE(server.waitUntilHeld(2));
    EXPECT_TRUE(readUntil([&] { return screen.find(" left") != std::string::npos; })) << screen;
    server.release(2);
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
    const std::string lastLine = screen.substr(screen.rfind('\n') + 1);
    const std::size_t erased = lastLine.rfind("\r\033[K");
    EXPECT_TRUE(erased != std::string::npos && erased + 4 == lastLine.size()) << screen;
}
