#include "core/smtp/smtp_session.h"

#include "core/gensock/socket_timeout.h"
#include "core/platform/secret_memory.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"
#include "core/smtp/mail_address.h"
#include "core/smtp/mime_text.h"
#include "core/smtp/smtp_client.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

namespace {

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The extensions of an EHLO reply; the first line names the server.
std::map<std::string, std::string> parseExtensions(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> out;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // "AUTH=PLAIN LOGIN" is the form some older servers give beside "AUTH PLAIN LOGIN".
        const auto cut = line.find_first_of(" =");
        out[upper(line.substr(0, cut))] = cut == std::string::npos ? "" : line.substr(cut + 1);
    }
    return out;
}

// Base64 of bytes that may be secret: no copy of them or of their encoding is left behind in
// freed memory.
std::string base64(const std::string& bytes) {
    QByteArray encoded =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    std::string out(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    ::explicit_bzero(encoded.data(), static_cast<std::size_t>(encoded.size()));
    return out;
}

// Sends a line that holds a secret, then overwrites every copy of it.
void sendSecret(SmtpConnection& connection, std::string prefix, std::string secret) {
    std::string encoded = base64(secret);
    std::string line = std::move(prefix);
    line.reserve(line.size() + encoded.size() + 2);
    line += encoded;
    line += "\r\n";
    connection.send(line);
    wipeSecret(line);
    wipeSecret(encoded);
    wipeSecret(secret);
}

// The text a library call filled into a buffer of 1024 bytes, up to its NUL.
// A display name in quotes, as a sender setting writes it.
std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string bufferText(std::string buffer) {
    buffer.back() = '\0';
    buffer.resize(buffer.find('\0'));
    return buffer;
}

// In whole seconds, rounded up: a time-out below a second, which only tests set, reads as one.
int timeoutSeconds() {
    return (socketTimeoutMs() + 999) / 1000;
}

// Why the connection to server could not be made, from the library's code.
std::string connectFailure(int rc, const std::string& server) {
    switch (rc) {
    case GENSOCK_ERR_HOST:
        return formatString(LoadString(IDS_SMTP_NO_SUCH_HOST).c_str(), server.c_str());
    case GENSOCK_ERR_CONNECT:
        return formatString(LoadString(IDS_SMTP_REFUSED).c_str(), server.c_str());
    case GENSOCK_ERR_TIMEOUT:
        return formatString(LoadString(IDS_SMTP_CONNECT_TIMEOUT).c_str(), server.c_str(),
                            timeoutSeconds());
    case GENSOCK_ERR_ARGUMENT:
        return formatString(LoadString(IDS_SMTP_BAD_SERVER).c_str(), server.c_str());
    default:
        break;
    }
    return formatString(LoadString(IDS_SMTP_NO_CONNECTION).c_str(), server.c_str(), rc);
}

// Why a reply did not come whole, from the connection's last error.
std::string missingReply(int error) {
    switch (error) {
    case GENSOCK_ERR_TIMEOUT:
        return formatString(LoadString(IDS_SMTP_REPLY_TIMEOUT).c_str(), timeoutSeconds());
    case GENSOCK_ERR_CLOSED:
        return LoadString(IDS_SMTP_CLOSED);
    case SmtpConnection::kReplyTooLong:
        return LoadString(IDS_SMTP_REPLY_TOO_LONG);
    default:
        break;
    }
    return LoadString(IDS_SMTP_REPLY_BROKEN);
}

} // namespace

std::string smtpFailureWhy(const SmtpResult& result) {
    if (!result.reason.empty())
        return result.reason;
    return result.reply;
}

bool isTooManyReply(int code, const std::string& reply) {
    if (code < 400 || code > 499)
        return false;
    const std::string text = upper(reply);
    return text.find("TOO MANY") != std::string::npos || text.find("TOO MUCH") != std::string::npos;
}

