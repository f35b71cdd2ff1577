#pragma once
// The SMTP dialogue, phase by phase, with the settings it is given and nothing else: no setting is
// read here, none is kept between sessions, and every outcome comes back as an SmtpResult
// (smtp/smtp_result.h).
//
//     SmtpSession session(settings);                  // SmtpSettings, smtp/mail_settings.h
//     SmtpResult r = session.open();                  // connect, secure, greet, log in
//     if (r) r = session.transaction(to, subject, body); // envelope, data
//     if (r) r = session.quit();                      // QUIT, then close
//
// open() loads the socket library, connects to the server (service "smtp", and "25" when the
// library cannot resolve the name), starts TLS from the first byte when the security setting asks
// for it, reads the greeting, runs EHLO (HELO when the server refuses EHLO with 5xx), STARTTLS and
// EHLO again when the setting asks for it (a server that does not offer it gets QUIT), and logs in
// with AUTH PLAIN, or LOGIN where PLAIN is not offered, over TLS only, when a user name is set.
// open() first checks the sender setting (mail/mail_address.h): "Name <address>" gives the bare
// address to MAIL From and Sender: and the name to From:; a sender that is no address fails the
// session before any connection, as one that ends the run. transaction() checks every recipient
// the same way (a recipient that is no address fails the message before any command), then sends
// MAIL From (with BODY=8BITMIME when the body goes as 8bit, SMTPUTF8 when an address is not
// ASCII and the server offers it; without the offer a domain in Unicode goes in its ASCII form and
// an address that cannot fails the message), one RCPT To per recipient and the message: where the
// server offers CHUNKING and PIPELINING and the message has one recipient, MAIL, RCPT and the
// message as one "BDAT n LAST" in one write (one round trip); with CHUNKING otherwise, the
// envelope first and then the BDAT; without CHUNKING, DATA and the message text with its dots
// doubled, the envelope and DATA pipelined in one write when the server offers PIPELINING, one
// command at a time when it does not. Replies are read in order, and the first refusal decides as
// it would one command at a time. A reply that does not come within the socket time-out fails the
// phase without a wait for the replies still owed after it. quit() sends QUIT and closes.
//
// A session carries as many transactions as its caller likes, each without a new greeting or
// login. A transaction refused with a 4xx or 5xx reply (other than 421), or failed by a check of
// the client's own before anything of it was sent, leaves the connection open, and after a refusal
// the next transaction begins with RSET; deliverMessage, the one-message dialogue, ends it with
// QUIT instead, and its message counts as sent only when QUIT could be sent. A 421, a missing
// reply (a dropped connection, a time-out) or a refusal in a phase before the transactions ends
// the session as the dialogue requires before the call returns: QUIT and close after a refused or
// missing reply, close alone after a failed TLS handshake or a failure while opening. The session
// is then closed, and every further call fails at once. A session destroyed while open closes its
// connection without QUIT.
#include "core/smtp/mail_address.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/smtp_client.h"
#include "core/smtp/smtp_connection.h"
#include "core/smtp/smtp_result.h"
#include "core/smtp/socket_library.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A message as a transaction takes it: recipients, subject, body and what the message options add.
struct OutgoingMessage {
    std::string recipients;
    std::string subject;
    std::string body;
    MessageExtras extras;
    bool operator==(const OutgoingMessage&) const = default;
};

class SmtpSession {
public:
    explicit SmtpSession(SmtpSettings settings);
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    SmtpResult open();
    // With extras (smtp/smtp_client.h), the message also carries Cc, Reply-To and a MIME entity,
    // and every address of extras.moreRecipients gets an RCPT after the To recipients'. A
    // message larger than the SIZE the server announced fails before MAIL, as a failure of this
    // message alone.
    //
    // With next, the message the caller will hand to the following transaction, a server that
    // offers PIPELINING but not CHUNKING gets next's MAIL, RCPTs and DATA in the same write as the
    // end of this message's data (streaming): the following transaction then reads their replies
    // and needs one round trip less. This message's verdict is read, and returned, before anything
    // of next's is read, and next's text goes only in the following transaction. When this
    // message's verdict is a refusal (or does not come), the connection is closed without QUIT,
    // which drops next at the server: nothing of it was delivered, and it goes again as a message
    // of its own. The following transaction must be for next (streamedFor); else call abandon().
    SmtpResult transaction(const std::string& recipients, const std::string& subject,
                           const std::string& body, const MessageExtras& extras = {},
                           const OutgoingMessage* next = nullptr);
    // Whether the envelope of this message waits at the server, streamed by the last transaction.
    bool streamedFor(const std::string& recipients, const std::string& subject,
                     const std::string& body, const MessageExtras& extras) const;
    bool hasStreamed() const { return m_streamed.has_value(); }
    // Reads the replies to the streamed envelope, then closes the connection without QUIT and
    // without the streamed message's text: the server drops the message it waits for.
    void abandon();
    SmtpResult quit();

