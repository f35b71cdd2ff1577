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
        const std::string built = WithoutMessageId(MessageTransferText(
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