const char* smtpPhaseName(SmtpPhase phase) {
    switch (phase) {
    case SmtpPhase::Connect:
        return "connect";
    case SmtpPhase::Secure:
        return "secure";
    case SmtpPhase::Greet:
        return "greet";
    case SmtpPhase::Login:
        return "login";
    case SmtpPhase::Envelope:
        return "envelope";
    case SmtpPhase::Data:
        return "data";
    case SmtpPhase::Quit:
        return "quit";
    case SmtpPhase::None:
        break;
    }
    return "none";
}

SmtpSession::SmtpSession(SmtpSettings settings) : m_settings(std::move(settings)) {}

SmtpSession::~SmtpSession() {
    close();
}

SmtpResult SmtpSession::open() {
    if (SmtpResult r = connect(); !r)
        return r;
    if (m_settings.mail.security == MailSecurity::Tls)
        if (SmtpResult r = secureFromFirstByte(); !r)
            return r;
    // The greeting is on its way: the message waits for it already composed.
    composeAheadNow();
    if (SmtpResult r = greet(); !r)
        return r;
    if (m_settings.mail.security == MailSecurity::StartTls)
        if (SmtpResult r = startTls(); !r)
            return r;
    if (!m_settings.mail.userName.empty())
        if (SmtpResult r = logIn(); !r)
            return r;
    return SmtpResult::success(0, lastReply());
}

// Library, connection, local host name. Nothing is sent when one of them fails.
SmtpResult SmtpSession::connect() {
    const MailSettings& mail = m_settings.mail;
    m_lib = LoadSocketLibrary();
    if (!m_lib)
        return SmtpResult::failure(SmtpPhase::Connect, 0, {}, LoadString(IDS_SMTP_NO_LIBRARY));
    // A sender that is no address would put its line breaks and brackets into MAIL FROM and the
    // header: no connection is made with it, for anyone.
    if (Result<SenderAddress> sender = parseSender(mail.sender); sender.ok()) {
        m_sender = std::move(*sender);
    } else {
        SmtpResult r = SmtpResult::failure(
            SmtpPhase::Envelope, 0, {},
            formatString(LoadString(IDS_SENDER_SETTING_REFUSED).c_str(),
                         visibleText(mail.sender).c_str(), sender.error().c_str()));
        r.endsRun = true;
        return r;
    }
    if (mail.security != MailSecurity::None && !m_lib->offersTls()) {
        SmtpResult r = SmtpResult::failure(
            SmtpPhase::Secure, 0, {},
            formatString(LoadString(IDS_SMTP_LIBRARY_WITHOUT_TLS).c_str(), m_lib->path().c_str()));
        r.endsRun = true;
        return r;
    }
    int rc = m_lib->connect(mail.server.c_str(), "smtp", &m_socket);
    if (rc == GENSOCK_ERR_SERVICE)
        rc = m_lib->connect(mail.server.c_str(), "25", &m_socket);
    if (rc != 0) {
        m_socket = nullptr;
        return SmtpResult::failure(SmtpPhase::Connect, 0, {}, connectFailure(rc, mail.server));
    }
    m_connection.emplace(*m_lib, m_socket);

    std::string hostName(1024, '\0');
    if (m_lib->gethostname(hostName.data(), static_cast<int>(hostName.size())) != 0) {
        close();
        return SmtpResult::failure(SmtpPhase::Connect, 0, {}, LoadString(IDS_SMTP_NO_HOST_NAME));
    }
    // The greeting names this machine by its fully-qualified name where the library can tell it.
    m_greetingName = bufferText(std::move(hostName));
    if (m_lib->local_name) {
        std::string name(1024, '\0');
        if (m_lib->local_name(m_socket, name.data(), static_cast<int>(name.size())) == 0)
            if (std::string text = bufferText(std::move(name)); !text.empty())
                m_greetingName = std::move(text);
    }
    return SmtpResult::success();
}

SmtpResult SmtpSession::secureFromFirstByte() {
    std::string error;
    if (const int code =
            m_connection->startTls(m_settings.mail.server, m_settings.mail.caFile, error);
        code != 0)
        return tlsFailed(code, error);
    m_overTls = true;
    return SmtpResult::success();
}

