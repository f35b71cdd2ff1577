// Delivery through the real socket library to a real SMTP server (Python's aiosmtpd) that the
// test starts on 127.0.0.1 and stops again, and what that server received.
#include "tests/smtp/smtp_fixture.h"

#include "tests/support/smtp_capture_server.h"

#include <regex>

namespace {

using Delivery = SmtpTest;

// The text with its Message-ID, which is new for every message, written as <id>.
std::string WithoutMessageId(const std::string& text) {
    static const std::regex id("\r\nMessage-ID: <[^>\r\n]+>\r\n");
    return std::regex_replace(text, id, "\r\nMessage-ID: <id>\r\n");
}

TEST_F(Delivery, ServerReceivesEachMessageByteForByte) {
    SmtpCaptureServer server;
    ASSERT_TRUE(server.started());
    UseServer(server.address());
    struct Message {
        std::string recipients;
        std::string subject;
        std::string body;
        std::string received; // what the server holds after the header's empty line
    };
    const Message messages[] = {
        {"ann@example.test", "Hello Ann",
         "Dear Ann,\r\n\r\nthe meeting is at 10.\r\n.\r\n..and a dotted line\r\n",
         "Dear Ann,\r\n\r\nthe meeting is at 10.\r\n.\r\n..and a dotted line\r\n"},
        {"bob@example.test, carl@example.test", "",
         "A wrapped line\nwith a bare LF\n.and a dot after it\nno end",
         "A wrapped line\r\nwith a bare LF\r\n.and a dot after it\r\nno end\r\n"},
        {"dora@example.test", "Soft\r\r\n break", "one\r\r\ntwo\r\n", "one\r\ntwo\r\n"},
    };
    for (const Message& m : messages)
        EXPECT_EQ(SendMail(m.recipients, m.subject, m.body), 1) << m.recipients;

    const auto received = server.WaitForMessages(3);
    ASSERT_EQ(received.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const std::string& text = received[i].data;
        const auto end = text.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << text;
        EXPECT_EQ(text.substr(end + 4), messages[i].received);

        // The header arrived as built, Date line and Message-ID aside.
        const std::string header = WithoutMessageId(text.substr(0, end + 4));
        const std::string built = WithoutMessageId(messageTransferText(
            BuildHeader(kTestSender, messages[i].recipients, messages[i].subject), ""));
        EXPECT_EQ(header.substr(header.find("\r\n")), built.substr(built.find("\r\n")));
        EXPECT_EQ(received[i].mailFrom, kTestSender);
    }
    EXPECT_EQ(received[0].recipients, std::vector<std::string>{"ann@example.test"});
    EXPECT_EQ(received[1].recipients,
              (std::vector<std::string>{"bob@example.test", "carl@example.test"}));
    EXPECT_NE(received[1].data.find("\r\nTo: bob@example.test, carl@example.test\r\n"),
              std::string::npos);
    EXPECT_EQ(received[1].data.find("Subject:"), std::string::npos);
    EXPECT_NE(received[2].data.find("\r\nSubject: Soft break\r\n"), std::string::npos);
    EXPECT_TRUE(m_boxes.texts().empty());
}

} // namespace

namespace {

// How many times part occurs in text.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The value of a header line, "" when there is none.
std::string HeaderLine(const std::string& data, const std::string& name) {
    const std::size_t at = data.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + name.size() + 4;
    return data.substr(start, data.find("\r\n", start) - start);
}

} // namespace

