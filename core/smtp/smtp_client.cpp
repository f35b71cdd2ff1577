#include "core/smtp/smtp_client.h"

#include "core/gensock/socket_timeout.h"
#include "core/platform/byte_text.h"
#include "core/platform/string_table.h"
#include "core/platform/version.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/mime_text.h"
#include "core/smtp/smtp_password.h"
#include "core/smtp/socket_library.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

constexpr const char* kRecipientDelimiters = " ,\n\t\r";

// The most one reply may hold. Real replies have a few lines of at most 512 bytes each (a long
// EHLO reply a few dozen lines).
constexpr std::size_t kMaxReplyLines = 1000;
constexpr std::size_t kMaxReplyBytes = 64 * 1024;

// The last line of the latest reply this thread read, for the send log. Kept to a line's worth.
constexpr std::size_t kKeptReplyLineBytes = 512;
thread_local std::string t_lastReplyLine;

// A header value must stay one header field whatever the merge put into it. A line break inside
// it (a subject wrapped at its line width, a file inserted into it) is folded into a continuation
// line, so it can neither start a header field of its own nor end the header early. Trailing line
// ends go: a trailing CR would meet the line's own CR LF and read as the soft line break CR CR LF,
// which the transfer removes with the line end, gluing two header lines together. A soft line
// break standing alone stays for the transfer to remove; run into other breaks it is folded with
// them, since it would otherwise leave an empty line in the header text, and the transfer takes the
// first empty line for the end of the header and stops removing soft breaks after it.
std::string HeaderValue(const std::string& value) {
    std::size_t end = value.size();
    while (end > 0 && (value[end - 1] == '\r' || value[end - 1] == '\n'))
        --end;
    std::string out;
    out.reserve(end + 8);
    for (std::size_t i = 0; i < end;) {
        if (value[i] == '\r' || value[i] == '\n') {
            const std::size_t start = i;
            while (i < end && (value[i] == '\r' || value[i] == '\n'))
                ++i;
            if (value.compare(start, i - start, "\r\r\n") == 0) {
                out += "\r\r\n";
            } else {
                // A break already followed by a blank or a tab is a folded line as it stands.
                out += (value[i] == ' ' || value[i] == '\t') ? "\r\n" : "\r\n ";
            }
        } else {
            out += value[i++];
        }
    }
    return out;
}

// One connection through the loaded library.
class CSmtpConnection {
public:
    CSmtpConnection(CSocketLibrary& lib, gensock_socket socket) : m_lib(lib), m_socket(socket) {}

    // Whether the line could be handed to the library.
    bool Send(const std::string& line) {
        return m_lib.put_data(m_socket, line.data(), line.size()) == 0;
    }

    // The code of the next reply, or -1 when reading failed. A reply goes on while the fourth
    // byte of its line is '-'; its code is the number at the start of its last line (white space
    // skipped, 0 when there is none). Lines are taken a byte at a time and never stored, so a
    // line of any length is read whole, up to the bounds of a whole reply: it must end within the
    // socket time-out and within kMaxReplyLines lines and kMaxReplyBytes bytes, or it counts as
    // failed. A peer that streams continuation lines or trickles bytes cannot hold the send (and
    // the mail mutex) for longer than that. When keptLines is given, it receives the text after
    // the code and its separator of each line (cut to kKeptLineBytes; at most kKeptLines lines),
    // line ends removed: an EHLO reply's extensions.
    int ReadReply(std::vector<std::string>* keptLines = nullptr) {
        if (keptLines)
            keptLines->clear();
        const auto deadline = Clock::now() + std::chrono::milliseconds(SocketTimeoutMs());
        std::size_t bytes = 0;
        t_lastReplyLine.clear(); // a reply that does not come whole leaves none
        for (std::size_t lines = 0; lines < kMaxReplyLines; ++lines) {
            std::string line;
            std::string kept;
            std::size_t index = 0;
            bool continued = false;
            bool inNumber = false;
            bool numberDone = false;
            long number = 0;
            for (;;) {
                char c = 0;
                if (!NextByte(deadline, bytes == 0, c) || ++bytes > kMaxReplyBytes)
                    return -1;
                if (index == 3)
                    continued = c == '-';
                if (c != '\r' && c != '\n' && line.size() < kKeptReplyLineBytes)
                    line += c;
                if (keptLines && index >= 4 && kept.size() < kKeptLineBytes && c != '\r' &&
                    c != '\n')
                    kept += c;
                ++index;
                if (!numberDone) {
                    if (c >= '0' && c <= '9') {
                        inNumber = true;
                        // Far past any reply code; stays there instead of overflowing.
                        if (number < 1000000)
                            number = number * 10 + (c - '0');
                    } else if (inNumber || !IsWhiteSpaceByte(c)) {
                        numberDone = true;
                    }
                }
                if (c == '\n')
                    break;
            }
            if (keptLines && keptLines->size() < kKeptLines)
                keptLines->push_back(std::move(kept));
            if (!continued) {
                t_lastReplyLine = std::move(line);
                return static_cast<int>(number);
            }
        }
        return -1;
    }