// The greeting, then EHLO (HELO when the server refuses EHLO for good).
SmtpResult SmtpSession::greet() {
    if (SmtpResult r = expect(SmtpPhase::Greet, 220); !r)
        return r;
    return hello();
}

SmtpResult SmtpSession::hello() {
    m_extensions.clear();
    std::vector<std::string> lines;
    m_connection->send("EHLO " + m_greetingName + "\r\n");
    const int code = m_connection->readReply(&lines);
    if (code == 250) {
        m_extensions = parseExtensions(lines);
        return SmtpResult::success(code, lastReply());
    }
    if (code < 500 || code > 599)
        return refused(SmtpPhase::Greet, code);
    m_connection->send("HELO " + m_greetingName + "\r\n");
    return expect(SmtpPhase::Greet, 250);
}

// STARTTLS, which the security setting requires of the server, its handshake and EHLO again.
SmtpResult SmtpSession::startTls() {
    if (!offers("STARTTLS"))
        return refused(
            SmtpPhase::Secure, 0,
            formatString(LoadString(IDS_SMTP_NO_STARTTLS).c_str(), m_settings.mail.server.c_str()),
            true);
    m_connection->send("STARTTLS\r\n");
    if (SmtpResult r = expect(SmtpPhase::Secure, 220); !r)
        return r;
    if (SmtpResult r = secureFromFirstByte(); !r)
        return r;
    return hello();
}

SmtpResult SmtpSession::logIn() {
    const MailSettings& mail = m_settings.mail;
    if (!m_overTls)
        return refused(
            SmtpPhase::Login, 0,
            formatString(LoadString(IDS_SMTP_LOGIN_NEEDS_TLS).c_str(), mail.server.c_str()), true);
    if (m_settings.password.empty())
        return refused(
            SmtpPhase::Login, 0,
            formatString(LoadString(IDS_SMTP_NO_PASSWORD).c_str(), mail.userName.c_str()), true);
    int code = 0;
    SmtpResult authenticated = authenticate(code);
    // The session needs the password no more, whatever the server answered.
    wipeSecret(m_settings.password);
    if (!authenticated)
        return authenticated;
    // Every record would try the same login again, and repeated bad logins lock accounts.
    if (code >= 500 && code <= 599)
        return refused(SmtpPhase::Login, code,
                       formatString(LoadString(IDS_SMTP_LOGIN_REFUSED).c_str(), mail.server.c_str(),
                                    mail.userName.c_str(), code),
                       true);
    if (code != 235)
        return refused(SmtpPhase::Login, code);
    return SmtpResult::success(code, lastReply());
}

// AUTH PLAIN where the server offers it, else AUTH LOGIN; code is the last reply's.
SmtpResult SmtpSession::authenticate(int& code) {
    const std::string& user = m_settings.mail.userName;
    const std::string& password = m_settings.password;
    const auto it = m_extensions.find("AUTH");
    const std::string mechanisms = " " + upper(it == m_extensions.end() ? "" : it->second) + " ";
    if (mechanisms.find(" PLAIN ") != std::string::npos) {
        std::string plain;
        plain.reserve(user.size() + password.size() + 2);
        plain += '\0';
        plain += user;
        plain += '\0';
        plain += password;
        sendSecret(*m_connection, "AUTH PLAIN ", std::move(plain));
        code = m_connection->readReply();
    } else if (mechanisms.find(" LOGIN ") != std::string::npos) {
        m_connection->send("AUTH LOGIN\r\n");
        code = m_connection->readReply();
        if (code == 334) {
            m_connection->send(base64(user) + "\r\n");
            code = m_connection->readReply();
        }
        if (code == 334) {
            sendSecret(*m_connection, {}, password);
            code = m_connection->readReply();
        }
    } else {
        return refused(SmtpPhase::Login, 0,
                       formatString(LoadString(IDS_SMTP_NO_KNOWN_LOGIN).c_str(),
                                    m_settings.mail.server.c_str()),
                       true);
    }
    return SmtpResult::success(code, lastReply());
}

