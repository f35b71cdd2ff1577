// The send log: its lines, its file, and a file that cannot be written.
#include "core/mailing/send_log.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Splits at newlines only, so a carriage return left in the log would stay visible in the result.
// A final newline adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The line without its time stamp (date, time and zone before the first tab).
std::string Event(const std::string& line) {
    // Cuts at the first tab only; later tabs separate the fields and stay in the result for the
    // tests to compare.
    const size_t tab = line.find('\t');
    return tab == std::string::npos ? line : line.substr(tab + 1);
}

TEST(SendLog, OneLinePerEventAppendedToTheFile) {
    ScopedConfigDir config;
    // A bare name is placed in the config folder, while an absolute path is used as it stands.
    const std::string path = sendLogPath("Brevolin.log");
    EXPECT_EQ(path, config.path() + "/Brevolin.log");
    EXPECT_EQ(sendLogPath("/var/log/mail.log"), "/var/log/mail.log");
    ASSERT_TRUE(WriteFileBytes(path, "an earlier line\n"));
    {
        // The scope destroys the log, and with it any open file, before the file is read back.
        SendLog log(path);
        log.runStarted("/home/ann/list.bvl", 2, "relay.test:25");
        log.attemptEnded("ann@x.test", 1, 3, true, "250 Ok: queued");
        // A reply from the peer cannot split the line or add a field.
        log.attemptEnded("bob@x.test", 1, 3, false,
                         "550 5.1.1 <bob@x.test>: rejected\r\n\tsent=99");
        // An empty reply still gets its field, and "why" is added when a reason is given. The
        // newline inside the reason becomes a space.
        log.attemptEnded("cy@x.test", 1, 3, false, "", "No TLS connection\ncould be set up");
        log.runEnded(1, 1, "finished");
        EXPECT_EQ(log.takeWarning(), "");
    }
    const std::vector<std::string> lines = Lines(readFileBytes(path));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "an earlier line");
    EXPECT_EQ(Event(lines[1]), "start\tmailing=/home/ann/list.bvl\tactive=2\tserver=relay.test:25");
    EXPECT_EQ(Event(lines[2]),
              "attempt\tto=ann@x.test\ttry=1/3\tresult=sent\treply=250 Ok: queued");
    // CR, LF and tab each turn into one space, hence the three spaces before "sent=99", which
    // stays part of the reply.
    EXPECT_EQ(Event(lines[3]), "attempt\tto=bob@x.test\ttry=1/3\tresult=failed\treply=550 5.1.1 "
                               "<bob@x.test>: rejected   sent=99");
    EXPECT_EQ(Event(lines[4]), "attempt\tto=cy@x.test\ttry=1/3\tresult=failed\treply=\twhy=No TLS "
                               "connection could be set up");
    EXPECT_EQ(Event(lines[5]), "end\tsent=1\tfailed=1\tended=finished");
    // "2026-12-22 23:59:01 +0000": date, time and zone.
    EXPECT_EQ(lines[1].find('\t'), 25u);
}

TEST(SendLog, AFileThatCannotBeWrittenWarnsOnceAndLogsNothing) {
    ScopedConfigDir config;
    SendLog log(config.path() + "/no/such/folder/Brevolin.log");
    log.runStarted("list.bvl", 1, "relay.test");
    // Taking the warning also clears it, and the attempt logged below raises no second one, so a
    // caller can poll after each event and report the problem once.
    const std::string warning = log.takeWarning();
    EXPECT_NE(warning.find("cannot be written"), std::string::npos);
    EXPECT_NE(warning.find("no/such/folder/Brevolin.log"), std::string::npos);
    log.attemptEnded("ann@x.test", 1, 1, true, "250 Ok");
    EXPECT_EQ(log.takeWarning(), "");

    SendLog none("");
    none.runStarted("list.bvl", 1, "relay.test");
    EXPECT_EQ(none.takeWarning(), "");
}

TEST(SendLog, ControlCharactersFromDataAreShownAndEachAttemptStaysOneLine) {
    ScopedConfigDir config;
    const std::string path = sendLogPath("Brevolin.log");
    {
        SendLog log(path);
        // Both the address and the reply carry control characters. The reply also imitates a
        // complete "end" line, which would pass for a real event if its line break and tabs
        // survived.
        log.attemptEnded("ann@x.test\x1b[2J\x1b]0;owned\x07", 1, 1, false,
                         "550 \x1b[31mno\r\n2026-12-22 23:59:01 +0000\tend\tsent=9");
        log.mergeErrorsAgain("cy@x.test", 49, "Wrong field name, at position 7 (Town).");
    }
    const std::vector<std::string> lines = Lines(readFileBytes(path));
    ASSERT_EQ(lines.size(), 2u);
    // Two treatments meet here: line breaks and tabs become spaces, while other control characters
    // are spelled out in hex, so ESC shows as \x1B and BEL as \x07. Nothing is dropped, and the
    // imitation stays inside the reply field.
    EXPECT_EQ(Event(lines[0]), "attempt\tto=ann@x.test\\x1B[2J\\x1B]0;owned\\x07\ttry=1/1"
                               "\tresult=failed\treply=550 \\x1B[31mno  2026-12-22 23:59:01 "
                               "+0000 end sent=9");
    EXPECT_EQ(Event(lines[1]), "merge-errors\tto=cy@x.test\tcount=49\tfirst=Wrong field name, at "
                               "position 7 (Town).");
}

// A link at the log's name, dangling or not, is never written through; nor is a log that
// belongs to another user. The run is told why.
TEST(SendLog, ALinkOrAnotherUsersFileIsRefusedNotFollowed) {
    ScopedConfigDir config;
    const std::string path = sendLogPath("Brevolin.log");
    const std::string target = config.path() + "/elsewhere";
    ASSERT_TRUE(WriteFileBytes(target, "precious\n"));
    const std::string dangling = config.path() + "/created-by-the-log";
    // The two targets test different harm: an existing file could be appended to, while a dangling
    // link could make an open with creation produce a new file at its target.
    for (const std::string& to : {target, dangling}) {
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(to.c_str(), path.c_str()), 0);
        SendLog log(path);
        log.runStarted("list.bvl", 1, "relay.test");
        log.attemptEnded("ann@x.test", 1, 1, true, "250 Ok");
        // The failure persists through the later attempt, and the warning taken below gives the
        // reason found when opening was refused.
        EXPECT_TRUE(log.failed());
        EXPECT_EQ(log.takeWarning(), "The send log " + path +
                                         " cannot be written (it is a symbolic link); the send "
                                         "goes on without it.");
    }
    EXPECT_EQ(readFileBytes(target), "precious\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dangling)));

    // The skip comes after the link checks, so those have run for every user. GTEST_SKIP leaves
    // the test here.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the log to another user";
    ::unlink(path.c_str());
    ASSERT_TRUE(WriteFileBytes(path, "theirs\n"));
    // A group of -1 leaves the group as it is; only the owner changes.
    ASSERT_EQ(::chown(path.c_str(), 65534, static_cast<gid_t>(-1)), 0);
    SendLog log(path);
    log.runStarted("list.bvl", 1, "relay.test");
    EXPECT_NE(log.takeWarning().find("(it belongs to another user)"), std::string::npos);
    // Root could have written to this file, so its unchanged content shows that the log checks the
    // owner itself and does not rely on a permission error.
    EXPECT_EQ(readFileBytes(path), "theirs\n");
}

} // namespace
