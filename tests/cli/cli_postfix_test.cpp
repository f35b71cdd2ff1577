// brevolin-cli send against a real Postfix submission service of the test's own (STARTTLS, a
// login, three logins a minute per client, as providers limit them): one connection and one login
// carry all ten messages, and with a connection per message the fourth login meets the limit and
// the run waits for it instead of failing the record.
#include "core/mailing/bvl_file.h"
#include "tests/support/private_postfix.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_env.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string saveMailing(const QTemporaryDir& dir, const char* name, int records) {
    const std::string path = dir.filePath(name).toStdString();
    BvlMailing m = newBvlMailing(";");
    m.subject = "Hello <%FIELD_Name%>";
    m.body = "Dear <%FIELD_Name%>,\r\nsee you.\r\n";
    m.emailField = "mail";
    m.fields = {"Name", "mail"};
    m.records.clear();
    for (int i = 0; i < records; ++i)
        m.records.push_back(
            {"R" + std::to_string(i) + ";r" + std::to_string(i) + "@remote.test", 1, 0});
    EXPECT_TRUE(saveBvlFile(path, m).ok);
    return path;
}

std::string recordStates(const std::string& path) {
    std::string out;
    for (const CRecordItem& r : loadBvlFile(path).mailing.records)
        out += r.m_marked ? 'M' : (r.m_active ? 'a' : '-');
    return out;
}

} // namespace