SmtpResult SmtpSession::transaction(const std::string& recipients, const std::string& subject,
                                    const std::string& body, const MessageExtras& extras,
                                    const OutgoingMessage* next) {
    // A message composed ahead serves this transaction or none.
    std::optional<Ahead> ahead = std::move(m_ahead);
    m_ahead.reset();
    std::optional<Streamed> streamed = std::move(m_streamed);
    m_streamed.reset();
    if (!isOpen())
        return SmtpResult::failure(SmtpPhase::Envelope, 0, {});
    SmtpResult r;
    if (streamed) {
        // The envelope went with the end of the previous message's data: its replies come next,
        // read with the verdicts of one command at a time.
        const Prepared& message = streamed->message;
        r = envelopeReplies(message.addresses.size(), true);
        if (r)
            r = expect(SmtpPhase::Envelope, 354);
        if (r)
            r = data(message.text, next);
    } else {
        // A refused transaction may have left the server with a sender or recipients of its own.
        if (m_resetFirst) {
            m_connection->send("RSET\r\n");
            if (const int code = m_connection->readReply(); code != 250)
                return refused(SmtpPhase::Envelope, code);
            m_resetFirst = false;
        }
        Prepared message;
        if (SmtpResult checked =
                prepare(recipients, subject, body, extras, ahead ? &*ahead : nullptr, message);
            !checked) {
            // A sender this server cannot take ends the session for every message; the others
            // concern this message alone and send nothing: the connection stays for the next.
            if (checked.endsRun)
                return refused(checked.phase, 0, checked.reason, true);
            return checked;
        }
        const std::string& mail = message.mail;
        const std::vector<std::string>& addresses = message.addresses;
        if (!offers("CHUNKING")) {
            r = envelope(mail, addresses, true);
            if (r)
                r = data(message.text, next);
        } else if (offers("PIPELINING") && addresses.size() == 1) {
            r = chunkedBatch(mail, addresses.front(), message.text);
        } else {
            // With several recipients the message waits for their verdicts: in one batch with
            // the message, a refused recipient would leave it delivered to the others, and a new
            // attempt would deliver it to them again.
            r = envelope(mail, addresses, false);
            if (r) {
                m_connection->send(bdat(message.text));
                r = expect(SmtpPhase::Data, 250);
                if (!r)
                    r.recipientDependent = true;
            }
        }
    }
    ++m_transactions;
    if (!r && isOpen())
        m_resetFirst = true;
    return r;
}

