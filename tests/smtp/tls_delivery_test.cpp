// Delivery over TLS and with a login, through the real socket library, to aiosmtpd on 127.0.0.1
// with a certificate authority and server certificates that the test makes with openssl. What
// arrived is read back as Python's email parser read it.
#include "tests/smtp/smtp_fixture.h"

#include "tests/support/smtp_capture_server.h"
#include "tests/support/test_certificates.h"

#include <iterator>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

namespace {

using TlsDelivery = SmtpTest;

// A subject and a body that are not plain ASCII, long enough for the subject to be folded.
const std::string kSubject = "Gr\xC3\xBC\xC3\x9F"
                             "e aus K\xC3\xB6ln \xE2\x80\x93 Einladung zum Sommerfest am "
                             "Rheinufer \xF0\x9F\x8E\x89 mit Musik";
const std::string kBody = "Liebe Anna,\r\nwir freuen uns \xC3\xBC"
                          "ber dein Kommen.\r\n.Punkt am Zeilenanfang\r\n";

TEST_F(TlsDelivery, SecurityLoginAndGreeting) {
    const TestCertificates& certs = TestCertificates::Shared();
    ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
    const QStringList starttls = {"--starttls", certs.serverCert(), certs.serverKey()};
    const QStringList login = {"--auth", "ann:s3cret pass"};
    const std::string ca = certs.caFile().toStdString();
    struct Case {
        const char* name = "";
        QStringList server{};
        MailSecurity security = MailSecurity::None;
        std::string user{};
        std::string password{};
        std::string caFile{};
        // sent: what the server should hold; failed: a part of the failure text, which ends the run
        int sent = 0;
        std::string failure{};
        std::vector<std::string> logins{};
        std::string expectTls{};
        std::string expectEhlo{};
    };
    const QStringList tls = {"--tls", certs.serverCert(), certs.serverKey()};
    const Case cases[] = {
        {.name = "STARTTLS offered and required",
         .server = starttls,
         .security = MailSecurity::StartTls,
         .caFile = ca,
         .sent = 1,
         .expectTls = "true",
         .expectEhlo = "true"},
        {.name = "STARTTLS required and not offered: nothing in the clear",
         .security = MailSecurity::StartTls,
         .caFile = ca,
         .failure = "does not offer STARTTLS"},
        {.name = "TLS from the first byte",
         .server = tls,
         .security = MailSecurity::Tls,
         .caFile = ca,
         .sent = 1,
         .expectTls = "true",
         .expectEhlo = "true"},
        {.name = "certificate for another name",
         .server = {"--starttls", certs.otherNameCert(), certs.otherNameKey()},
         .security = MailSecurity::StartTls,
         .caFile = ca,
         .failure = "failed verification (certificate verify failed: hostname mismatch)"},
        {.name = "implicit TLS, certificate for another name",
         .server = {"--tls", certs.otherNameCert(), certs.otherNameKey()},
         .security = MailSecurity::Tls,
         .caFile = ca,
         .failure = "hostname mismatch"},
        {.name = "certificate of an authority nobody named",
         .server = starttls,
         .security = MailSecurity::StartTls,
         .failure = "failed verification"},
        {.name = "AUTH PLAIN accepted",
         .server = starttls + login,
         .security = MailSecurity::StartTls,
         .user = "ann",
         .password = "s3cret pass",
         .caFile = ca,
         .sent = 1,
         .logins = {"PLAIN ann ok"},
         .expectTls = "true",
         .expectEhlo = "true"},
        {.name = "AUTH LOGIN where PLAIN is not offered",
         .server = starttls + login + QStringList{"--login-only"},
         .security = MailSecurity::StartTls,
         .user = "ann",
         .password = "s3cret pass",
         .caFile = ca,
         .sent = 1,
         .logins = {"LOGIN ann ok"},
         .expectTls = "true",
         .expectEhlo = "true"},
        {.name = "wrong password",
         .server = starttls + login,
         .security = MailSecurity::StartTls,
         .user = "ann",
         .password = "wrong",
         .caFile = ca,
         .failure = "refused the login for the user ann (535)",
         .logins = {"PLAIN ann refused"}},
        {.name = "AUTH over TLS from the first byte",
         .server = tls + login,
         .security = MailSecurity::Tls,
         .user = "ann",
         .password = "s3cret pass",
         .caFile = ca,
         .sent = 1,
         .logins = {"PLAIN ann ok"},
         .expectTls = "true",
         .expectEhlo = "true"},
        {.name = "no login over a plain connection",
         .server = login + QStringList{"--auth-over-plain"},
         .user = "ann",
         .password = "s3cret pass",
         .failure = "A login is sent only over TLS"},
        {.name = "EHLO refused and HELO used",
         .server = {"--no-ehlo"},
         .sent = 1,
         .expectTls = "false",
         .expectEhlo = "false"},
        {.name = "plain with EHLO", .sent = 1, .expectTls = "false", .expectEhlo = "true"},
    };
    // Every row's server starts at once; each row's settings go through the store, then the rows
    // deliver side by side, each with its own settings, and are checked one after the other.
    constexpr std::size_t kRows = std::size(cases);
    std::vector<std::unique_ptr<SmtpCaptureServer>> servers;
    for (const Case& c : cases)
        servers.push_back(std::make_unique<SmtpCaptureServer>(c.server));
    std::vector<SmtpSettings> settings(kRows);
    for (std::size_t row = 0; row < kRows; ++row) {
        const Case& c = cases[row];
        ASSERT_TRUE(servers[row]->started()) << c.name;
        const std::string port = servers[row]->address().substr(servers[row]->address().rfind(':'));
        UseSettings("localhost" + port, c.security, c.user, c.password, c.caFile);
        settings[row] = m_smtp;
    }
    std::vector<SmtpResult> results(kRows);
    std::vector<std::thread> deliveries;
    for (std::size_t row = 0; row < kRows; ++row)
        deliveries.emplace_back([&, row] {
            results[row] = deliverMessage(settings[row], "anna@example.test", kSubject, kBody);
        });
    for (std::thread& delivery : deliveries)
        delivery.join();
    for (std::size_t row = 0; row < kRows; ++row) {
        const Case& c = cases[row];
        SmtpCaptureServer& server = *servers[row];
        SCOPED_TRACE(c.name);
        const SmtpResult& failure = results[row];
        EXPECT_EQ(failure ? 1 : 0, c.sent);
        if (c.sent) {
            EXPECT_EQ(failure.reason, "");
            const auto received = server.WaitForMessages(1);
            ASSERT_EQ(received.size(), 1u);
            const auto& parsed = received[0].parsed;
            EXPECT_EQ(parsed.at("subject"), kSubject);
            std::string body = parsed.at("body");
            std::erase(body, '\r');
            EXPECT_EQ(body, "Liebe Anna,\nwir freuen uns \xC3\xBC"
                            "ber dein Kommen.\n.Punkt am Zeilenanfang\n");
            EXPECT_TRUE(std::regex_match(parsed.at("message_id"),
                                         std::regex("<[0-9A-F]{32}\\.\\d+@example\\.test>")))
                << parsed.at("message_id");
            EXPECT_EQ(parsed.at("tls"), c.expectTls);
            EXPECT_EQ(parsed.at("extended"), c.expectEhlo);
            EXPECT_EQ(parsed.at("login"), c.user);
            // aiosmtpd offers 8BITMIME after EHLO; after HELO the body has to be 7-bit clean.
            const bool eightBit = c.expectEhlo == "true";
            EXPECT_EQ(parsed.at("transfer_encoding"), eightBit ? "8bit" : "quoted-printable");
            EXPECT_EQ(parsed.at("mail_options"), eightBit ? "BODY=8BITMIME" : "");
            // No header line is longer than 78 characters.
            const std::string& data = received[0].data;
            const std::string header = data.substr(0, data.find("\r\n\r\n"));
            std::size_t start = 0;
            for (std::size_t at; (at = header.find("\r\n", start)) != std::string::npos;
                 start = at + 2)
                EXPECT_LE(at - start, 78u) << header.substr(start, at - start);
        } else {
            EXPECT_NE(failure.reason.find(c.failure), std::string::npos) << failure.reason;
            EXPECT_TRUE(failure.endsRun);
            // The server stores a message before it answers its DATA, and each of these
            // failures ends the dialogue before DATA.
            EXPECT_TRUE(server.Messages().empty());
        }
        EXPECT_EQ(server.AuthAttempts(), c.logins);
        // The password is in no failure text.
        if (!c.password.empty()) {
            EXPECT_EQ(failure.reason.find(c.password), std::string::npos);
        }
    }
    EXPECT_TRUE(m_boxes.texts().empty());
}

} // namespace