    // The message text into the library's send buffer, dots doubled at line starts, then the end
    // of data and a flush. Stops at the first failing call. The bytes go in runs that end before
    // each dot to double, so the wire carries exactly what a byte-per-call transfer gives.
    void SendText(const std::string& text) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '.' && i > 0 && text[i - 1] == '\n') {
                if (!Buffer(text.data() + start, i - start) || !Buffer(".", 1))
                    return;
                start = i;
            }
        }
        if (!Buffer(text.data() + start, text.size() - start))
            return;
        const bool endsWithLineEnd = !text.empty() && text.back() == '\n';
        if (endsWithLineEnd ? !Buffer(".\r\n", 3) : !Buffer("\r\n.\r\n", 5))
            return;
        m_lib.put_data_flush(m_socket);
    }

    // Starts TLS on the connection; on failure, why.
    int StartTls(const std::string& host, const std::string& caFile, std::string* error) {
        const int rc = m_lib.starttls(m_socket, host.c_str(), caFile.c_str());
        if (rc != 0) {
            char text[512] = {};
            m_lib.tls_error(m_socket, text, sizeof text);
            *error = text;
        }
        return rc;
    }

private:
    static constexpr std::size_t kKeptLineBytes = 512;
    static constexpr std::size_t kKeptLines = 64;

    using Clock = std::chrono::steady_clock;

    // The next byte of the reply, if it comes before the deadline. The first byte is waited for
    // with the library's own wait, which the same time-out bounds. Later bytes normally arrive
    // with the first; when they do not, short looks for them go on until the deadline.
    bool NextByte(Clock::time_point deadline, bool first, char& c) {
        if (first)
            return m_lib.getchar(m_socket, 0, &c) == 0;
        auto pause = std::chrono::microseconds(200);
        for (;;) {
            const int rc = m_lib.getchar(m_socket, 1, &c);
            if (rc == 0)
                return true;
            // A library that does not know the look without waiting is waited on; the deadline
            // then holds from one byte to the next.
            if (rc != GENSOCK_ERR_NO_DATA)
                return m_lib.getchar(m_socket, 0, &c) == 0 && Clock::now() < deadline;
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return false;
            std::this_thread::sleep_for(std::min<Clock::duration>(left, pause));
            pause = std::min(pause * 2, std::chrono::microseconds(10000));
        }
    }

    bool Buffer(const char* bytes, unsigned long count) {
        return count == 0 || m_lib.put_data_buffered(m_socket, bytes, count) == 0;
    }

    CSocketLibrary& m_lib;
    gensock_socket m_socket;
};

const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Why the last SendMail of this thread failed.
thread_local SendFailure t_failure;

int Failed(std::string text, bool endsRun) {
    t_failure = {std::move(text), endsRun};
    return 0;
}

// The extensions of an EHLO reply: keyword in upper case to its parameters. The first line
// names the server.
using Extensions = std::map<std::string, std::string>;

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

Extensions ParseExtensions(const std::vector<std::string>& lines) {
    Extensions out;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // "AUTH=PLAIN LOGIN" is the form some older servers give beside "AUTH PLAIN LOGIN".
        const auto cut = line.find_first_of(" =");
        out[Upper(line.substr(0, cut))] = cut == std::string::npos ? "" : line.substr(cut + 1);
    }
    return out;
}