// The client's checks of one message and the message as this server gets it; nothing is sent.
SmtpResult SmtpSession::prepare(const std::string& recipients, const std::string& subject,
                                const std::string& body, const MessageExtras& extras, Ahead* ahead,
                                Prepared& out) {
    // The client's own checks send nothing: the connection stays for the next message.
    if (SmtpResult r = checkRecipients(recipients, extras.moreRecipients); !r) {
        SmtpResult notSent = SmtpResult::failure(SmtpPhase::Envelope, 0, {}, r.reason);
        notSent.recipientDependent = true;
        return notSent;
    }
    // The addresses as this server takes them: as they stand where it offers SMTPUTF8 or they are
    // ASCII, else with their domains in ASCII; an address that cannot go fails here.
    const bool smtpUtf8 = offers("SMTPUTF8");
    const Result<std::string> sender = wireAddress(m_sender.address, smtpUtf8);
    if (!sender.ok()) {
        SmtpResult r = SmtpResult::failure(
            SmtpPhase::Envelope, 0, {},
            formatString(LoadString(IDS_NO_SMTPUTF8).c_str(), m_settings.mail.server.c_str(),
                         m_sender.address.c_str(), sender.error().c_str()));
        r.endsRun = true;
        return r;
    }
    std::vector<std::string> addresses;
    bool converted = false;
    bool unicode = !isAscii(m_sender.address) || !isAscii(m_sender.name);
    std::vector<std::string> named = splitRecipients(recipients);
    const std::size_t toCount = named.size();
    named.insert(named.end(), extras.moreRecipients.begin(), extras.moreRecipients.end());
    for (const std::string& address : named) {
        const Result<std::string> wire = wireAddress(address, smtpUtf8);
        if (!wire.ok()) {
            SmtpResult r = SmtpResult::failure(SmtpPhase::Envelope, 0, {},
                                               formatString(LoadString(IDS_NO_SMTPUTF8).c_str(),
                                                            m_settings.mail.server.c_str(),
                                                            address.c_str(), wire.error().c_str()));
            r.recipientDependent = true;
            return r;
        }
        converted = converted || *wire != address;
        unicode = unicode || !isAscii(address);
        addresses.push_back(*wire);
    }
    // The header names the addresses as the envelope does: a domain written in ASCII for the
    // envelope is written so in the header too.
    std::string headerSender = m_settings.mail.sender;
    if (*sender != m_sender.address)
        headerSender =
            m_sender.name.empty() ? *sender : quotedName(m_sender.name) + " <" + *sender + ">";
    std::string headerRecipients = recipients;
    if (converted) {
        headerRecipients.clear();
        for (std::size_t i = 0; i < toCount; ++i)
            headerRecipients += (headerRecipients.empty() ? "" : ", ") + addresses[i];
    }
    // The message composed ahead is this one when it was made for these arguments with the same
    // header addresses, and its body does not go as 8bit to a server that does not take that.
    const bool aheadFits =
        ahead && ahead->message && ahead->recipients == &recipients && ahead->subject == &subject &&
        ahead->body == &body && ahead->extras == &extras && !converted &&
        headerSender == m_settings.mail.sender &&
        (ahead->message->encoding != TransferEncoding::EightBit || offers("8BITMIME"));
    ComposedMessage message = aheadFits ? std::move(*ahead->message)
                                        : composeMessage(headerSender, headerRecipients, subject,
                                                         body, offers("8BITMIME"), extras);
    // Nothing was sent for a message the server would not take: the connection goes on.
    if (SmtpResult r = checkSize(message.text.size()); !r)
        return r;
    out.addresses = std::move(addresses);
    out.mail = "MAIL From:<" + *sender + ">" +
               (message.encoding == TransferEncoding::EightBit ? " BODY=8BITMIME" : "") +
               (smtpUtf8 && unicode ? " SMTPUTF8" : "") + "\r\n";
    out.text = std::move(message.text);
    return SmtpResult::success();
}

bool SmtpSession::streamedFor(const std::string& recipients, const std::string& subject,
                              const std::string& body, const MessageExtras& extras) const {
    if (!m_streamed)
        return false;
    const OutgoingMessage& m = m_streamed->source;
    return m.recipients == recipients && m.subject == subject && m.body == body &&
           m.extras == extras;
}

void SmtpSession::abandon() {
    // The replies to the streamed envelope are on their way (the verdict before them has come):
    // read, they leave nothing unread, and the close is an orderly one rather than a reset that
    // may cost the server what it has not read yet.
    if (m_streamed && m_connection)
        for (std::size_t owed = m_streamed->message.addresses.size() + 2; owed > 0; --owed)
            if (m_connection->readReply() < 0)
                break;
    m_streamed.reset();
    close();
}

void SmtpSession::composeAhead(const std::string& recipients, const std::string& subject,
                               const std::string& body, const MessageExtras& extras) {
    m_ahead = Ahead{&recipients, &subject, &body, &extras, std::nullopt};
}

void SmtpSession::composeAheadNow() {
    if (!m_ahead || m_ahead->message)
        return;
    m_ahead->message = composeMessage(m_settings.mail.sender, *m_ahead->recipients,
                                      *m_ahead->subject, *m_ahead->body, true, *m_ahead->extras);
}

