#include "core/smtp/smtp_client.h"

#include "core/platform/string_table.h"
#include "core/platform/version.h"
#include "core/smtp/mail_address.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/mime_text.h"
#include "core/smtp/smtp_session.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr const char* kRecipientDelimiters = " ,\n\t\r";

// A header value must stay one header field whatever the merge put into it. A line break inside
// it (a subject wrapped at its line width, a file inserted into it) is folded into a continuation
// line, so it can neither start a header field of its own nor end the header early. Trailing line
// ends go: a trailing CR would meet the line's own CR LF and read as the soft line break CR CR LF,
// which the transfer removes with the line end, gluing two header lines together. A soft line
// break standing alone stays for the transfer to remove; run into other breaks it is folded with
// them, since it would otherwise leave an empty line in the header text, and the transfer takes the
// first empty line for the end of the header and stops removing soft breaks after it.
std::string headerValue(const std::string& value) {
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

const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The lines of "name: value" as the transfer writes them: its soft line breaks removed.
bool fitsOneLineLimit(const std::string& name, const std::string& value) {
    const std::string line = name + ": " + value;
    return !hasLineOver(transferLineEnds(line, line.size()), kMaxTextLineBytes);
}

// The Subject value: a plain ASCII subject as it stands; any other, and one with a line longer
// than SMTP carries, as encoded words of the text a reader would see, its folded line breaks
// unfolded and soft line breaks removed first.
std::string subjectValue(const std::string& subject) {
    const std::string value = headerValue(subject);
    if (isAscii(value) && fitsOneLineLimit("Subject", value))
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
    return encodedWords(text);
}

// The system's time zone is read again at most once a minute: reading it stats /etc/localtime,
// which would cost more than the rest of a message's header. A change of TZ in the process (or of
// the system's zone) is seen within that minute.
void refreshLocalZone() {
    static std::atomic<std::int64_t> lastRead{std::numeric_limits<std::int64_t>::min()};
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::int64_t last = lastRead.load(std::memory_order_relaxed);
    if (last != std::numeric_limits<std::int64_t>::min() && now - last < 60)
        return;
    if (lastRead.compare_exchange_strong(last, now))
        ::tzset();
}

// The value of To: (or Cc:, Reply-To:): the address list as it stands, folded after a comma or
// before a blank or a tab wherever a line would pass what SMTP carries. Every piece between those
// is one address, which a send has checked to be short.
std::string addressListValue(const std::string& name, const std::string& recipients) {
    const std::string folded = headerValue(recipients);
    if (fitsOneLineLimit(name, folded))
        return folded;
    const std::string value = transferLineEnds(folded, std::string::npos);
    std::string out;
    std::size_t lineLength = name.size() + 2; // "To: "
    std::size_t start = 0;
    while (start < value.size()) {
        // The next piece: up to and with a comma, or up to a blank, a tab or a line end.
        std::size_t end = value.find_first_of(",\t \r", start + 1);
        if (end == std::string::npos)
            end = value.size();
        else if (value[end] == ',')
            ++end;
        const std::string piece = value.substr(start, end - start);
        if (piece.rfind("\r\n", 0) == 0) {
            lineLength = 0; // a folded line break already
        } else if (lineLength + piece.size() > kMaxTextLineBytes && lineLength > 1) {
            out += piece.front() == ' ' || piece.front() == '\t' ? "\r\n" : "\r\n ";
            lineLength = 1;
        }
        out += piece;
        lineLength += piece.size();
        start = end;
    }
    return out;
}

// The From value and the address of Sender: and the Message-ID. A sender setting that is an
// address, with a name or without, gives its parts; any other text (a dry run's or a preview's,
// which no server gets) stands as it is, as one header value.
struct HeaderSender {
    std::string from;
    std::string address;
};
HeaderSender senderOfHeader(const std::string& sender) {
    if (const Result<SenderAddress> parsed = parseSender(sender); parsed.ok()) {
        std::string from = fromHeaderValue(*parsed);
        if (!fitsOneLineLimit("From", from))
            from = encodedWords(parsed->name) + " <" + parsed->address + ">";
        return {std::move(from), parsed->address};
    }
    const std::string value = headerValue(sender);
    return {value, value};
}

} // namespace

std::string formatZone(int offsetMinutes) {
    const int magnitude = std::abs(offsetMinutes);
    return formatString("%c%.2d%.2d", offsetMinutes >= 0 ? '+' : '-', magnitude / 60,
                        magnitude % 60);
}

int localZoneOffsetMinutes(std::time_t when) {
    refreshLocalZone();
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr)
        return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