bool OffersMechanism(const Extensions& extensions, const std::string& mechanism) {
    const auto it = extensions.find("AUTH");
    if (it == extensions.end())
        return false;
    const std::string list = " " + Upper(it->second) + " ";
    return list.find(" " + mechanism + " ") != std::string::npos;
}

std::string Base64(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

// The Subject value: a plain ASCII subject as it stands; any other as encoded words of the text a
// reader would see, its folded line breaks unfolded and soft line breaks removed first.
std::string SubjectValue(const std::string& subject) {
    const std::string value = HeaderValue(subject);
    if (IsAscii(value))
        return value;
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value.compare(i, 3, "\r\r\n") == 0) {
            i += 2;
        } else if (value.compare(i, 2, "\r\n") == 0) {
            ++i;
        } else {
            text += value[i];
        }
    }
    return EncodedWords(text);
}

} // namespace

std::string FormatZone(int offsetMinutes) {
    const int magnitude = std::abs(offsetMinutes);
    return FormatString("%c%.2d%.2d", offsetMinutes >= 0 ? '+' : '-', magnitude / 60,
                        magnitude % 60);
}

int LocalZoneOffsetMinutes(std::time_t when) {
    ::tzset();
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr)
        return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

std::string DateHeaderLine(std::time_t when) {
    ::tzset();
    std::tm t{};
    if (::localtime_r(&when, &t) == nullptr) {
        const std::time_t epoch = 0;
        ::gmtime_r(&epoch, &t);
    }
    return FormatString("Date: %s, %.2d %s %.2d %.2d:%.2d:%.2d ", kDayNames[t.tm_wday % 7],
                        t.tm_mday, kMonthNames[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour,
                        t.tm_min, t.tm_sec) +
           FormatZone(static_cast<int>(t.tm_gmtoff / 60)) + "\r\n";
}

std::string BuildHeader(const std::string& sender, const std::string& recipients,
                        const std::string& subject, TransferEncoding encoding) {
    const std::string from = HeaderValue(sender);
    std::string header = DateHeaderLine(std::time(nullptr));
    header += "From: " + from + "\r\n";
    header += "Sender: " + from + "\r\n";
    if (!subject.empty())
        header += "Subject: " + SubjectValue(subject) + "\r\n";
    header += "To: " + HeaderValue(recipients) + "\r\n";
    header += std::string("X-Mailer: ") + kMailerText + "\r\n";
    header += MimeHeaderLines(MessageId(sender), encoding);
    header += "\r\n";
    return header;
}

ComposedMessage ComposeMessage(const std::string& sender, const std::string& recipients,
                               const std::string& subject, const std::string& body,
                               bool eightBitMime) {
    const TransferEncoding encoding = ChooseTransferEncoding(body, eightBitMime);
    return {MessageTransferText(BuildHeader(sender, recipients, subject, encoding),
                                EncodeBody(body, encoding)),
            encoding};
}

std::string MessageTransferText(const std::string& header, const std::string& body) {
    const std::string text = header + body;
    // The header ends at the first empty line; CR CR LF (a soft line break) is removed before it.
    const std::size_t headerEnd = text.find("\r\n\r\n");
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    char prev = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char b = text[i];
        if (b == '\r') {
            if (headerEnd != std::string::npos && i < headerEnd &&
                text.compare(i, 3, "\r\r\n") == 0) {
                i += 2;
                prev = '\n';
                continue;
            }
            if (prev != '\r') {
                out += '\r';
                // A lone CR is a line end too. Sent bare, "\r.\r\n" would look like the end of
                // the data to a lenient receiver; as CR LF the dot that follows gets doubled.
                std::size_t next = i + 1;
                while (next < text.size() && text[next] == '\r')
                    ++next;
                if (next == text.size() || text[next] != '\n')
                    out += '\n';
            }
        } else if (b == '\n') {
            // SMTP lines end in CR LF; the line wrap inserts a lone LF.
            if (out.empty() || out.back() != '\r')
                out += '\r';
            out += '\n';
        } else {
            out += b;
        }
        prev = b;
    }
    return out;
}

std::vector<std::string> SplitRecipients(const std::string& recipients) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < recipients.size()) {
        const std::size_t cut = recipients.find_first_of(kRecipientDelimiters, pos);
        out.push_back(recipients.substr(pos, cut == std::string::npos ? cut : cut - pos));
        if (cut == std::string::npos)
            break;
        pos = recipients.find_first_not_of(kRecipientDelimiters, cut);
        if (pos == std::string::npos)
            break;
    }
    return out;
}