// The SIZE the server announced (RFC 1870), when it named one: a larger message is not sent.
SmtpResult SmtpSession::checkSize(std::size_t bytes) {
    const auto size = m_extensions.find("SIZE");
    if (size == m_extensions.end())
        return SmtpResult::success();
    const unsigned long long limit = std::strtoull(size->second.c_str(), nullptr, 10);
    if (limit == 0 || bytes <= limit)
        return SmtpResult::success();
    SmtpResult r = SmtpResult::failure(SmtpPhase::Envelope, 0, {},
                                       formatString(LoadString(IDS_SMTP_MESSAGE_TOO_LARGE).c_str(),
                                                    std::to_string(bytes).c_str(),
                                                    std::to_string(limit).c_str()));
    r.recipientDependent = true;
    return r;
}

// MAIL From and the RCPTs, then DATA and its 354 when withData: pipelined in one write when the
// server offers PIPELINING, else one command at a time.
SmtpResult SmtpSession::envelope(const std::string& mail, const std::vector<std::string>& addresses,
                                 bool withData) {
    if (offers("PIPELINING")) {
        if (SmtpResult r = pipelinedEnvelope(mail, addresses, withData); !r)
            return r;
    } else {
        m_connection->send(mail);
        if (SmtpResult r = expect(SmtpPhase::Envelope, 250); !r)
            return r;
        for (const std::string& address : addresses) {
            m_connection->send("RCPT To: <" + address + ">\r\n");
            if (SmtpResult r = expect(SmtpPhase::Envelope, 250); !r) {
                r.recipientDependent = true;
                return r;
            }
        }
        if (withData)
            m_connection->send("DATA\r\n");
    }
    if (!withData)
        return SmtpResult::success(250, lastReply());
    return expect(SmtpPhase::Envelope, 354);
}

// MAIL, the RCPTs and DATA go in one write, and their replies are read in the same order with the
// same verdicts as one at a time; the reply to DATA is left to the caller. After a refusal the
// replies still owed to the batch are read, so that nothing the server sent lies unread: closing
// over unread bytes resets the connection, and the server may then lose what was sent last. When
// the server took DATA after a refusal, it reads whatever comes next as the message: the
// connection then ends with a QUIT that the server takes for message text, the connection closes
// before the end of the data, and the server drops the unfinished message.
SmtpResult SmtpSession::pipelinedEnvelope(const std::string& mail,
                                          const std::vector<std::string>& addresses,
                                          bool withData) {
    m_connection->send(envelopeBatch(mail, addresses, withData));
    return envelopeReplies(addresses.size(), withData);
}

std::string SmtpSession::envelopeBatch(const std::string& mail,
                                       const std::vector<std::string>& addresses, bool withData) {
    std::string batch = mail;
    for (const std::string& address : addresses)
        batch += "RCPT To: <" + address + ">\r\n";
    if (withData)
        batch += "DATA\r\n";
    return batch;
}

// The replies to MAIL and the RCPTs of a batch; the one to DATA, when the batch ends with it, is
// left to the caller.
SmtpResult SmtpSession::envelopeReplies(std::size_t recipients, bool withData) {
    const std::size_t owedAfterRcpts = withData ? 1 : 0;
    if (const int code = m_connection->readReply(); code != 250)
        return failedInBatch(SmtpPhase::Envelope, code, recipients + owedAfterRcpts, false);
    for (std::size_t i = 0; i < recipients; ++i)
        if (const int code = m_connection->readReply(); code != 250)
            return failedInBatch(SmtpPhase::Envelope, code, recipients - i - 1 + owedAfterRcpts,
                                 true);
    return SmtpResult::success(250, lastReply());
}

// With CHUNKING and PIPELINING and one recipient: MAIL, RCPT and the message as one BDAT LAST in
// one write; one round trip for the message. The replies come in the same order, and the first
// refusal decides as it would one command at a time. A server that refused MAIL or RCPT refuses
// the BDAT too and drops its bytes, so nothing was delivered.
SmtpResult SmtpSession::chunkedBatch(const std::string& mail, const std::string& address,
                                     const std::string& text) {
    m_connection->send(mail + "RCPT To: <" + address + ">\r\n" + bdat(text));
    if (const int code = m_connection->readReply(); code != 250)
        return failedInBatch(SmtpPhase::Envelope, code, 2, false);
    if (const int code = m_connection->readReply(); code != 250)
        return failedInBatch(SmtpPhase::Envelope, code, 1, true);
    if (const int code = m_connection->readReply(); code != 250)
        return failedInBatch(SmtpPhase::Data, code, 0, true);
    return SmtpResult::success(250, lastReply());
}

