// brevolin-cli killed with SIGKILL at random moments of its progress while it sends 2,000 records
// to Postfix's smtp-sink, and started again each time: every record arrives, no record that was
// journalled as delivered arrives again, and the send log holds only whole lines. The sink's dump
// file tells which recipient got how many messages, and in which run.
#include "core/mailing/bvl_file.h"
#include "core/mailing/send_journal.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <map>
#include <netinet/in.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kRecords = 2000;
constexpr int kKills = 5;
const char* const kSink = "/usr/sbin/smtp-sink";

std::string recipient(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "r%04d@x.test", i);
    return text;
}

// The recipient of each message in the dump, with the offset where the message starts.
std::vector<std::pair<std::size_t, std::string>> arrivals(const std::string& dump) {
    std::vector<std::pair<std::size_t, std::string>> out;
    const std::string key = "\nX-Rcpt-Args: <";
    for (std::size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1)) {
        const std::size_t start = at + key.size();
        out.emplace_back(at, dump.substr(start, dump.find('>', start) - start));
    }
    return out;
}

// Waits until the sink has written everything it received.
std::string settledDump(const std::string& path) {
    std::string last = readFileBytes(path);
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(100);
        std::string now = readFileBytes(path);
        if (now == last)
            return now;
        last = std::move(now);
    }
    return last;
}

// The recipients of the journal left beside the mailing and of the records the file has marked.
std::set<std::string> recordedAsDelivered(const std::string& mailingPath) {
    std::set<std::string> out;
    const std::string journal = readFileBytes(sendJournalPath(mailingPath));
    for (std::size_t at = journal.find(';'); at != std::string::npos;
         at = journal.find(';', at + 1)) {
        const std::size_t lf = journal.find('\n', at);
        if (lf != std::string::npos)
            out.insert(journal.substr(at + 1, lf - at - 1));
    }
    for (const CRecordItem& r : loadBvlFile(mailingPath).mailing.records)
        if (r.m_marked) {
            const std::string text = r.m_text.str();
            out.insert(text.substr(text.find(';') + 1));
        }
    return out;
}

} // namespace