TEST(CliPostfix, OneLoginCarriesTenMessagesWhereThreeLoginsAMinuteAreAllowed) {
    if (const QString why = PrivatePostfix::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const TestCertificates& certs = TestCertificates::Shared();
    ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
    PrivatePostfix::Options options; // user ann, password secret
    options.authRatePerMinute = 3;
    PrivatePostfix postfix(options);
    ASSERT_TRUE(postfix.start(certs.serverCert(), certs.serverKey()))
        << postfix.error().toStdString();

    ScopedConfigDir config;
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BREVOLIN_SMTP_PASSWORD", "secret");
    const QString program = QString::fromStdString(BuildDir() + "/brevolin-cli");
    const auto sendArgs = [&](const std::string& mailing, const std::string& log) {
        return QStringList{"send",       QString::fromStdString(mailing),
                           "--server",   QString::fromStdString(postfix.address()),
                           "--security", "starttls",
                           "--ca-file",  certs.caFile(),
                           "--user",     "ann",
                           "--sender",   "me@brevolin.test",
                           "--retries",  "1",
                           "--pause",    "1",
                           "--log",      QString::fromStdString(log)};
    };

    // One connection, one login, ten messages.
    const std::string ten = saveMailing(dir, "ten.bvl", 10);
    const std::string tenLog = dir.filePath("ten.log").toStdString();
    QProcess reuse;
    reuse.setProcessEnvironment(env);
    reuse.setProcessChannelMode(QProcess::MergedChannels);
    reuse.start(program, sendArgs(ten, tenLog));
    ASSERT_TRUE(reuse.waitForFinished(15000));
    EXPECT_EQ(reuse.exitCode(), 0) << reuse.readAll().toStdString();
    EXPECT_TRUE(postfix.waitForDelivered(10)) << postfix.log();
    EXPECT_EQ(postfix.delivered(), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return postfix.logins() == 1; }, 5000)) << postfix.log();
    EXPECT_EQ(countOf(readFileBytes(tenLog), "\tresult=sent\t"), 10) << readFileBytes(tenLog);
    EXPECT_EQ(recordStates(ten), "MMMMMMMMMM");

    // A login a message: the two logins left this minute carry two messages; the third login
    // is refused for the limit ("450 4.7.1 Error: too many AUTH commands"), and the record waits
    // the pause and tries again on a new connection, without counting a failure, until the
    // minute is over. The run is stopped in that wait (Ctrl-C, as Abort send), which leaves the
    // record and those after it as they were.
    const std::string four = saveMailing(dir, "four.bvl", 4);
    const std::string fourLog = dir.filePath("four.log").toStdString();
    QStringList eachArgs = sendArgs(four, fourLog);
    eachArgs << "--per-connection"
             << "1";
    QProcess each;
    each.setProcessEnvironment(env);
    each.setProcessChannelMode(QProcess::MergedChannels);
    each.start(program, eachArgs);
    ASSERT_TRUE(each.waitForStarted(5000));
    const bool limited = QTest::qWaitFor(
        [&] {
            return each.state() == QProcess::NotRunning ||
                   readFileBytes(fourLog).find("too many AUTH") != std::string::npos;
        },
        15000);
    ASSERT_TRUE(limited && each.state() == QProcess::Running)
        << readFileBytes(fourLog) << each.readAll().toStdString();
    ::kill(static_cast<pid_t>(each.processId()), SIGINT);
    ASSERT_TRUE(each.waitForFinished(10000));
    const std::string log = readFileBytes(fourLog);
    EXPECT_EQ(countOf(log, "\tresult=sent\t"), 2) << log;
    EXPECT_NE(log.find("\tto=r2@remote.test\ttry=1/1\tresult=failed\treply=450 4.7.1 Error: too "
                       "many AUTH commands"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\tend\tsent=2\tfailed=0\tended=aborted"), std::string::npos) << log;
    EXPECT_TRUE(postfix.waitForDelivered(12)) << postfix.log();
    EXPECT_EQ(recordStates(four), "MMaa");
}

// Streaming against a real Postfix without CHUNKING: each next record's envelope goes with the
// end of the message before. Postfix refuses R1's message at the end of its data while R2's
// envelope already waits at 354: the refusal is R1's alone, the connection is closed without R2's
// text (Postfix drops it), and R2 goes again on a new connection without a failure counted.
TEST(CliPostfix, ARefusalWhileTheNextRecordWaitsAt354IsItsOwnAndTheNextGoesAgain) {
    if (const QString why = PrivatePostfix::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const TestCertificates& certs = TestCertificates::Shared();
    ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
    PrivatePostfix::Options options; // user ann, password secret
    options.chunking = false;
    options.refuseHeader = "Subject: Hello R1";
    PrivatePostfix postfix(options);
    ASSERT_TRUE(postfix.start(certs.serverCert(), certs.serverKey()))
        << postfix.error().toStdString();

    ScopedConfigDir config;
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BREVOLIN_SMTP_PASSWORD", "secret");
    const std::string mailing = saveMailing(dir, "four.bvl", 4);
    const std::string log = dir.filePath("four.log").toStdString();
    QProcess send;
    send.setProcessEnvironment(env);
    send.setProcessChannelMode(QProcess::MergedChannels);
    send.start(QString::fromStdString(BuildDir() + "/brevolin-cli"),
               {"send",         QString::fromStdString(mailing),
                "--server",     QString::fromStdString(postfix.address()),
                "--security",   "starttls",
                "--ca-file",    certs.caFile(),
                "--user",       "ann",
                "--sender",     "me@brevolin.test",
                "--retries",    "1",
                "--pause",      "0",
                "--on-failure", "continue",
                "--log",        QString::fromStdString(log)});
    ASSERT_TRUE(send.waitForFinished(15000));
    const std::string output = send.readAll().toStdString();
    const std::string sendLog = readFileBytes(log);
    EXPECT_NE(sendLog.find("\tto=r1@remote.test\ttry=1/1\tresult=failed\treply=550 5.7.1"),
              std::string::npos)
        << sendLog;
    for (const char* to : {"r0", "r2", "r3"})
        EXPECT_NE(sendLog.find(std::string("\tto=") + to + "@remote.test\ttry=1/1\tresult=sent\t"),
                  std::string::npos)
            << to << "\n"
            << sendLog;
    EXPECT_NE(sendLog.find("\tend\tsent=3\tfailed=1\t"), std::string::npos) << sendLog << output;
    EXPECT_TRUE(postfix.waitForDelivered(3)) << postfix.log();
    EXPECT_EQ(recordStates(mailing), "MaMM");
    // The first connection carried R0, R1's refused message and R2's envelope, which it lost in
    // DATA; R2 and R3 came over a second connection and login.
    EXPECT_TRUE(QTest::qWaitFor([&] { return postfix.logins() == 2; }, 5000)) << postfix.log();
    EXPECT_EQ(countOf(postfix.log(), "lost connection after DATA"), 1) << postfix.log();
    EXPECT_EQ(postfix.delivered(), 3) << postfix.log();
}
