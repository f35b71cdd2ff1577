// The SMTP conversation of SmtpSession (deliverMessage, and SendMail over it) against a
// scripted peer on 127.0.0.1.
#include "tests/smtp/scripted_peer.h"
#include "tests/smtp/smtp_fixture.h"

#include "core/smtp/smtp_delivery.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The first four bytes of each command: enough to see the order of the conversation.
std::vector<std::string> Verbs(const std::vector<std::string>& commands) {
    // STARTTLS appears as STAR in the expected lists, and a cut-off command shorter than four
    // bytes comes out as it is.
    std::vector<std::string> out;
    for (const auto& c : commands)
        out.push_back(c.substr(0, 4));
    return out;
}

// The name a greeting command gives, after checking that it is a fully-qualified name or an
// address literal of the loopback connection.
std::string GreetingNameOf(const std::string& command) {
    // Takes off the verb with its blank (5 bytes) and the CR LF (2 bytes): "EHLO a.b\r\n" has 10
    // bytes and leaves the 3 of a.b. A command of 7 bytes or fewer holds no name; the empty string
    // it gives then fails the match below.
    const std::string name = command.size() > 7 ? command.substr(5, command.size() - 7) : "";
    // The name needs at least one dot, so a bare host name does not match.
    const std::regex form("[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+|\\[127\\.0\\.0\\.1\\]");
    EXPECT_TRUE(std::regex_match(name, form)) << command;
    return name;
}

// What the data block holds after the header's empty line.
std::string AfterHeader(const std::string& data) {
    // The first empty line ends the header, so empty lines within the body stay in the result. The
    // placeholder keeps a missing header end from passing for an empty body.
    const auto end = data.find("\r\n\r\n");
    return end == std::string::npos ? std::string("<no header end>") : data.substr(end + 4);
}

using Session = SmtpTest;

// The default script refuses EHLO with 502, so the full dialogue shows EHLO and then HELO, both
// with the same name.
TEST_F(Session, DeliversOneMessage) {
    CScriptedPeer peer;
    UseServer(peer.address());
    // SendMail: the settings the store holds.
    EXPECT_EQ(SendMail("ann@example.test", "Hello Ann", "Dear Ann,\r\nsee you.\r\n"), 1);
    peer.Finish();

    ASSERT_FALSE(peer.commands().empty());
    const std::string name = GreetingNameOf(peer.commands()[0]);
    const std::vector<std::string> expected = {"EHLO " + name + "\r\n",
                                               "HELO " + name + "\r\n",
                                               "MAIL From:<sender@example.test>\r\n",
                                               "RCPT To: <ann@example.test>\r\n",
                                               "DATA\r\n",
                                               "QUIT\r\n"};
    EXPECT_EQ(peer.commands(), expected);
    EXPECT_TRUE(peer.clientClosed());

    // The date and the Message-ID change from run to run and are matched by their form; the other
    // lines are literal. Because regex_match has to cover the whole data block, an additional
    // header line, another order or a stray byte after the end of data fails the test too.
    const std::regex header("Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), \\d\\d "
                            "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
                            "\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\r\n"
                            "From: sender@example\\.test\r\n"
                            "Sender: sender@example\\.test\r\n"
                            "Subject: Hello Ann\r\n"
                            "To: ann@example\\.test\r\n"
                            "X-Mailer: <Brevolin, version 1\\.0>\r\n"
                            "Message-ID: <[0-9A-F]{32}\\.\\d+@example\\.test>\r\n"
                            "MIME-Version: 1\\.0\r\n"
                            "Content-Type: text/plain; charset=UTF-8\r\n"
                            "Content-Transfer-Encoding: 7bit\r\n"
                            "\r\n"
                            "Dear Ann,\r\nsee you\\.\r\n\\.\r\n");
    EXPECT_TRUE(std::regex_match(peer.data(), header)) << peer.data();
    EXPECT_TRUE(m_boxes.texts().empty());
}