// The message as one last chunk: the text as it is, no dots doubled, ending in a line end as DATA
// would end it.
std::string SmtpSession::bdat(const std::string& text) {
    const bool endsWithLineEnd = !text.empty() && text.back() == '\n';
    const std::size_t size = text.size() + (endsWithLineEnd ? 0 : 2);
    std::string out = "BDAT " + std::to_string(size) + " LAST\r\n";
    out.reserve(out.size() + size);
    out += text;
    if (!endsWithLineEnd)
        out += "\r\n";
    return out;
}

SmtpResult SmtpSession::failedInBatch(SmtpPhase phase, int code, std::size_t owed, bool recipient) {
    const std::string refusal = lastReply();
    bool usable = code >= 0;
    for (; owed > 0 && usable; --owed) {
        const int later = m_connection->readReply();
        // A 354 leaves the server reading the message; a missing reply leaves nothing to go on.
        usable = later >= 0 && later != 354;
    }
    m_connection->setLastReply(refusal);
    SmtpResult r = usable ? declined(phase, code) : refused(phase, code);
    r.recipientDependent = recipient;
    return r;
}

// The message text and its verdict. With next, on a server that offers PIPELINING (and not
// CHUNKING, whose messages need no second round trip), the next message's MAIL, RCPTs and DATA go
// in the same write as the end of this one's data, as RFC 2920 allows; their replies are left for
// the next transaction. Nothing of the next message's text goes before this message's verdict has
// come and the caller has dealt with it: when the verdict is not 250, the connection is closed at
// once without QUIT, which the server would take for the text of the message it waits for, and it
// drops that message unfinished.
SmtpResult SmtpSession::data(const std::string& text, const OutgoingMessage* next) {
    std::optional<Prepared> following;
    if (next && offers("PIPELINING") && !offers("CHUNKING")) {
        Prepared p;
        // A next message that fails the client's checks is not streamed: it fails in its own
        // transaction, as it would without streaming.
        if (prepare(next->recipients, next->subject, next->body, next->extras, nullptr, p))
            following = std::move(p);
    }
    m_connection->sendText(text, following
                                     ? envelopeBatch(following->mail, following->addresses, true)
                                     : std::string());
    const int code = m_connection->readReply();
    if (code == 250) {
        if (following)
            m_streamed = Streamed{*next, std::move(*following)};
        return SmtpResult::success(code, lastReply());
    }
    SmtpResult r;
    if (following) {
        r = SmtpResult::failure(SmtpPhase::Data, code, lastReply());
        if (code < 0)
            r.reason = missingReply(m_connection->lastError());
        r.tooMany = isTooManyReply(code, r.reply);
        // The replies to the next envelope are read first, as after any refusal in a batch, so
        // that nothing the server sent lies unread when the connection closes; after a 421 or a
        // verdict that never came there is nothing to wait for.
        if (code >= 400 && code <= 599 && code != 421)
            for (std::size_t owed = following->addresses.size() + 2; owed > 0; --owed)
                if (m_connection->readReply() < 0)
                    break;
        close();
    } else {
        r = declined(SmtpPhase::Data, code);
    }
    r.recipientDependent = true;
    return r;
}

SmtpResult SmtpSession::quit() {
    if (!isOpen())
        return SmtpResult::failure(SmtpPhase::Quit, 0, {});
    const bool sent = m_connection->send("QUIT\r\n");
    const std::string reply = lastReply();
    close();
    return sent ? SmtpResult::success(0, reply) : SmtpResult::failure(SmtpPhase::Quit, 0, reply);
}