std::string dateHeaderLine(std::time_t when) {
    refreshLocalZone();
    std::tm t{};
    if (::localtime_r(&when, &t) == nullptr) {
        const std::time_t epoch = 0;
        ::gmtime_r(&epoch, &t);
    }
    // Messages made within the same second share their Date line: the moment and the zone's
    // offset at it decide the line, which is formatted once for them.
    struct Made {
        std::time_t when = 0;
        long offset = 0;
        std::string line;
    };
    thread_local Made last;
    if (!last.line.empty() && last.when == when && last.offset == t.tm_gmtoff)
        return last.line;
    last.line =
        formatString("Date: %s, %.2d %s %.2d %.2d:%.2d:%.2d ", kDayNames[t.tm_wday % 7], t.tm_mday,
                     kMonthNames[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec) +
        formatZone(static_cast<int>(t.tm_gmtoff / 60)) + "\r\n";
    last.when = when;
    last.offset = t.tm_gmtoff;
    return last.line;
}

std::string BuildHeader(const std::string& sender, const std::string& recipients,
                        const std::string& subject, TransferEncoding encoding) {
    const HeaderSender from = senderOfHeader(sender);
    std::string header = dateHeaderLine(std::time(nullptr));
    header += "From: " + from.from + "\r\n";
    header += "Sender: " + from.address + "\r\n";
    if (!subject.empty())
        header += "Subject: " + subjectValue(subject) + "\r\n";
    header += "To: " + addressListValue("To", recipients) + "\r\n";
    header += std::string("X-Mailer: ") + kMailerText + "\r\n";
    header += mimeHeaderLines(makeMessageId(from.address), encoding);
    header += "\r\n";
    return header;
}

namespace {

// The plain header with the lines the extras add: Cc and Reply-To after To, and the entity's own
// MIME lines in place of the text/plain ones.
ComposedMessage composeWithExtras(const std::string& sender, const std::string& recipients,
                                  const std::string& subject, const std::string& body,
                                  bool eightBitMime, const MessageExtras& extras) {
    const TransferEncoding encoding = extras.entity.empty()
                                          ? chooseTransferEncoding(body, eightBitMime)
                                          : TransferEncoding::SevenBit;
    std::string header = BuildHeader(sender, recipients, subject, encoding);
    std::string added;
    if (!extras.cc.empty())
        added += "Cc: " + addressListValue("Cc", extras.cc) + "\r\n";
    if (!extras.replyTo.empty())
        added += "Reply-To: " + addressListValue("Reply-To", extras.replyTo) + "\r\n";
    if (const std::size_t mailer = header.find("\r\nX-Mailer: "); mailer != std::string::npos)
        header.insert(mailer + 2, added);
    if (extras.entity.empty()) {
        const std::size_t headerEnd = header.find("\r\n\r\n");
        std::string text = transferLineEnds(header, headerEnd == std::string::npos ? 0 : headerEnd);
        text += encoding == TransferEncoding::QuotedPrintable ? encodeBody(body, encoding)
                                                              : transferLineEnds(body);
        return {std::move(text), encoding};
    }
    // The entity brings its own Content-Type and Content-Transfer-Encoding lines and the empty
    // line: the plain ones end the header here, after MIME-Version.
    const std::size_t contentType = header.find("\r\nContent-Type: ");
    if (contentType != std::string::npos)
        header.erase(contentType + 2);
    std::string text = transferLineEnds(header, header.size());
    text += extras.entity;
    return {std::move(text), encoding};
}

} // namespace

ComposedMessage composeMessage(const std::string& sender, const std::string& recipients,
                               const std::string& subject, const std::string& body,
                               bool eightBitMime, const MessageExtras& extras) {
    if (!extras.entity.empty() || !extras.cc.empty() || !extras.replyTo.empty())
        return composeWithExtras(sender, recipients, subject, body, eightBitMime, extras);
    // The body's line ends are made once, both for the choice and for the text.
    const std::string transferred = transferLineEnds(body);
    const TransferEncoding encoding = chooseTransferEncoding(body, transferred, eightBitMime);
    const std::string header = BuildHeader(sender, recipients, subject, encoding);
    // The header holds no empty line before its end, so header and body can take their line ends
    // apart; the body takes them once, in the encoder for quoted-printable.
    const std::size_t headerEnd = header.find("\r\n\r\n");
    std::string text = transferLineEnds(header, headerEnd == std::string::npos ? 0 : headerEnd);
    if (encoding == TransferEncoding::QuotedPrintable)
        text += encodeBody(body, encoding);
    else
        text += transferred;
    return {std::move(text), encoding};
}

std::string messageTransferText(const std::string& header, const std::string& body) {
    const std::string text = header + body;
    // The header ends at the first empty line; CR CR LF (a soft line break) is removed before it.
    const std::size_t headerEnd = text.find("\r\n\r\n");
    return transferLineEnds(text, headerEnd == std::string::npos ? 0 : headerEnd);
}

std::vector<std::string> splitRecipients(const std::string& recipients) {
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

int SendMail(const std::string& recipients, const std::string& subject, const std::string& body) {
    return deliverMessage({currentMailSettings(), {}}, recipients, subject, body) ? 1 : 0;
}