// Each row puts one form of reply into the greeting or the HELO reply. A '-' after the code
// continues the reply, and the first line without it decides: "250-fine so far" followed by "550
// but no" counts as 550. What comes after the deciding line does not change the verdict, and 2500
// is not read as 250 with something behind it.
TEST_F(Session, ReplyCodeIsTakenFromTheLastLine) {
    struct Case {
        const char* name;
        std::string greeting;
        std::string helo;
        int sent;
    };
    // In the continued row the 5000-byte line must be got past before the short line that decides
    // is reached.
    const std::string longText(5000, 'x');
    const Case cases[] = {
        {"three-line 250", "220 ready\r\n", "250-peer.test\r\n250-SIZE 1000\r\n250 HELP\r\n", 1},
        {"multi-line greeting", "220-welcome\r\n220-to the\r\n220 peer\r\n", "250 ok\r\n", 1},
        {"long reply line", "220 ready\r\n", "250 " + longText + "\r\n", 1},
        {"long continued line", "220 ready\r\n", "250-" + longText + "\r\n250 ok\r\n", 1},
        {"leading white space", "220 ready\r\n", " \t250 ok\r\n", 1},
        {"code alone", "220\r\n", "250\r\n", 1},
        {"bare LF ends a line", "220-a\n220 b\n", "250 ok\n", 1},
        {"last line decides", "220 ready\r\n", "250-fine so far\r\n550 but no\r\n", 0},
        {"fourth byte blank ends the reply", "220 ready\r\n", "550 no\r\n250-late\r\n250 x\r\n", 0},
        {"longer number", "220 ready\r\n", "2500 ok\r\n", 0},
        {"huge number", "220 ready\r\n", "25000000000000000000250 ok\r\n", 0},
        {"no number", "220 ready\r\n", "ok\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerScript script;
        script.greeting = c.greeting;
        script.helo = c.helo;
        CScriptedPeer peer(script);
        UseServer(peer.address());
        EXPECT_EQ(Send("ann@example.test", "s", "b\r\n"), c.sent);
        peer.Finish();
        EXPECT_TRUE(peer.clientClosed());
        const auto verbs = Verbs(peer.commands());
        // The index checks below need three commands; ASSERT leaves the test before an access past
        // the end.
        ASSERT_GE(verbs.size(), 3u);
        EXPECT_EQ(verbs[0], "EHLO");
        EXPECT_EQ(verbs[1], "HELO");
        // The client's verdict on the HELO reply shows in its next command: MAIL when it took the
        // reply as 250, QUIT when it did not. The refused rows all carry their reply in HELO, so
        // this position is the same for every row.
        EXPECT_EQ(verbs[2], c.sent ? "MAIL" : "QUIT");
    }
}

// One refusal for each step of the dialogue, and the commands the client still sends after it. The
// EHLO row shows where the fallback ends: 502 leads to HELO, while 421 goes straight to QUIT.
TEST_F(Session, RefusedStepEndsWithQuitAndClose) {
    struct Case {
        const char* name;
        // Points at the one PeerScript reply the row replaces; the other steps keep their
        // defaults.
        std::string PeerScript::*step;
        std::string reply;
        std::vector<std::string> verbs;
    };
    const Case cases[] = {
        {"greeting 421", &PeerScript::greeting, "421 peer.test closing\r\n", {"QUIT"}},
        {"EHLO not refused for good: no HELO", &PeerScript::ehlo, "421 busy\r\n", {"EHLO", "QUIT"}},
        {"HELO", &PeerScript::helo, "501 who are you\r\n", {"EHLO", "HELO", "QUIT"}},
        {"MAIL", &PeerScript::mail, "550 sender refused\r\n", {"EHLO", "HELO", "MAIL", "QUIT"}},
        {"RCPT",
         &PeerScript::rcpt,
         "550 no such user\r\n",
         {"EHLO", "HELO", "MAIL", "RCPT", "QUIT"}},
        {"DATA",
         &PeerScript::data,
         "554 no valid recipients\r\n",
         {"EHLO", "HELO", "MAIL", "RCPT", "RCPT", "DATA", "QUIT"}},
        {"end of data",
         &PeerScript::dataEnd,
         "552 too big\r\n",
         {"EHLO", "HELO", "MAIL", "RCPT", "RCPT", "DATA", "QUIT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerScript script;
        // The '.' binds tighter than '.*', so c.step is read first and then selects the reply
        // within script.
        script.*c.step = c.reply;
        CScriptedPeer peer(script);
        UseServer(peer.address());
        // Two recipients show where the envelope stops: a refusal of the first RCPT leaves the
        // second unsent, so that row lists a single RCPT, while the DATA and end-of-data rows list
        // two.
        EXPECT_EQ(Send("ann@example.test,bob@example.test", "s", "b\r\n"), 0);
        peer.Finish();
        EXPECT_EQ(Verbs(peer.commands()), c.verbs);
        EXPECT_TRUE(peer.clientClosed());
    }
    // Refused sends are reported through the result alone, without a message box.
    EXPECT_TRUE(m_boxes.texts().empty());
}

// What the worker and the front ends decide from: the phase that failed, the reply that decided
// and whether another recipient could fare better.
TEST_F(Session, EachFailureNamesItsPhaseItsReplyAndWhetherItDependsOnTheRecipient) {
    const std::string pipelining = "250-peer.test\r\n250 PIPELINING\r\n";
    struct Case {
        const char* name;
        std::string PeerScript::*step;
        std::string reply;
        std::string ehlo; // empty: the peer refuses EHLO
        SmtpPhase phase;
        // -1 stands for a reply that never came. 0 means that no reply decided a failure, which
        // holds for a delivered message as well as for a server that could not be reached, as the
        // last part of this test checks.
        int code;
        std::string replyLine;
        bool recipientDependent;
    };
    // Failures at RCPT and at the end of data depend on the recipient; those at the greeting,
    // HELO, MAIL and DATA do not. A refused DATA still belongs to the Envelope phase, since the
    // Data phase starts with the message text. A connection dropped at RCPT has no reply to show,
    // yet it counts as dependent on the recipient because of the step where it happened.
    const Case cases[] = {
        {"greeting", &PeerScript::greeting, "421 closing\r\n", "", SmtpPhase::Greet, 421,
         "421 closing", false},
        {"HELO", &PeerScript::helo, "501 who\r\n", "", SmtpPhase::Greet, 501, "501 who", false},
        {"MAIL", &PeerScript::mail, "550 sender\r\n", "", SmtpPhase::Envelope, 550, "550 sender",
         false},
        {"RCPT", &PeerScript::rcpt, "550 no user\r\n", "", SmtpPhase::Envelope, 550, "550 no user",
         true},
        {"RCPT pipelined", &PeerScript::rcpt, "550 no user\r\n", pipelining, SmtpPhase::Envelope,
         550, "550 no user", true},
        {"DATA", &PeerScript::data, "554 none valid\r\n", "", SmtpPhase::Envelope, 554,
         "554 none valid", false},
        {"end of data", &PeerScript::dataEnd, "552 too big\r\n", "", SmtpPhase::Data, 552,
         "552 too big", true},
        {"dropped after RCPT", &PeerScript::rcpt, "", "", SmtpPhase::Envelope, -1, "", true},
        {"delivered", &PeerScript::quit, "221 bye\r\n", "", SmtpPhase::None, 0, "250 queued",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerScript script;
        script.*c.step = c.reply;
        // Rows without their own EHLO reply keep the 502 of the default script. The HELO row needs
        // this, because its reply is read only after EHLO was refused.
        if (!c.ehlo.empty())
            script.ehlo = c.ehlo;
        CScriptedPeer peer(script);
        UseServer(peer.address());
        EXPECT_EQ(Send("ann@example.test", "s", "b\r\n"), c.phase == SmtpPhase::None ? 1 : 0);
        peer.Finish();
        // Compared through the phase names, so that a mismatch prints words.
        EXPECT_STREQ(smtpPhaseName(m_result.phase), smtpPhaseName(c.phase));
        EXPECT_EQ(m_result.code, c.code);
        EXPECT_EQ(m_result.reply, c.replyLine);
        EXPECT_EQ(m_result.recipientDependent, c.recipientDependent);
        EXPECT_FALSE(m_result.endsRun);
        // A reply that never came has the client's words instead of the server's.
        EXPECT_EQ(m_result.reason, c.code < 0 ? "the server closed the connection" : "");
        // The explanation is the server's line when there is one, such as "550 no user", and the
        // client's own reason otherwise.
        EXPECT_EQ(smtpFailureWhy(m_result), c.code < 0 ? m_result.reason : m_result.reply);
    }

    // No connection at all: nothing was said, and nothing depends on the recipient.
    UseServer("127.0.0.1:1");
    // Relies on nothing listening on port 1 of the loopback address.
    EXPECT_EQ(Send("ann@example.test", "s", "b\r\n"), 0);
    EXPECT_EQ(m_result.phase, SmtpPhase::Connect);
    EXPECT_EQ(m_result.code, 0);
    EXPECT_EQ(m_result.reply, "");
    EXPECT_FALSE(m_result.recipientDependent);
    EXPECT_EQ(m_result.reason, "connection refused by 127.0.0.1:1");
}

// Here the peer closes instead of answering. In contrast to a refusal no QUIT follows in any row,
// as the connection is already gone. A drop after the message text counts as not sent, because the
// 250 that would confirm it never came.
TEST_F(Session, DroppedConnectionFailsTheSend) {
    struct Case {
        const char* name;
        std::string PeerScript::*step;
        std::vector<std::string> verbs;
    };
    const Case cases[] = {
        {"before the greeting", &PeerScript::greeting, {}},
        {"after HELO", &PeerScript::helo, {"EHLO", "HELO"}},
        {"after RCPT", &PeerScript::rcpt, {"EHLO", "HELO", "MAIL", "RCPT"}},
        {"after DATA", &PeerScript::data, {"EHLO", "HELO", "MAIL", "RCPT", "DATA"}},
        {"after the message", &PeerScript::dataEnd, {"EHLO", "HELO", "MAIL", "RCPT", "DATA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerScript script;
        script.*c.step = "";
        CScriptedPeer peer(script);
        UseServer(peer.address());
        EXPECT_EQ(Send("ann@example.test", "s", "b\r\n"), 0);
        peer.Finish();
        // Makes sure the failure comes from the drop. In the first row the list of commands is
        // empty, just as it would be without any connection.
        EXPECT_TRUE(peer.connected());
        EXPECT_EQ(Verbs(peer.commands()), c.verbs);
    }
}

TEST_F(Session, RecipientTextIsSplitIntoRcptCommands) {
    struct Case {
        std::string recipients;
        std::vector<std::string> rcpt;
    };
    const Case cases[] = {
        {"a@x.test,b@x.test", {"a@x.test", "b@x.test"}},
        {"a@x.test,,b@x.test", {"a@x.test", "b@x.test"}},
        {"a@x.test, b@x.test", {"a@x.test", "b@x.test"}},
        {"a@x.test,", {"a@x.test"}},
        {"a@x.test", {"a@x.test"}},
        {"a@x.test\r\n\tb@x.test c@x.test", {"a@x.test", "b@x.test", "c@x.test"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipients);
        CScriptedPeer peer;
        UseServer(peer.address());
        EXPECT_EQ(Send(c.recipients, "s", "b\r\n"), 1);
        peer.Finish();
        EXPECT_EQ(peer.recipients(), c.rcpt);
        // The function is checked against the same list as the wire, so that other callers of
        // splitRecipients see the recipients a send would use.
        EXPECT_EQ(splitRecipients(c.recipients), c.rcpt);
        // The To line carries the text as it was given.
        EXPECT_NE(peer.data().find("\r\nTo: " + c.recipients + "\r\n"), std::string::npos);
    }
    EXPECT_TRUE(splitRecipients("").empty());
    // A leading delimiter gives an empty address first, which is no address: the record fails
    // before any connection.
    EXPECT_EQ(splitRecipients(",a@x.test"), (std::vector<std::string>{"", "a@x.test"}));
    CScriptedPeer peer;
    UseServer(peer.address());
    EXPECT_EQ(Send(",a@x.test", "s", "b\r\n"), 0);
    // No client ever connects here, so Finish() ends the peer's wait in Accept.
    peer.Finish();
    EXPECT_FALSE(peer.connected());
    EXPECT_EQ(m_result.reason,
              "not an e-mail address:  (it is empty); nothing was sent to this record");
    EXPECT_TRUE(m_result.recipientDependent);
}

// Line ends are put in order first: a bare LF, a lone CR and a run of CRs with or without an LF
// each become one CR LF. Then a dot that opens a line is doubled, as the peer would otherwise take
// a lone dot for the end of the message. In "a\r.\r\nb\r\n" the lone CR becomes a line end, which
// puts the dot at a line start, and the wire shows "a\r\n..\r\nb\r\n.\r\n".
TEST_F(Session, MessageTextOnTheWire) {
    struct Case {
        const char* name;
        std::string body;
        std::string wire; // what follows the header's empty line, end of data included
    };
    // A body without a final line end gets one before the closing dot. An empty body needs none:
    // the header's empty line already supplies the CR LF in front of the dot.
    const Case cases[] = {
        {"ends without a line end", "line one\r\nline two", "line one\r\nline two\r\n.\r\n"},
        {"ends in a line end", "line one\r\n", "line one\r\n.\r\n"},
        {"empty body", "", ".\r\n"},
        {"dot at a line start", ".hidden\r\nmid.dle\r\n..two\r\n",
         "..hidden\r\nmid.dle\r\n...two\r\n.\r\n"},
        {"lone dot line", "a\r\n.\r\nb\r\n", "a\r\n..\r\nb\r\n.\r\n"},
        {"dot as the last byte", "a\r\n.", "a\r\n..\r\n.\r\n"},
        {"dot opening the body", ".first\r\n", "..first\r\n.\r\n"},
        {"CR CR LF in the body", "soft\r\r\nbreak\r\n", "soft\r\nbreak\r\n.\r\n"},
        {"bare LF from the line wrap", "wrapped\nline\n", "wrapped\r\nline\r\n.\r\n"},
        {"dot after a bare LF", "wrapped\n.dot\r\n", "wrapped\r\n..dot\r\n.\r\n"},
        {"CR runs", "a\r\r\r\nb\r\r", "a\r\nb\r\n.\r\n"},
        {"lone CR", "a\rb\r", "a\r\nb\r\n.\r\n"},
        {"end-of-data look-alike after a lone CR", "a\r.\r\nb\r\n", "a\r\n..\r\nb\r\n.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedPeer peer;
        UseServer(peer.address());
        EXPECT_EQ(Send("ann@example.test", "s", c.body), 1);
        peer.Finish();
        EXPECT_EQ(AfterHeader(peer.data()), c.wire);
    }
}

// Values longer than a line of SMTP go out whole, in lines it carries: a long subject as
// encoded words, a long body line as quoted-printable with soft line breaks. An address longer than
// a path holds is refused before any connection.
TEST_F(Session, LongValuesGoOutWholeInLinesOfAtMost998Bytes) {
    const std::string subject(3000, 's');
    // 240 bytes and the 13 of "@example.test" make 253, one below the 254 that the refusal at the
    // end of this test names.
    const std::string sender = std::string(240, 'f') + "@example.test";
    const std::string body = std::string(100000, 'b') + "\r\nshort\r\n";
    CScriptedPeer peer;
    UseServer(peer.address(), sender);
    EXPECT_EQ(Send("ann@example.test", subject, body), 1);
    peer.Finish();
    ASSERT_GE(peer.commands().size(), 3u);
    EXPECT_EQ(peer.commands()[2], "MAIL From:<" + sender + ">\r\n");
    const std::string& data = peer.data();
    // Steps from one CR LF to the next and measures the bytes between them, so the 998 does not
    // include the line end itself.
    for (std::size_t at = 0, lf; (lf = data.find("\r\n", at)) != std::string::npos; at = lf + 2)
        ASSERT_LE(lf - at, 998u) << data.substr(at, 80);
    // c3Nz is the base64 form of "sss", the start of the subject.
    EXPECT_NE(data.find("\r\nSubject: =?UTF-8?B?c3Nz"), std::string::npos);
    EXPECT_NE(data.find("\r\nContent-Transfer-Encoding: quoted-printable\r\n"), std::string::npos);
    // The soft line breaks give the body back as it was.
    std::string decoded = AfterHeader(data);
    // Taking out the "=" and CR LF pairs is decoding enough here, because the body consists of
    // plain letters that quoted-printable leaves alone. The two real line ends have no "=" in
    // front of them and stay.
    for (std::size_t soft; (soft = decoded.find("=\r\n")) != std::string::npos;)
        decoded.erase(soft, 3);
    EXPECT_EQ(decoded, body + ".\r\n");

    CScriptedPeer none;
    UseServer(none.address());
    // 600 bytes and the 13 of the domain part make 613, well over the limit.
    EXPECT_EQ(Send(std::string(600, 'r') + "@example.test", "s", "b"), 0);
    none.Finish();
    EXPECT_FALSE(none.connected());
    EXPECT_NE(m_result.reason.find("(it is longer than 254 bytes)"), std::string::npos);
}

TEST_F(Session, OverrideSettingsAreUsedWhateverTheRegistryHolds) {
    CScriptedPeer peer;
    // The store gets a different sender and an address where no server is expected, so a client
    // that went back to the store would fail to connect or would name the wrong sender.
    UseServer("127.0.0.1:1", "registry@example.test");
    // The settings a send is given count, not what the store holds.
    m_smtp.mail = {peer.address(), "override@example.test"};
    EXPECT_EQ(Send("ann@example.test", "s", "b\r\n"), 1);
    peer.Finish();
    ASSERT_GE(peer.commands().size(), 3u);
    EXPECT_EQ(peer.commands()[2], "MAIL From:<override@example.test>\r\n");
    EXPECT_NE(peer.data().find("\r\nFrom: override@example.test\r\n"), std::string::npos);
}

TEST_F(Session, AcceptedMessageCountsAsNotSentWhenQuitCannotBeSent) {
    UseStandIn("fail-quit");
    CScriptedPeer peer;
    UseServer(peer.address());
    EXPECT_EQ(Send("ann@example.test", "s", "b\r\n"), 0);
    peer.Finish();
    EXPECT_EQ(Verbs(peer.commands()),
              (std::vector<std::string>{"EHLO", "HELO", "MAIL", "RCPT", "DATA"}));
    EXPECT_FALSE(peer.data().empty());
    EXPECT_TRUE(peer.clientClosed());
    // Each line of the log names the call, its argument if it has one, and the code it returned.
    EXPECT_EQ(StandInLog(), "connect smtp 0\ngethostname 0\nclose 0\n");
}

TEST_F(Session, OpeningTheConnection) {
    // Serves as an address that refuses connections; it lives as long as the test, so that the
    // rows can share it.
    CLoopbackListener refusing(/*listening=*/false);
    struct Case {
        const char* name;
        const char* flags;
        // Chooses which address the client is given. The peer is started in either case and, when
        // the refusing address is used, must stay without a connection.
        bool refusingServer;
        int sent;
        std::string log;
        std::vector<std::string> verbs;
    };
    const std::vector<std::string> all = {"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT"};
    // The connection is first tried with the service name "smtp". Only the code 4014 leads to a
    // second try with "25"; 4103 is final in both positions. Once a connect has succeeded, a later
    // failure still has to close it, which is why the host-name row logs a close and the rows with
    // a failed connect do not. A close that fails comes after the message is through and does not
    // change the result.
    const Case cases[] = {
        {"4014 is answered by a retry with 25", "refuse-service-names", false, 1,
         "connect smtp 4014\nconnect 25 0\ngethostname 0\nclose 0\n", all},
        {"a failing retry fails",
         "refuse-service-names",
         true,
         0,
         "connect smtp 4014\nconnect 25 4103\n",
         {}},
        {"other failures are not retried", "", true, 0, "connect smtp 4103\n", {}},
        {"no host name: the open connection is closed",
         "fail-hostname",
         false,
         0,
         "connect smtp 0\ngethostname 4999\nclose 0\n",
         {}},
        {"a failing close still counts as sent", "fail-close", false, 1,
         "connect smtp 0\ngethostname 0\nclose 4999\n", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call makes a new folder with its own log file, so StandInLog() holds the calls of
        // this row alone.
        UseStandIn(c.flags);
        CScriptedPeer peer;
        UseServer(c.refusingServer ? refusing.address() : peer.address());
        EXPECT_EQ(Send("ann@example.test", "s", "b\r\n"), c.sent);
        peer.Finish();
        EXPECT_EQ(StandInLog(), c.log);
        EXPECT_EQ(Verbs(peer.commands()), c.verbs);
        EXPECT_EQ(peer.connected(), !c.refusingServer);
        if (peer.connected()) {
            EXPECT_TRUE(peer.clientClosed());
        }
    }
    EXPECT_TRUE(m_boxes.texts().empty());
}

// What the server offers in its EHLO reply and what the settings demand decide together whether
// HELO is needed, how the body is encoded and whether the message goes at all. The same non-ASCII
// body goes as 8bit, announced by BODY=8BITMIME in MAIL, when the server offers that, and as
// quoted-printable when it does not or when EHLO was refused.
TEST_F(Session, ExtensionsAndSettingsShapeTheDialogue) {
    struct Case {
        const char* name;
        std::string ehlo;
        MailSecurity security;
        std::string user;
        std::string body;
        int sent;
        std::vector<std::string> verbs;
        std::string mail;     // the MAIL command, when one is sent
        std::string encoding; // the body's Content-Transfer-Encoding, when data is sent
        // True where the settings cannot be met by this server, so that the next recipient would
        // meet the same obstacle.
        bool endsRun;
    };
    // The literal is split because a hex escape takes in all hex digits that follow: written
    // together, the "e" would become part of \x9F.
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F"
                             "e\r\n";
    const std::string offers =
        "250-peer.test\r\n250-8BITMIME\r\n250-AUTH PLAIN LOGIN\r\n250 HELP\r\n";
    const std::vector<std::string> plain = {"EHLO", "MAIL", "RCPT", "DATA", "QUIT"};
    // The rows that cannot meet the settings end with QUIT before MAIL, so neither an address nor
    // any text is sent in the clear. In the last row the server does offer AUTH, but the
    // connection is plain, and the client gives up rather than log in over it.
    const Case cases[] = {
        {"EHLO accepted: no HELO", "250 peer.test\r\n", MailSecurity::None, "", "b\r\n", 1, plain,
         "MAIL From:<sender@example.test>\r\n", "7bit", false},
        {"8BITMIME offered: 8bit body", offers, MailSecurity::None, "", utf8, 1, plain,
         "MAIL From:<sender@example.test> BODY=8BITMIME\r\n", "8bit", false},
        {"8BITMIME not offered: quoted-printable", "250 peer.test\r\n", MailSecurity::None, "",
         utf8, 1, plain, "MAIL From:<sender@example.test>\r\n", "quoted-printable", false},
        {"EHLO refused: HELO and quoted-printable",
         "502 no\r\n",
         MailSecurity::None,
         "",
         utf8,
         1,
         {"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT"},
         "MAIL From:<sender@example.test>\r\n",
         "quoted-printable",
         false},
        {"STARTTLS required, not offered",
         offers,
         MailSecurity::StartTls,
         "",
         "b\r\n",
         0,
         {"EHLO", "QUIT"},
         "",
         "",
         true},
        {"STARTTLS required, EHLO refused",
         "502 no\r\n",
         MailSecurity::StartTls,
         "",
         "b\r\n",
         0,
         {"EHLO", "HELO", "QUIT"},
         "",
         "",
         true},
        {"no AUTH over a plain connection",
         offers,
         MailSecurity::None,
         "ann",
         "b\r\n",
         0,
         {"EHLO", "QUIT"},
         "",
         "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerScript script;
        script.ehlo = c.ehlo;
        CScriptedPeer peer(script);
        // The password is set in each row, including those without a user name, so the search
        // below has something to find wherever it might appear.
        UseSettings(peer.address(), c.security, c.user, "secret");
        EXPECT_EQ(Send("ann@example.test", "s", c.body), c.sent);
        peer.Finish();
        EXPECT_EQ(Verbs(peer.commands()), c.verbs);
        EXPECT_TRUE(peer.clientClosed());
        EXPECT_EQ(m_result.endsRun, c.endsRun) << m_result.reason;
        // A row that stops before MAIL has an empty c.mail; since it sends no such command, the
        // comparison is never made for it.
        for (const std::string& command : peer.commands()) {
            if (command.rfind("MAIL", 0) == 0) {
                EXPECT_EQ(command, c.mail);
            }
            EXPECT_EQ(command.find("secret"), std::string::npos);
        }
        if (!c.encoding.empty()) {
            // The pattern ends in the header's empty line, so it also requires the encoding to be
            // the last header line.
            EXPECT_NE(peer.data().find("\r\nContent-Transfer-Encoding: " + c.encoding + "\r\n\r\n"),
                      std::string::npos)
                << peer.data();
        }
    }
}

// With PIPELINING offered, MAIL, the RCPTs and DATA travel together; every verdict is as before.
// After a refusal, a peer that took DATA reads the QUIT as message text and never gets its end.
TEST_F(Session, PipeliningKeepsTheOrderAndEveryVerdict) {
    struct Case {
        const char* name;
        std::string PeerScript::*step;
        std::string reply;
        int sent;
        // The peer answers each command by itself: after a refused MAIL or RCPT it still replies
        // 354 to the DATA of the same batch and waits for text. The QUIT that the client sends
        // next is then recorded as that text and not as a command.
        bool quitInData;
    };
    const Case cases[] = {
        {"all accepted", nullptr, "", 1, false},
        {"MAIL refused", &PeerScript::mail, "550 sender refused\r\n", 0, true},
        {"RCPT refused", &PeerScript::rcpt, "550 no such user\r\n", 0, true},
        {"DATA refused", &PeerScript::data, "554 no\r\n", 0, false},
        {"message refused", &PeerScript::dataEnd, "554 rejected\r\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerScript script;
        script.ehlo = "250-peer.test\r\n250 PIPELINING\r\n";
        // The first row has no step to replace, and a null member pointer must not be applied.
        if (c.step)
            script.*c.step = c.reply;
        CScriptedPeer peer(script);
        UseServer(peer.address());
        EXPECT_EQ(Send("ann@example.test,bob@example.test", "s", "b\r\n"), c.sent);
        peer.Finish();
        std::vector<std::string> verbs = {"EHLO", "MAIL", "RCPT", "RCPT", "DATA"};
        if (!c.quitInData)
            verbs.push_back("QUIT");
        EXPECT_EQ(Verbs(peer.commands()), verbs);
        if (c.quitInData) {
            // The end of data never comes, so the peer reads until the client closes and keeps
            // exactly these bytes. They also show that none of the message text was sent after the
            // refusal.
            EXPECT_EQ(peer.data(), "QUIT\r\n");
        } else {
            EXPECT_TRUE(peer.clientClosed());
        }
        if (c.sent == 1) {
            // Position 0 is EHLO and position 1 MAIL, so the recipients follow at 2 and 3 in the
            // order in which they were given.
            EXPECT_EQ(peer.commands()[2], "RCPT To: <ann@example.test>\r\n");
            EXPECT_EQ(peer.commands()[3], "RCPT To: <bob@example.test>\r\n");
            EXPECT_EQ(AfterHeader(peer.data()), "b\r\n.\r\n");
        }
    }
}

// What one message of a kept session came to, as the tables below check it.
struct Outcome {
    SmtpPhase phase = SmtpPhase::None;
    int code = 0;
    bool recipientDependent = false;
    bool tooMany = false;
};

Outcome OutcomeOf(const SmtpResult& r) {
    // A sent message can carry a reply code that says nothing about a failure; setting it to 0
    // makes every sent result equal to kSent.
    return {r.phase, r.ok() ? 0 : r.code, r.recipientDependent, r.tooMany};
}

std::string Describe(const Outcome& o) {
    // Gives both sides of a comparison as one line: {Envelope, 550, true, false} becomes the phase
    // name followed by "550 recipient", so a mismatch shows all four parts at once.
    return std::string(smtpPhaseName(o.phase)) + " " + std::to_string(o.code) +
           (o.recipientDependent ? " recipient" : "") + (o.tooMany ? " too-many" : "");
}

const Outcome kSent{};

// Messages over one kept session: a second transaction needs no new greeting; a refused one is
// followed by RSET; a 421, a drop or a time-out ends the session; the per-connection count ends it
// with QUIT, and a "too many" refusal ends it for a new connection later.
TEST_F(Session, AKeptSessionCarriesTheNextMessage) {
    struct Case {
        const char* name;
        std::map<std::string, std::vector<std::string>> turns;
        int perConnection;
        int messages;
        std::vector<std::string> verbs;
        std::vector<Outcome> outcomes;
        bool clientClosed;
    };
    // A refusal such as 550 or 554 leaves the session usable: RSET clears the transaction and the
    // next MAIL follows on the same connection without another EHLO. A 421, a "too many" reply and
    // a time-out end the session with QUIT instead. After a drop not even QUIT is sent, and
    // clientClosed is false because the peer closed first.
    const Case cases[] = {
        {"second transaction without a new greeting",
         {},
         10,
         2,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA", "QUIT"},
         {kSent, kSent},
         true},
        {"RSET after a refused recipient",
         {{"RCPT", {"550 5.1.1 no such user\r\n"}}},
         10,
         2,
         {"EHLO", "MAIL", "RCPT", "RSET", "MAIL", "RCPT", "DATA", "QUIT"},
         {{SmtpPhase::Envelope, 550, true, false}, kSent},
         true},
        {"RSET after a refused sender",
         {{"MAIL", {"550 sender refused\r\n"}}},
         10,
         2,
         {"EHLO", "MAIL", "RSET", "MAIL", "RCPT", "DATA", "QUIT"},
         {{SmtpPhase::Envelope, 550, false, false}, kSent},
         true},
        {"RSET after a refused message",
         {{"DOT.", {"554 rejected\r\n"}}},
         10,
         2,
         {"EHLO", "MAIL", "RCPT", "DATA", "RSET", "MAIL", "RCPT", "DATA", "QUIT"},
         {{SmtpPhase::Data, 554, true, false}, kSent},
         true},
        {"a 421 mid-session ends it",
         {{"MAIL", {"250 ok\r\n", "421 4.3.2 shutting down\r\n"}}},
         10,
         2,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "QUIT"},
         {kSent, {SmtpPhase::Envelope, 421, false, false}},
         true},
        {"a drop between messages ends it",
         {{"MAIL", {"250 ok\r\n", ""}}},
         10,
         2,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL"},
         {kSent, {SmtpPhase::Envelope, -1, false, false}},
         false},
        {"a time-out ends it",
         {{"MAIL", {"250 ok\r\n", PeerScript::kSilent}}},
         10,
         2,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "QUIT"},
         {kSent, {SmtpPhase::Envelope, -1, false, false}},
         true},
        {"the count per connection reached: QUIT",
         {},
         2,
         2,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA", "QUIT"},
         {kSent, kSent},
         true},
        {"too many messages: QUIT, for a new connection later",
         {{"MAIL", {"250 ok\r\n", "452 4.3.2 Error: too many messages from you\r\n"}}},
         10,
         2,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "QUIT"},
         {kSent, {SmtpPhase::Envelope, 452, false, true}},
         true},
        {"one per connection: the one-message dialogue",
         {},
         1,
         1,
         {"EHLO", "MAIL", "RCPT", "DATA", "QUIT"},
         {kSent},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS", "300", 1);
        PeerScript script;
        // A bare 250 offers no extensions, so commands go one at a time and each list shows
        // exactly where a refusal stopped the dialogue.
        script.ehlo = "250 peer.test\r\n";
        script.turns = c.turns;
        CScriptedPeer peer(script);
        UseServer(peer.address());
        std::vector<Outcome> outcomes;
        {
            // The delivery lives in this block only, so the client's side is done with before
            // peer.Finish() waits for the end of the conversation.
            SmtpDelivery delivery(m_smtp, c.perConnection);
            for (int i = 0; i < c.messages; ++i)
                outcomes.push_back(OutcomeOf(delivery.deliver(
                    "user" + std::to_string(i) + "@example.test", "s", "b" + std::to_string(i))));
            delivery.finish();
            // This holds even where the session ended early, because the message that ended it is
            // the last one of its row and no later one asks for a new connection.
            EXPECT_EQ(delivery.connections(), 1);
        }
        peer.Finish();
        EXPECT_EQ(Verbs(peer.commands()), c.verbs);
        ASSERT_EQ(outcomes.size(), c.outcomes.size());
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            EXPECT_EQ(Describe(outcomes[i]), Describe(c.outcomes[i])) << "message " << i;
        EXPECT_EQ(peer.clientClosed(), c.clientClosed);
        // Each message that went through came whole.
        std::vector<std::string> texts;
        for (const std::string& m : peer.messages())
            texts.push_back(AfterHeader(m));
        // The texts are searched, not compared by position: after a refused recipient the peer
        // holds one text for two outcomes. The body "b1" has no line end of its own, so it arrives
        // as "b1\r\n.\r\n".
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            if (outcomes[i].phase == SmtpPhase::None) {
                const std::string text = "b" + std::to_string(i) + "\r\n.\r\n";
                EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
            }
    }
}

// With CHUNKING and PIPELINING, MAIL, RCPT and the message as BDAT LAST go in one write; the
// replies are read in order and give the verdicts of one command at a time, and after a refusal
// the next message begins with RSET on the same connection.
TEST_F(Session, ChunkingSendsTheMessageWithItsEnvelope) {
    const std::string both = "250-peer.test\r\n250-PIPELINING\r\n250-CHUNKING\r\n250 8BITMIME\r\n";
    struct Case {
        const char* name;
        std::string ehlo;
        std::map<std::string, std::vector<std::string>> turns;
        // One entry for each message; an entry with a comma gives a single message with several
        // recipients.
        std::vector<std::string> recipients;
        std::vector<std::string> verbs;
        std::vector<Outcome> outcomes;
    };
    // In a batch the chunk is already on its way when the first verdict is read, so BDAT appears
    // even behind a refused MAIL or RCPT. The earliest refusal names the outcome: with MAIL at 550
    // and RCPT and BDAT at 503 the result is the 550. With two recipients in one message the
    // client waits for their replies first, and the row shows RSET without a BDAT before it.
    const Case cases[] = {
        {"pipelined",
         both,
         {},
         {"ann@x.test", "bob@x.test"},
         {"EHLO", "MAIL", "RCPT", "BDAT", "MAIL", "RCPT", "BDAT", "QUIT"},
         {kSent, kSent}},
        {"a refused RCPT inside the batch",
         both,
         {{"RCPT", {"550 5.1.1 no such user\r\n"}},
          {"BDAT", {"554 5.5.1 no valid recipients\r\n"}}},
         {"ann@x.test", "bob@x.test"},
         {"EHLO", "MAIL", "RCPT", "BDAT", "RSET", "MAIL", "RCPT", "BDAT", "QUIT"},
         {{SmtpPhase::Envelope, 550, true, false}, kSent}},
        {"a refused MAIL inside the batch",
         both,
         {{"MAIL", {"550 sender refused\r\n"}},
          {"RCPT", {"503 need MAIL\r\n"}},
          {"BDAT", {"503 need RCPT\r\n"}}},
         {"ann@x.test", "bob@x.test"},
         {"EHLO", "MAIL", "RCPT", "BDAT", "RSET", "MAIL", "RCPT", "BDAT", "QUIT"},
         {{SmtpPhase::Envelope, 550, false, false}, kSent}},
        {"a 5xx to BDAT",
         both,
         {{"BDAT", {"554 5.7.1 rejected\r\n"}}},
         {"ann@x.test", "bob@x.test"},
         {"EHLO", "MAIL", "RCPT", "BDAT", "RSET", "MAIL", "RCPT", "BDAT", "QUIT"},
         {{SmtpPhase::Data, 554, true, false}, kSent}},
        {"a 421 to BDAT ends the session",
         both,
         {{"BDAT", {"421 4.4.2 timeout\r\n"}}},
         {"ann@x.test"},
         {"EHLO", "MAIL", "RCPT", "BDAT", "QUIT"},
         {{SmtpPhase::Data, 421, true, false}}},
        {"several recipients: their verdicts before the message",
         both,
         {{"RCPT", {"250 ok\r\n", "550 no such user\r\n"}}},
         {"ann@x.test,bob@x.test", "cid@x.test"},
         {"EHLO", "MAIL", "RCPT", "RCPT", "RSET", "MAIL", "RCPT", "BDAT", "QUIT"},
         {{SmtpPhase::Envelope, 550, true, false}, kSent}},
        {"CHUNKING without PIPELINING: one command at a time",
         "250-peer.test\r\n250 CHUNKING\r\n",
         {},
         {"ann@x.test"},
         {"EHLO", "MAIL", "RCPT", "BDAT", "QUIT"},
         {kSent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerScript script;
        script.ehlo = c.ehlo;
        script.turns = c.turns;
        CScriptedPeer peer(script);
        UseServer(peer.address());
        std::vector<Outcome> outcomes;
        {
            // The limit of 10 is above what any row sends and plays no part. There is no call to
            // finish() here: where the session is still open after the last message, the closing
            // QUIT comes from the delivery going out of scope.
            SmtpDelivery delivery(m_smtp, 10);
            // The body tests both ways a chunk differs from a DATA text or agrees with it: its
            // first line opens with a dot, and its last line has no line end.
            for (const std::string& to : c.recipients)
                outcomes.push_back(OutcomeOf(delivery.deliver(to, "s", ".dot\r\nend.")));
        }
        peer.Finish();
        EXPECT_EQ(Verbs(peer.commands()), c.verbs);
        ASSERT_EQ(outcomes.size(), c.outcomes.size());
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            EXPECT_EQ(Describe(outcomes[i]), Describe(c.outcomes[i])) << "message " << i;
        EXPECT_TRUE(peer.clientClosed());
        // The chunk is the message as it is: no dots doubled, no end of data, a final line end.
        for (const std::string& chunk : peer.messages())
            EXPECT_EQ(AfterHeader(chunk), ".dot\r\nend.\r\n");
        // Each message travels as a single chunk, so there is no BDAT without LAST.
        for (const std::string& command : peer.commands())
            if (command.rfind("BDAT", 0) == 0) {
                EXPECT_NE(command.find(" LAST\r\n"), std::string::npos) << command;
            }
    }
}

// With PIPELINING and no CHUNKING, the next message's MAIL, RCPT and DATA go with the end of the
// message before (the deliver names it as next), before that message's verdict has come; the
// verdict is read first and is that message's own. A refusal, a 421 or a missing verdict while
// the next waits at 354 closes the connection without QUIT, and nothing of the next text goes;
// so does finish() (an abort) while it waits. The last message of a connection, a server without
// PIPELINING and one with CHUNKING stream nothing.
TEST_F(Session, StreamingSendsTheNextEnvelopeWithTheEndOfData) {
    const std::string pipelining = "250-peer.test\r\n250 PIPELINING\r\n";
    struct Case {
        const char* name;
        std::string ehlo;
        std::map<std::string, std::vector<std::string>> turns;
        // Once this many messages have gone over the connection it is ended. The row with a limit
        // of 2 uses that: its second message names a next one, but nothing of it is sent.
        int perConnection;
        int messages;
        // The last deliver names one more message as next, which is never delivered.
        bool nextAfterLast;
        std::vector<std::string> verbs;
        std::vector<Outcome> outcomes;
        // What the peer took after each 354: the messages' texts, "" for one that never came.
        std::vector<std::string> texts;
        bool clientClosed = true;
    };
    // Where nextAfterLast is set, a second MAIL, RCPT and DATA can appear although one message was
    // delivered; they belong to the one named as next. An empty text means that the peer had
    // answered 354 and the connection closed without a byte. The silent peer answers no DATA and
    // so records no second text. In the row with the refused recipient the DATA sent along is
    // refused as well, yet the 550 to RCPT stays the outcome.
    const Case cases[] = {
        {"each envelope with the end of the message before",
         pipelining,
         {},
         10,
         3,
         false,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA", "QUIT"},
         {kSent, kSent, kSent},
         {"b0\r\n.\r\n", "b1\r\n.\r\n", "b2\r\n.\r\n"}},
        {"the next envelope goes before the verdict; no verdict: closed",
         pipelining,
         {{"DOT.", {PeerScript::kSilent}}},
         10,
         1,
         true,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA"},
         {{SmtpPhase::Data, -1, true, false}},
         {"b0\r\n.\r\n"}},
        {"a refused message while the next waits at 354: closed, nothing of the next",
         pipelining,
         {{"DOT.", {"554 5.7.1 rejected\r\n"}}},
         10,
         1,
         true,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA"},
         {{SmtpPhase::Data, 554, true, false}},
         {"b0\r\n.\r\n", ""}},
        {"a 421 to the end of data, the server closing: nothing of the next",
         pipelining,
         {{"DOT.", {"421 4.3.2 shutting down\r\n"}}, {"MAIL", {"250 ok\r\n", ""}}},
         10,
         1,
         true,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL"},
         {{SmtpPhase::Data, 421, true, false}},
         {"b0\r\n.\r\n"},
         false},
        {"finish while the next waits at 354, as an abort: closed, nothing of the next",
         pipelining,
         {},
         10,
         1,
         true,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA"},
         {kSent},
         {"b0\r\n.\r\n", ""}},
        {"the streamed recipient refused: its own verdict, RSET, and the one after goes",
         pipelining,
         {{"RCPT", {"250 ok\r\n", "550 5.1.1 no such user\r\n"}},
          {"DATA", {"354 go on\r\n", "554 5.5.1 no valid recipients\r\n"}}},
         10,
         3,
         false,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA", "RSET", "MAIL", "RCPT", "DATA",
          "QUIT"},
         {kSent, {SmtpPhase::Envelope, 550, true, false}, kSent},
         {"b0\r\n.\r\n", "b2\r\n.\r\n"}},
        {"the last message of a connection streams nothing",
         pipelining,
         {},
         2,
         2,
         true,
         {"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA", "QUIT"},
         {kSent, kSent},
         {"b0\r\n.\r\n", "b1\r\n.\r\n"}},
        {"without PIPELINING nothing streams",
         "250 peer.test\r\n",
         {},
         10,
         1,
         true,
         {"EHLO", "MAIL", "RCPT", "DATA", "QUIT"},
         {kSent},
         {"b0\r\n.\r\n"}},
        {"with CHUNKING a message is one round trip already: nothing streams",
         "250-peer.test\r\n250-PIPELINING\r\n250 CHUNKING\r\n",
         {},
         10,
         1,
         true,
         {"EHLO", "MAIL", "RCPT", "BDAT", "QUIT"},
         {kSent},
         {"b0\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS", "300", 1);
        PeerScript script;
        script.ehlo = c.ehlo;
        script.turns = c.turns;
        CScriptedPeer peer(script);
        UseServer(peer.address());
        // The number goes into both the address and the body, so a text found at the peer can be
        // traced to its message.
        const auto message = [](int i) {
            return OutgoingMessage{
                "user" + std::to_string(i) + "@example.test", "s", "b" + std::to_string(i), {}};
        };
        std::vector<Outcome> outcomes;
        {
            SmtpDelivery delivery(m_smtp, c.perConnection);
            for (int i = 0; i < c.messages; ++i) {
                const OutgoingMessage m = message(i);
                // The same message is built again as m in the next turn, as a separate object with
                // equal content. The delivery therefore cannot rely on the address of the next it
                // was given to recognise the message it has already announced.
                const OutgoingMessage next = message(i + 1);
                // Each message but the last names its successor; the last does so only in rows
                // that set nextAfterLast. With three messages and the flag off, turns 0 and 1 pass
                // a pointer and turn 2 passes nullptr.
                const bool named = i + 1 < c.messages || c.nextAfterLast;
                outcomes.push_back(OutcomeOf(delivery.deliver(m.recipients, m.subject, m.body,
                                                              m.extras, named ? &next : nullptr)));
            }
            // When the peer is waiting at 354 for a text that was announced, this closes the
            // connection without QUIT, since a QUIT would be read as message text. With nothing
            // announced and the session open, it ends with QUIT.
            delivery.finish();
            EXPECT_EQ(delivery.connections(), 1);
        }
        peer.Finish();
        EXPECT_EQ(Verbs(peer.commands()), c.verbs);
        ASSERT_EQ(outcomes.size(), c.outcomes.size());
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            EXPECT_EQ(Describe(outcomes[i]), Describe(c.outcomes[i])) << "message " << i;
        EXPECT_EQ(peer.clientClosed(), c.clientClosed);
        std::vector<std::string> texts;
        // An empty text is passed on as it is, because AfterHeader would replace it with the
        // placeholder for a missing header end.
        for (const std::string& m : peer.messages())
            texts.push_back(m.empty() ? m : AfterHeader(m));
        EXPECT_EQ(texts, c.texts);
    }
}

// With one message a connection, a named next changes nothing: the dialogue of one message, byte
// for byte.
TEST_F(Session, OneMessageAConnectionStreamsNothing) {
    PeerScript script;
    script.ehlo = "250-peer.test\r\n250 PIPELINING\r\n";
    CScriptedPeer peer(script);
    UseServer(peer.address());
    const OutgoingMessage next{"bob@example.test", "s", "b1", {}};
    {
        // The server offers PIPELINING and a next message is named, so the limit of one message is
        // the only thing that holds the streaming back.
        SmtpDelivery delivery(m_smtp, 1);
        EXPECT_TRUE(delivery.deliver("ann@example.test", "s", "b0", {}, &next).ok());
    }
    peer.Finish();
    EXPECT_EQ(Verbs(peer.commands()),
              (std::vector<std::string>{"EHLO", "MAIL", "RCPT", "DATA", "QUIT"}));
    EXPECT_EQ(AfterHeader(peer.data()), "b0\r\n.\r\n");
}

// Two things must come together: one of the codes 421, 450 and 452, and words such as "too many"
// or "Too much" in the text. A 451 without the words is an ordinary temporary failure, and the
// words do not count behind a 550 or a 250.
TEST_F(Session, TooManyIsAProvidersLimit) {
    struct Case {
        int code;
        const char* reply;
        bool tooMany;
    };
    const Case cases[] = {
        {421, "421 4.7.0 mail.test Error: too many connections from 127.0.0.1", true},
        {450, "450 4.7.1 Error: too many AUTH commands", true},
        {452, "452 4.3.2 Error: Too much mail from 127.0.0.1", true},
        {451, "451 4.3.0 temporary failure", false},
        {550, "550 5.7.1 too many recipients", false},
        {250, "250 too many is fine", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTooManyReply(c.code, c.reply), c.tooMany) << c.reply;
}

// A server that falls silent after the pipelined batch costs one time-out, not one for each reply
// still owed: once a read has timed out, QUIT goes and the connection closes.
TEST_F(Session, APipelinedReplyThatNeverComesCostsOneTimeOut) {
    ::setenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS", "500", 1);
    // With two recipients the batch is owed four replies: for MAIL, two RCPTs and DATA. Silence
    // from MAIL on leaves all four missing and silence from RCPT on three, so waiting 500 ms for
    // each would take 2 or 1.5 seconds.
    for (std::string PeerScript::*step : {&PeerScript::mail, &PeerScript::rcpt}) {
        PeerScript script;
        script.ehlo = "250-peer.test\r\n250 PIPELINING\r\n";
        script.*step = PeerScript::kSilent;
        CScriptedPeer peer(script);
        UseServer(peer.address());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Send("ann@example.test,bob@example.test", "s", "b\r\n"), 0);
        const auto took = std::chrono::steady_clock::now() - start;
        peer.Finish();
        EXPECT_EQ(m_result.phase, SmtpPhase::Envelope);
        EXPECT_EQ(m_result.code, -1);
        // One time-out of half a second, and well short of two.
        EXPECT_GE(took, std::chrono::milliseconds(450));
        // Leaves room for a slow machine but stays below the 1000 ms that two time-outs would
        // take.
        EXPECT_LT(took, std::chrono::milliseconds(900));
        // RCPT and DATA are listed although an earlier reply never came, because they were written
        // in the same batch. The silent peer sends no 354 and does not switch to reading text, so
        // here QUIT is recorded as a command.
        EXPECT_EQ(Verbs(peer.commands()),
                  (std::vector<std::string>{"EHLO", "MAIL", "RCPT", "RCPT", "DATA", "QUIT"}));
    }
}

TEST_F(Session, StartTlsRefusedOrAnsweredWithMoreThanItsReply) {
    const std::string offers = "250-peer.test\r\n250 STARTTLS\r\n";
    struct Case {
        const char* name;
        std::string reply;
        std::vector<std::string> verbs;
        std::string failure;
    };
    // The two rows end differently: after surplus bytes the client closes without another word,
    // while a plain refusal still gets a QUIT. In neither case does MAIL go out.
    const Case cases[] = {
        // A reply forged into the plain part would be read as if it came over TLS.
        {"bytes after the 220 are refused",
         "220 go ahead\r\n250 forged\r\n",
         {"EHLO", "STAR"},
         "the server sent data ahead of the TLS handshake"},
        {"STARTTLS refused: QUIT, nothing in the clear",
         "454 TLS not available\r\n",
         {"EHLO", "STAR", "QUIT"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerScript script;
        script.ehlo = offers;
        script.starttls = c.reply;
        CScriptedPeer peer(script);
        UseSettings(peer.address(), MailSecurity::StartTls);
        EXPECT_EQ(Send("ann@example.test", "s", "b\r\n"), 0);
        peer.Finish();
        EXPECT_EQ(Verbs(peer.commands()), c.verbs);
        EXPECT_TRUE(peer.data().empty());
        // An empty expected text is found in any reason, so this comparison matters for the first
        // row.
        EXPECT_NE(m_result.reason.find(c.failure), std::string::npos) << m_result.reason;
        // Both servers do offer STARTTLS, and the failure is left to this message. A server that
        // does not offer it at all ends the run, as the table of extensions and settings shows.
        EXPECT_FALSE(m_result.endsRun);
    }
}

TEST_F(Session, LibraryWithoutTlsSendsPlainButRefusesTls) {
    // The stand-in library offers the seven functions only.
    UseStandIn("");
    {
        CScriptedPeer peer;
        UseSettings(peer.address(), MailSecurity::None);
        EXPECT_EQ(Send("ann@example.test", "s", "b\r\n"), 1);
        peer.Finish();
        // Without the library's greeting name the host name is given.
        ASSERT_FALSE(peer.commands().empty());
        // The expected name is asked of the system at run time, so the check does not depend on
        // the machine.
        EXPECT_EQ(peer.commands()[0], "EHLO " + HostName() + "\r\n");
    }
    // StartTls and Tls both need functions this library lacks. That is found before any connection
    // is made, and it ends the run, since each further recipient would be sent through the same
    // library.
    for (const MailSecurity security : {MailSecurity::StartTls, MailSecurity::Tls}) {
        CScriptedPeer peer;
        UseSettings(peer.address(), security);
        EXPECT_EQ(Send("ann@example.test", "s", "b\r\n"), 0);
        peer.Finish();
        EXPECT_FALSE(peer.connected());
        EXPECT_TRUE(m_result.endsRun);
        EXPECT_NE(m_result.reason.find("offers no TLS"), std::string::npos);
    }
    EXPECT_TRUE(m_boxes.texts().empty());
}

} // namespace

// A greeting that never ends, as continuation lines without pause or as single bytes trickled in
// below the socket time-out: the reply as a whole is bounded, so the send fails instead of
// waiting for as long as the peer likes.
TEST_F(Session, AReplyThatNeverEndsFailsWithinTheTimeOut) {
    using std::chrono::steady_clock;
    ::setenv("BREVOLIN_TEST_SOCKET_TIMEOUT_MS", "300", 1);
    struct Case {
        const char* name;
        std::string chunk;
        int pauseMs;
    };
    // The first peer sends complete lines that each announce another one. The second sends one
    // byte about every 60 ms, far below the 300 ms time-out, so a limit on each single read would
    // never strike; only a limit on the whole reply ends this wait.
    for (const Case& c : {Case{"streamed continuation lines", "220-more of the greeting\r\n", 0},
                          Case{"trickled bytes", "2", 60}}) {
        SCOPED_TRACE(c.name);
        CLoopbackListener listener;
        std::atomic<bool> stop{false};
        std::thread peer([&] {
            const int fd = listener.Accept(5000);
            if (fd < 0)
                return;
            // Ends the thread even if the client never closes. The 8 seconds are longer than the 5
            // allowed below, so the client cannot pass merely because the peer gave up first.
            const auto end = steady_clock::now() + std::chrono::seconds(8);
            while (!stop && steady_clock::now() < end) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error; without it
                // SIGPIPE would end the test process. A full buffer or an interrupted call is
                // passed over, and any other error means that the client is gone.
                if (::send(fd, c.chunk.data(), c.chunk.size(), MSG_NOSIGNAL) < 0 &&
                    errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    break;
                // A pause of 0 still becomes 1 ms, which keeps the loop from spinning.
                std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs ? c.pauseMs : 1));
            }
            ::close(fd);
        });
        UseServer(listener.address());
        const auto start = steady_clock::now();
        EXPECT_EQ(Send("ann@example.test", "s", "b"), 0);
        EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(5));
        // Has to come before the join, which could otherwise wait until a write fails or the 8
        // seconds are over.
        stop = true;
        peer.join();
    }
}

TEST_F(Session, AMessageOverTheAnnouncedSizeIsNotSentAndFailsAsItsOwn) {
    struct Case {
        const char* name;
        std::size_t bodyBytes;
        bool sent;
    };
    // The announced limit is 600 bytes. A body of 10 leaves enough room for the header, while a
    // body of 1000 is over the limit by itself.
    const Case cases[] = {{"within the limit", 10, true}, {"over the limit", 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerScript script;
        script.ehlo = "250-peer.test\r\n250 SIZE 600\r\n";
        CScriptedPeer peer(script);
        UseServer(peer.address());
        EXPECT_EQ(Send("ann@example.test", "s", std::string(c.bodyBytes, 'x') + "\r\n"),
                  c.sent ? 1 : 0);
        peer.Finish();
        const auto verbs = Verbs(peer.commands());
        ASSERT_GE(verbs.size(), 2u);
        EXPECT_EQ(verbs[0], "EHLO");
        // The client compares the size before it opens the transaction: the message that is too
        // big gets no MAIL, and the server sees QUIT right after EHLO.
        EXPECT_EQ(verbs[1], c.sent ? "MAIL" : "QUIT");
        if (!c.sent) {
            // The size belongs to this one message, and another record's message may be smaller.
            // The failure is therefore marked as dependent on the recipient and the run goes on.
            EXPECT_TRUE(m_result.recipientDependent);
            EXPECT_FALSE(m_result.endsRun);
            EXPECT_NE(m_result.reason.find("(600 bytes)"), std::string::npos) << m_result.reason;
        }
    }
}