SmtpResult SmtpSession::expect(SmtpPhase phase, int expected) {
    const int code = m_connection->readReply();
    if (code != expected)
        return phase == SmtpPhase::Envelope || phase == SmtpPhase::Data ? declined(phase, code)
                                                                        : refused(phase, code);
    return SmtpResult::success(code, lastReply());
}

SmtpResult SmtpSession::declined(SmtpPhase phase, int code) {
    // The server closes after 421; a missing reply or a code outside the refusals leaves the
    // connection in a state no further command can rely on.
    if (code < 400 || code > 599 || code == 421)
        return refused(phase, code);
    SmtpResult r = SmtpResult::failure(phase, code, lastReply());
    r.tooMany = isTooManyReply(code, r.reply);
    return r;
}

SmtpResult SmtpSession::refused(SmtpPhase phase, int code, std::string reason, bool endsRun) {
    // A reply that never came whole has no words of the server's: the client says why.
    if (reason.empty() && code < 0 && m_connection)
        reason = missingReply(m_connection->lastError());
    SmtpResult r = SmtpResult::failure(phase, code, lastReply(), std::move(reason));
    r.endsRun = endsRun;
    r.tooMany = isTooManyReply(code, r.reply);
    if (m_connection)
        m_connection->send("QUIT\r\n");
    close();
    return r;
}

SmtpResult SmtpSession::tlsFailed(int code, const std::string& error) {
    const MailSettings& mail = m_settings.mail;
    SmtpResult r = SmtpResult::failure(SmtpPhase::Secure, 0, lastReply());
    close();
    if (code == GENSOCK_ERR_TLS_VERIFY) {
        r.reason = formatString(LoadString(IDS_SMTP_CERTIFICATE_REFUSED).c_str(),
                                mail.server.c_str(), error.c_str());
        r.endsRun = true;
    } else if (code == GENSOCK_ERR_CA_FILE) {
        r.reason =
            formatString(LoadString(IDS_SMTP_CA_FILE_UNREADABLE).c_str(), mail.caFile.c_str());
        r.endsRun = true;
    } else {
        r.reason = error.empty()
                       ? formatString(LoadString(IDS_SMTP_NO_TLS).c_str(), mail.server.c_str())
                       : formatString(LoadString(IDS_SMTP_NO_TLS_BECAUSE).c_str(),
                                      mail.server.c_str(), error.c_str());
    }
    return r;
}

void SmtpSession::close() {
    m_connection.reset();
    if (m_socket != nullptr && m_lib && m_lib->close(m_socket) != 0)
        m_lib->keepLoaded();
    m_socket = nullptr;
}

std::string SmtpSession::lastReply() const {
    return m_connection ? m_connection->lastReply() : std::string();
}

SmtpResult checkRecipients(const std::string& recipients,
                           const std::vector<std::string>& moreRecipients) {
    std::vector<std::string> addresses = splitRecipients(recipients);
    addresses.insert(addresses.end(), moreRecipients.begin(), moreRecipients.end());
    for (const std::string& address : addresses)
        if (const Status checked = checkMailAddress(address); !checked) {
            SmtpResult r = SmtpResult::failure(
                SmtpPhase::Envelope, 0, {},
                formatString(LoadString(IDS_RECIPIENT_REFUSED).c_str(),
                             visibleText(address).c_str(), checked.error().c_str()));
            r.recipientDependent = true;
            return r;
        }
    return SmtpResult::success();
}

SmtpResult deliverMessage(const SmtpSettings& settings, const std::string& recipients,
                          const std::string& subject, const std::string& body,
                          const MessageExtras& extras) {
    // A record whose recipients are no addresses gets no connection at all.
    if (SmtpResult r = checkRecipients(recipients, extras.moreRecipients); !r)
        return r;
    SmtpSession session(settings);
    session.composeAhead(recipients, subject, body, extras);
    if (SmtpResult r = session.open(); !r)
        return r;
    if (SmtpResult r = session.transaction(recipients, subject, body, extras); !r) {
        // A refusal that left the connection usable ends it here, as every refusal does.
        if (session.isOpen())
            (void)session.quit();
        return r;
    }
    return session.quit();
}