std::string LastReplyLine() {
    return t_lastReplyLine;
}

SendFailure LastSendFailure() {
    return t_failure;
}

int SendMail(const std::string& recipients, const std::string& subject, const std::string& body) {
    t_lastReplyLine.clear();
    t_failure = {};
    // The header carries the sender as the run began with it; the connection uses the settings
    // as they are read now.
    const std::string headerSender = GetMailSettings().sender;

    // Opening: settings, library, connection, local host name. Nothing is sent when one fails.
    ReadMailSettings();
    const MailSettings settings = GetMailSettings();
    auto lib = LoadSocketLibrary();
    if (!lib)
        return 0;
    if (settings.security != MailSecurity::None && !lib->offersTls())
        return Failed("The socket library '" + lib->path() +
                          "' offers no TLS, which the security setting needs. Nothing was sent.",
                      true);
    gensock_socket socket = nullptr;
    int rc = lib->connect(settings.server.c_str(), "smtp", &socket);
    if (rc == GENSOCK_ERR_SERVICE)
        rc = lib->connect(settings.server.c_str(), "25", &socket);
    if (rc != 0)
        return 0;

    // Closes the connection; the library is unloaded with lib only when that worked.
    auto close = [&] {
        if (socket != nullptr && lib->close(socket) != 0)
            lib->KeepLoaded();
    };

    std::string hostName(1024, '\0');
    if (lib->gethostname(hostName.data(), static_cast<int>(hostName.size())) != 0) {
        close();
        return 0;
    }
    hostName.back() = '\0';
    hostName.resize(hostName.find('\0'));
    // The greeting names this machine by its fully-qualified name where the library can tell it.
    std::string greetingName = hostName;
    if (lib->local_name) {
        std::string name(1024, '\0');
        if (lib->local_name(socket, name.data(), static_cast<int>(name.size())) == 0) {
            name.back() = '\0';
            name.resize(name.find('\0'));
            if (!name.empty())
                greetingName = name;
        }
    }

    CSmtpConnection smtp(*lib, socket);
    auto tlsFailed = [&](int code, const std::string& error) {
        // A connection whose handshake failed carries nothing more, not even QUIT.
        close();
        if (code == GENSOCK_ERR_TLS_VERIFY)
            return Failed("The certificate of the mail server " + settings.server +
                              " failed verification (" + error +
                              "). Nothing was sent. Check the server name, or name the CA file "
                              "that signed the certificate in Send Options.",
                          true);
        if (code == GENSOCK_ERR_CA_FILE)
            return Failed("The CA file '" + settings.caFile + "' cannot be read. Nothing was sent.",
                          true);
        return Failed("No TLS connection to the mail server " + settings.server +
                          " could be set up" + (error.empty() ? std::string() : ": " + error) +
                          ". Nothing was sent.",
                      false);
    };
    if (settings.security == MailSecurity::Tls) {
        std::string error;
        if (const int code = smtp.StartTls(settings.server, settings.caFile, &error); code != 0)
            return tlsFailed(code, error);
    }

    auto fail = [&] {
        smtp.Send("QUIT\r\n");
        close();
        return 0;
    };
    auto failWith = [&](std::string text, bool endsRun) {
        Failed(std::move(text), endsRun);
        return fail();
    };
    if (smtp.ReadReply() != 220)
        return fail();

    // EHLO, and HELO when the server refuses EHLO for good.
    Extensions extensions;
    auto greet = [&] {
        extensions.clear();
        std::vector<std::string> lines;
        smtp.Send("EHLO " + greetingName + "\r\n");
        const int code = smtp.ReadReply(&lines);
        if (code == 250) {
            extensions = ParseExtensions(lines);
            return true;
        }
        if (code < 500 || code > 599)
            return false;
        smtp.Send("HELO " + greetingName + "\r\n");
        return smtp.ReadReply() == 250;
    };
    if (!greet())
        return fail();

    bool overTls = settings.security == MailSecurity::Tls;
    if (settings.security == MailSecurity::StartTls) {
        if (extensions.count("STARTTLS") == 0)
            return failWith("The mail server " + settings.server +
                                " does not offer STARTTLS, which the security setting requires. "
                                "Nothing was sent.",
                            true);
        smtp.Send("STARTTLS\r\n");
        if (smtp.ReadReply() != 220)
            return fail();
        std::string error;
        if (const int code = smtp.StartTls(settings.server, settings.caFile, &error); code != 0)
            return tlsFailed(code, error);
        overTls = true;
        if (!greet())
            return fail();
    }

    if (!settings.userName.empty()) {
        if (!overTls)
            return failWith("A login is sent only over TLS: choose STARTTLS or TLS as the "
                            "security for the mail server " +
                                settings.server + ", or leave the user name empty.",
                            true);
        const std::string password = SmtpPassword();
        if (password.empty())
            return failWith("No password is set for the user " + settings.userName + ".", true);
        int code = 0;
        if (OffersMechanism(extensions, "PLAIN")) {
            smtp.Send("AUTH PLAIN " +
                      Base64(std::string(1, '\0') + settings.userName + '\0' + password) + "\r\n");
            code = smtp.ReadReply();
        } else if (OffersMechanism(extensions, "LOGIN")) {
            smtp.Send("AUTH LOGIN\r\n");
            code = smtp.ReadReply();
            if (code == 334) {
                smtp.Send(Base64(settings.userName) + "\r\n");
                code = smtp.ReadReply();
            }
            if (code == 334) {
                smtp.Send(Base64(password) + "\r\n");
                code = smtp.ReadReply();
            }
        } else {
            return failWith("The mail server " + settings.server +
                                " offers no login this program knows (PLAIN or LOGIN).",
                            true);
        }
        // Every record would try the same login again, and repeated bad logins lock accounts.
        if (code >= 500 && code <= 599)
            return failWith(FormatString("The mail server %s refused the login for the user %s "
                                         "(%d). Sending stops here; check the user name and "
                                         "password in Send Options.",
                                         settings.server.c_str(), settings.userName.c_str(), code),
                            true);
        if (code != 235)
            return fail();
    }

    const ComposedMessage message =
        ComposeMessage(headerSender, recipients, subject, body, extensions.count("8BITMIME") > 0);
    const bool eightBit = message.encoding == TransferEncoding::EightBit;
    const std::string mail =
        "MAIL From:<" + settings.sender + ">" + (eightBit ? " BODY=8BITMIME" : "") + "\r\n";
    const std::vector<std::string> addresses = SplitRecipients(recipients);
    if (extensions.count("PIPELINING") > 0) {
        // MAIL, the RCPTs and DATA go in one write, and their replies are read in the same order
        // with the same verdicts as one at a time. After a refusal the QUIT may reach a server
        // that took DATA as the start of the message: the connection then closes before the end
        // of the data, and the server drops the unfinished message.
        std::string batch = mail;
        for (const std::string& address : addresses)
            batch += "RCPT To: <" + address + ">\r\n";
        batch += "DATA\r\n";
        smtp.Send(batch);
        // After a refusal the replies still owed to the batch are read before the QUIT, so that
        // nothing the server sent lies unread when the connection closes: closing over unread
        // bytes resets the connection, and the server may then lose what was sent last. The
        // refusal stays the attempt's last reply line.
        const auto failAfter = [&](std::size_t owed) {
            const std::string refusal = t_lastReplyLine;
            for (; owed > 0; --owed)
                if (smtp.ReadReply() < 0)
                    break;
            t_lastReplyLine = refusal;
            return fail();
        };
        if (smtp.ReadReply() != 250)
            return failAfter(addresses.size() + 1);
        for (std::size_t i = 0; i < addresses.size(); ++i)
            if (smtp.ReadReply() != 250)
                return failAfter(addresses.size() - i);
    } else {
        smtp.Send(mail);
        if (smtp.ReadReply() != 250)
            return fail();
        for (const std::string& address : addresses) {
            smtp.Send("RCPT To: <" + address + ">\r\n");
            if (smtp.ReadReply() != 250)
                return fail();
        }
        smtp.Send("DATA\r\n");
    }
    if (smtp.ReadReply() != 354)
        return fail();
    smtp.SendText(message.text);
    if (smtp.ReadReply() != 250)
        return fail();
    const bool quitSent = smtp.Send("QUIT\r\n");
    close();
    return quitSent ? 1 : 0;
}