// Whatever a sender or a record holds, only addresses reach MAIL FROM and RCPT TO, and a display
// name reaches From: alone. A value with a line break, a NUL, a bracket or a blank inside is
// refused before any command; an address that is not ASCII goes with SMTPUTF8 where the server
// offers it, and its domain in ASCII where the server does not.
TEST_F(Delivery, SendersAndRecipientsReachTheWireOnlyAsAddresses) {
    struct Case {
        const char* name;
        std::string sender;
        std::string recipients;
        bool smtpUtf8; // the server offers SMTPUTF8
        // What arrives: the MAIL FROM address and the RCPTs, or nothing ("" and {}).
        std::string mailFrom;
        std::vector<std::string> rcpt;
        std::string from;   // the From: value
        std::string reason; // a part of the reason when nothing arrives
    };
    const Case cases[] = {
        {"a bare sender: the same bytes as ever",
         "me@x.test",
         "ann@x.test",
         false,
         "me@x.test",
         {"ann@x.test"},
         "me@x.test",
         ""},
        {"a display name",
         "Team Example <team@x.test>",
         "ann@x.test",
         false,
         "team@x.test",
         {"ann@x.test"},
         "Team Example <team@x.test>",
         ""},
        {"a display name in quotes",
         "\"Example, Team\" <team@x.test>",
         "ann@x.test",
         false,
         "team@x.test",
         {"ann@x.test"},
         "\"Example, Team\" <team@x.test>",
         ""},
        {"a name that is not ASCII",
         "Zoë Ångström <zoe@x.test>",
         "ann@x.test",
         false,
         "zoe@x.test",
         {"ann@x.test"},
         "=?UTF-8?B?Wm/DqyDDhW5nc3Ryw7Zt?= <zoe@x.test>",
         ""},
        {"a sender that adds commands",
         "me@x.test>\r\nRCPT TO:<victim@evil.test>\r\nDATA",
         "ann@x.test",
         false,
         "",
         {},
         "",
         "it holds a line break"},
        {"a sender with a NUL",
         std::string("me@x.test\0evil", 14),
         "ann@x.test",
         false,
         "",
         {},
         "",
         "it holds a NUL byte"},
        {"a sender with a blank",
         "me @x.test",
         "ann@x.test",
         false,
         "",
         {},
         "",
         "it holds a blank"},
        {"recipients cut at the line breaks",
         "me@x.test",
         "ann@x.test\r\nbob@x.test",
         false,
         "me@x.test",
         {"ann@x.test", "bob@x.test"},
         "me@x.test",
         ""},
        {"a recipient with a bracket",
         "me@x.test",
         "ann@x.test>",
         false,
         "",
         {},
         "",
         "not an e-mail address: ann@x.test> (it holds '<' or '>')"},
        {"a recipient with a NUL",
         "me@x.test",
         std::string("ann@x\0.test", 11),
         false,
         "",
         {},
         "",
         "not an e-mail address: ann@x\\x00.test (it holds a NUL byte)"},
        {"a blank inside a recipient",
         "me@x.test",
         "a nn@x.test",
         false,
         "",
         {},
         "",
         "not an e-mail address: a (it has no '@')"},
        {"a recipient in UTF-8 where SMTPUTF8 is offered",
         "me@x.test",
         "zoë@bücher.test",
         true,
         "me@x.test",
         {"zoë@bücher.test"},
         "me@x.test",
         ""},
        {"a domain in Unicode without SMTPUTF8",
         "me@x.test",
         "ann@bücher.test",
         false,
         "me@x.test",
         {"ann@xn--bcher-kva.test"},
         "me@x.test",
         ""},
        {"a local part in UTF-8 without SMTPUTF8",
         "me@x.test",
         "zoë@x.test",
         false,
         "",
         {},
         "",
         "cannot take the address zoë@x.test: its part before the '@' is not ASCII"},
    };
    // One server of each kind for every row; each row's message is the next one it holds.
    SmtpCaptureServer plain, utf8(QStringList{"--smtputf8"});
    ASSERT_TRUE(plain.started());
    ASSERT_TRUE(utf8.started());
    std::size_t plainHeld = 0, utf8Held = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpCaptureServer& server = c.smtpUtf8 ? utf8 : plain;
        std::size_t& held = c.smtpUtf8 ? utf8Held : plainHeld;
        m_smtp = SmtpSettings(MailSettings(server.address(), c.sender), {});
        const bool sent = Send(c.recipients, "Hello", "Dear reader,\r\n") == 1;
        EXPECT_EQ(sent, !c.mailFrom.empty()) << m_result.reason;
        if (c.mailFrom.empty()) {
            EXPECT_NE(m_result.reason.find(c.reason), std::string::npos) << m_result.reason;
            EXPECT_EQ(server.Messages().size(), held);
            continue;
        }
        const auto all = server.WaitForMessages(++held);
        ASSERT_EQ(all.size(), held);
        const std::vector<SmtpCaptureServer::Message> received(all.end() - 1, all.end());
        EXPECT_EQ(received[0].mailFrom, c.mailFrom);
        EXPECT_EQ(received[0].recipients, c.rcpt);
        const std::string& data = received[0].data;
        EXPECT_EQ(HeaderLine(data, "From"), c.from);
        EXPECT_EQ(HeaderLine(data, "Sender"), c.mailFrom);
        const std::string::size_type at = c.sender.find('<');
        if (at != std::string::npos && at > 1) {
            // The display name is in From: and nowhere else.
            const std::string firstWord = c.sender.substr(c.sender.find_first_not_of('"'), 4);
            EXPECT_EQ(Occurrences(data, firstWord),
                      c.from.find(firstWord) != std::string::npos ? 1u : 0u);
        }
        EXPECT_EQ(received[0].parsed.at("mail_options").find("SMTPUTF8") != std::string::npos,
                  c.smtpUtf8);
        EXPECT_EQ(server.Messages().size(), held);
    }
}