    // The message of the next transaction, composed while the server's greeting is on its way
    // rather than after it: open() composes it between the connection (and a TLS handshake from
    // the first byte) and the greeting, as a server that takes 8BITMIME gets it. transaction()
    // takes it when called with these very arguments (the same objects, which the caller keeps
    // unchanged until then) and the server's offers leave the text the same, else composes the
    // message anew; either way the bytes sent are those of a message composed after the reply.
    void composeAhead(const std::string& recipients, const std::string& subject,
                      const std::string& body, const MessageExtras& extras = {});

    bool isOpen() const { return m_connection.has_value(); }
    // The transactions tried on this session's connection so far.
    int transactions() const { return m_transactions; }
    // Whether the server's last EHLO reply offered the extension (upper-case keyword).
    bool offers(const std::string& keyword) const { return m_extensions.count(keyword) != 0; }

private:
    SmtpResult connect();
    SmtpResult secureFromFirstByte();
    SmtpResult greet();
    SmtpResult hello();
    SmtpResult startTls();
    SmtpResult logIn();
    SmtpResult authenticate(int& code);
    SmtpResult envelope(const std::string& mail, const std::vector<std::string>& addresses,
                        bool withData);
    SmtpResult pipelinedEnvelope(const std::string& mail, const std::vector<std::string>& addresses,
                                 bool withData);
    static std::string envelopeBatch(const std::string& mail,
                                     const std::vector<std::string>& addresses, bool withData);
    SmtpResult envelopeReplies(std::size_t recipients, bool withData);
    SmtpResult chunkedBatch(const std::string& mail, const std::string& address,
                            const std::string& text);
    static std::string bdat(const std::string& text);
    SmtpResult data(const std::string& text, const OutgoingMessage* next);
    // A refusal inside a batch: the replies still owed are read first; the refusal counts.
    SmtpResult failedInBatch(SmtpPhase phase, int code, std::size_t owed, bool recipient);
    SmtpResult checkSize(std::size_t bytes);

    // The reply to a command; a reply other than expected fails the phase with refused().
    SmtpResult expect(SmtpPhase phase, int expected);
    // Ends a failed phase after a refused or missing reply, or a check of the client's own on an
    // open connection: QUIT (whatever it gives), then close.
    SmtpResult refused(SmtpPhase phase, int code, std::string reason = {}, bool endsRun = false);
    // A refused transaction: the connection stays open for the next one when the reply allows
    // it, else as refused().
    SmtpResult declined(SmtpPhase phase, int code);
    // Ends a failed TLS handshake: the connection carries nothing more, not even QUIT.
    SmtpResult tlsFailed(int code, const std::string& error);
    // Closes the connection; the library is unloaded with the session only when that worked.
    void close();
    std::string lastReply() const;

    // A message composeAhead() asked for: the arguments it names, and once open() has made it,
    // the text.
    struct Ahead {
        const std::string* recipients = nullptr;
        const std::string* subject = nullptr;
        const std::string* body = nullptr;
        const MessageExtras* extras = nullptr;
        std::optional<ComposedMessage> message;
    };
    void composeAheadNow();

    // A message as it goes on the wire: its MAIL line, the RCPT addresses and the text.
    struct Prepared {
        std::string mail;
        std::vector<std::string> addresses;
        std::string text;
    };
    // The client's checks (a failure with endsRun set is one of the sender, which no message
    // can pass on this server) and the message composed for this server; sends nothing.
    SmtpResult prepare(const std::string& recipients, const std::string& subject,
                       const std::string& body, const MessageExtras& extras, Ahead* ahead,
                       Prepared& out);
    // A message whose envelope went with the end of the previous message's data.
    struct Streamed {
        OutgoingMessage source;
        Prepared message;
    };

    SmtpSettings m_settings;
    SenderAddress m_sender; // the sender setting's parts, once open() has checked it
    std::unique_ptr<SocketLibrary> m_lib;
    gensock_socket m_socket = nullptr;
    std::optional<SmtpConnection> m_connection;
    std::string m_greetingName;
    bool m_overTls = false;
    // The extensions of the last EHLO reply: keyword in upper case to its parameters.
    std::map<std::string, std::string> m_extensions;
    // The last transaction was refused: the next one begins with RSET.
    bool m_resetFirst = false;
    int m_transactions = 0;
    std::optional<Ahead> m_ahead;
    std::optional<Streamed> m_streamed;
};

// Fails, recipient-dependent and with the reason "not an e-mail address: ...", when one of the
// addresses the recipient text is cut into (splitRecipients), or one of moreRecipients (the Cc
// and Bcc addresses), is none (checkMailAddress).
SmtpResult checkRecipients(const std::string& recipients,
                           const std::vector<std::string>& moreRecipients = {});

// One message over a connection of its own: open, transaction, quit. Always closes the
// connection before it returns. Recipients that are no addresses get no connection.
SmtpResult deliverMessage(const SmtpSettings& settings, const std::string& recipients,
                          const std::string& subject, const std::string& body,
                          const MessageExtras& extras = {});