TEST(CliKill, KilledFiveTimesAndResumedEveryRecordArrivesAndNoneJournalledTwice) {
    if (!QFile::exists(kSink))
        GTEST_SKIP() << "smtp-sink is not installed";
    QTemporaryDir dir;
    const std::string mailingPath = dir.filePath("big.bvl").toStdString();
    BvlMailing m = newBvlMailing(";");
    m.subject = "Hello <%FIELD_Name%>";
    m.body = "Dear <%FIELD_Name%>,\r\nsee you.\r\n";
    m.emailField = "mail";
    m.fields = {"Name", "mail"};
    m.records.clear();
    for (int i = 0; i < kRecords; ++i)
        m.records.push_back({"R" + std::to_string(i) + ";" + recipient(i), 1, 0});
    ASSERT_TRUE(saveBvlFile(mailingPath, m).ok);

    const std::string dump = dir.filePath("dump").toStdString();
    const int port = freeLoopbackPort();
    QProcess sink;
    QStringList sinkArgs{"-D", QString::fromStdString(dump)};
    if (::geteuid() == 0)
        sinkArgs << "-u"
                 << "root"; // the sink refuses to run as root without it
    sinkArgs << QString("127.0.0.1:%1").arg(port) << "100";
    sink.start(kSink, sinkArgs);
    ASSERT_TRUE(sink.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loopbackListening(port); }, 10000));

    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    // Each run is killed once the sink has taken this many more messages, then after a few more
    // milliseconds, so that the kill lands anywhere in a delivery: at the command, in the text,
    // or between the reply and the journal's line. The moment follows the progress, not the
    // clock, so a slow machine moves it with the run.
    std::uniform_int_distribution<int> moreMessages(2, 150);
    std::uniform_int_distribution<int> extraMilliseconds(0, 30);
    SCOPED_TRACE("seed " + std::to_string(seed));

    const QString program = QString::fromStdString(BuildDir() + "/brevolin-cli");
    const std::string log = dir.filePath("send.log").toStdString();
    const QStringList args{"send",     QString::fromStdString(mailingPath),
                           "--server", QString("127.0.0.1:%1").arg(port),
                           "--sender", "me@x.test",
                           "--pause",  "0",
                           "--log",    QString::fromStdString(log)};
    // Each line of the log as written: whole, with its time, event and fields.
    const auto expectWholeLines = [&](int run) {
        const std::string text = readFileBytes(log);
        if (text.empty())
            return; // killed before the run began
        EXPECT_EQ(text.back(), '\n') << "run " << run << " left a cut line";
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t lf = text.find('\n', at);
            const std::string line = text.substr(at, lf - at);
            const bool known = line.find("\tstart\tmailing=") != std::string::npos ||
                               (line.find("\tattempt\tto=") != std::string::npos &&
                                line.find("\treply=") != std::string::npos) ||
                               line.find("\tend\tsent=") != std::string::npos;
            EXPECT_TRUE(known) << "run " << run << ": " << line;
            if (lf == std::string::npos)
                break;
            at = lf + 1;
        }
    };
    // After each kill: what was recorded as delivered, and how much of the dump was there then.
    std::vector<std::pair<std::set<std::string>, std::size_t>> kills;
    // A run that ends by itself before its kill (it could not start its send, say) is no kill:
    // the round starts again, a few times at most.
    int selfEnded = 0;
    for (int k = 0; k < kKills;) {
        const std::size_t before = arrivals(readFileBytes(dump)).size();
        const std::size_t target = before + static_cast<std::size_t>(moreMessages(random));
        const QString stderrPath = dir.filePath(QString("run%1-%2.txt").arg(k).arg(selfEnded));
        QProcess cli;
        cli.setStandardErrorFile(stderrPath);
        cli.start(program, args);
        ASSERT_TRUE(cli.waitForStarted(5000));
        const bool reached = QTest::qWaitFor(
            [&] {
                return cli.state() == QProcess::NotRunning ||
                       arrivals(readFileBytes(dump)).size() >= target;
            },
            120000);
        const bool running = reached && cli.state() != QProcess::NotRunning &&
                             !cli.waitForFinished(extraMilliseconds(random));
        if (!running) {
            ASSERT_TRUE(cli.state() == QProcess::NotRunning)
                << "run " << k << " took no message in two minutes";
            ASSERT_LT(++selfEnded, 5) << "runs kept ending before their kill: "
                                      << readFileBytes(stderrPath.toStdString()).substr(0, 2000);
            expectWholeLines(k);
            continue;
        }
        ::kill(static_cast<pid_t>(cli.processId()), SIGKILL);
        ASSERT_TRUE(cli.waitForFinished(10000));
        const std::string sofar = settledDump(dump);
        kills.emplace_back(recordedAsDelivered(mailingPath), sofar.size());
        expectWholeLines(k);
        ++k;
    }

    QProcess last;
    last.setStandardErrorFile(dir.filePath("last.txt"));
    last.start(program, args);
    ASSERT_TRUE(last.waitForFinished(150000));
    EXPECT_EQ(last.exitCode(), 0) << readFileBytes(dir.filePath("last.txt").toStdString());
    ASSERT_FALSE(readFileBytes(log).empty());
    expectWholeLines(kKills);
    EXPECT_NE(readFileBytes(log).rfind("\tend\tsent="), std::string::npos);
    const std::string all = settledDump(dump);
    sink.kill();
    sink.waitForFinished(5000);

    std::map<std::string, int> count;
    const auto arrived = arrivals(all);
    for (const auto& [offset, to] : arrived)
        ++count[to];
    int twice = 0;
    for (int i = 0; i < kRecords; ++i) {
        const int n = count[recipient(i)];
        EXPECT_GE(n, 1) << recipient(i) << " never arrived";
        EXPECT_LE(n, 2) << recipient(i);
        twice += n > 1 ? 1 : 0;
    }
    // At most the one message in flight at each kill went out again.
    EXPECT_LE(twice, kKills);
    EXPECT_EQ(count.size(), static_cast<std::size_t>(kRecords));
    // Every run was killed after its second message had reached the sink, when its first had been
    // journalled, so each kill left more recorded than the one before.
    for (std::size_t k = 0; k < kills.size(); ++k) {
        EXPECT_GT(kills[k].first.size(), k == 0 ? 0u : kills[k - 1].first.size()) << "kill " << k;
    }
    for (std::size_t k = 0; k < kills.size(); ++k) {
        const auto& [recorded, offset] = kills[k];
        for (const auto& [at, to] : arrived)
            if (at >= offset) {
                EXPECT_EQ(recorded.count(to), 0u)
                    << to << " was recorded as delivered at kill " << k << " and sent again";
            }
    }

    const BvlMailing after = loadBvlFile(mailingPath).mailing;
    ASSERT_EQ(after.records.size(), static_cast<std::size_t>(kRecords));
    for (const CRecordItem& r : after.records)
        EXPECT_TRUE(r.m_marked && !r.m_active) << r.m_text;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(sendJournalPath(mailingPath))));
}
