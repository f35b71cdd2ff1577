#pragma once
// Messages one after the other over one kept SMTP session: the connection, TLS and the login once
// for up to messagesPerConnection messages, then QUIT and a new connection for the next ones. The
// caller that names the message to come (deliver's next) lets its envelope travel with the end of
// the message before it.
//
//     SmtpDelivery delivery(settings, 100);          // SmtpSettings, smtp/mail_settings.h
//     for (...) {
//         SmtpResult r = delivery.deliver(to, subject, body);
//         ...                                        // r as deliverMessage gives it
//     }
//     delivery.finish();                             // QUIT on the open connection, if any
//
// With messagesPerConnection 1 (or less) each deliver() is deliverMessage (smtp/smtp_session.h):
// its own connection, greeting, login and QUIT, and the message counts as sent only when QUIT could
// be sent. Otherwise a message counts as sent when the server accepted it; the QUIT that ends a
// connection after its last message decides nothing. A session that a refusal, a 421, a dropped
// connection or a time-out ended is replaced by a new one at the next deliver(); so is one the
// server refused for a limit of its own (SmtpResult::tooMany), and one left idle for longer than
// kIdleLimit, which servers close on their own without a word (a count-down question, a pace limit
// of a few messages a minute).
#include "core/smtp/smtp_result.h"
#include "core/smtp/smtp_session.h"

#include <chrono>
#include <memory>
#include <string>

class SmtpDelivery {
public:
    static constexpr std::chrono::seconds kIdleLimit{30};
    // Providers cap the messages of one session; a hundred stays under the usual caps.
    static constexpr int kDefaultPerConnection = 100;

    SmtpDelivery(SmtpSettings settings, int messagesPerConnection);
    ~SmtpDelivery();
    SmtpDelivery(const SmtpDelivery&) = delete;
    SmtpDelivery& operator=(const SmtpDelivery&) = delete;

    // With next, the message the caller will deliver right after this one, its envelope may go
    // with the end of this message's data (SmtpSession::transaction); not with one message per
    // connection, nor for the last message of a connection. A deliver() for another message than
    // the streamed one drops the streamed envelope with the connection and opens a new one.
    SmtpResult deliver(const std::string& recipients, const std::string& subject,
                       const std::string& body, const MessageExtras& extras = {},
                       const OutgoingMessage* next = nullptr);
    // Ends the open session with QUIT, or, when a streamed envelope waits at the server, by
    // closing it without QUIT (the server drops that message); the next deliver() opens a new
    // one.
    void finish();

    // The connections opened so far (each open() tried counts).
    int connections() const { return m_connections; }

private:
    using Clock = std::chrono::steady_clock;

    SmtpSettings m_settings;
    int m_perConnection;
    std::unique_ptr<SmtpSession> m_session;
    Clock::time_point m_lastUse{};
    int m_connections = 0;
};
