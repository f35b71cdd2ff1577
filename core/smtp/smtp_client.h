#pragma once
// The SMTP client: one message to its recipients over one connection of its own, through the
// socket library loaded at run time (smtp/socket_library.h). No user-interface code; the only
// boxes it shows are the two library-loading messages.
//
// The dialogue itself is SmtpSession's (smtp/smtp_session.h), which takes its settings as
// parameters and answers with an SmtpResult. Here:
//
//   int SendMail(recipients, subject, body)
//       One message with the mail settings the store holds now and no password (a login then
//       fails): deliverMessage with currentMailSettings(). 1 when the server accepted the message
//       with 250 and QUIT could be sent, 0 otherwise. A send run passes its own settings to
//       deliverMessage instead.
//
//   std::string BuildHeader(sender, recipients, subject, encoding)
//       Date, From, Sender, Subject (left out when the subject is empty; encoded words when it is
//       not plain ASCII), To, X-Mailer, Message-ID, MIME-Version, Content-Type,
//       Content-Transfer-Encoding and the empty line, each line ending in CR LF.
//
//   std::string messageTransferText(header, body)
//       The exact text that DATA carries before dots are doubled at line starts: header and body,
//       with the line ends of transferLineEnds (smtp/mime_text.h): CR CR LF removed in the header,
//       and in the body a run of CRs, a lone CR and a bare LF each sent as one CR LF. A dry run
//       that writes messages to files writes this text.
//
//   std::vector<std::string> splitRecipients(recipients)
//       The addresses that get one RCPT To each, in order.
//
// The Date line is computed by dateHeaderLine from a time and the process's time zone (TZ, or the
// system's zone), which it reads again at most once a minute.
#include "core/smtp/mime_text.h"

#include <ctime>
#include <string>
#include <vector>

[[nodiscard]] int SendMail(const std::string& recipients, const std::string& subject,
                           const std::string& body);

std::string BuildHeader(const std::string& sender, const std::string& recipients,
                        const std::string& subject,
                        TransferEncoding encoding = TransferEncoding::SevenBit);

// What a message carries beyond its subject and plain text, from a mailing's message options
// (core/mailing/message_options.h). Empty members add nothing: a message without extras is the
// plain message, byte for byte.
struct MessageExtras {
    // The MIME entity that stands in for the text/plain body: its Content-Type and
    // Content-Transfer-Encoding lines, the empty line and the body, CR LF, 7-bit, no line over 998
    // bytes (core/mime/mime_entity.h).
    std::string entity;
    // The Cc header's value, and Reply-To's; both folded like every other header value.
    std::string cc;
    std::string replyTo;
    // Bare addresses that get an RCPT To after the To recipients': the Cc and Bcc addresses.
    std::vector<std::string> moreRecipients;
    bool operator==(const MessageExtras&) const = default;
};

// The message text as DATA carries it, with the transfer encoding chosen for the body (8bit only
// when eightBitMime says the server takes it).
struct ComposedMessage {
    std::string text;
    TransferEncoding encoding;
};
ComposedMessage composeMessage(const std::string& sender, const std::string& recipients,
                               const std::string& subject, const std::string& body,
                               bool eightBitMime, const MessageExtras& extras = {});

std::string messageTransferText(const std::string& header, const std::string& body);

// Cut at space, comma, LF, TAB and CR; a run of these counts as one cut. A text that begins with
// one of them gives an empty address first; an empty text gives none.
std::vector<std::string> splitRecipients(const std::string& recipients);

// "Date: Sun, 05 Jan 1997 09:04:02 -0230\r\n" for the moment when, in local time.
std::string dateHeaderLine(std::time_t when);
// The local time's offset from UTC in minutes at the moment when (east positive).
int localZoneOffsetMinutes(std::time_t when);
// "+0100", "+0530", "-0330", "+0000" for an offset in minutes.
std::string formatZone(int offsetMinutes);
