#pragma once
// The SMTP client: one message to its recipients over one connection of its own, through the
// socket library loaded at run time (smtp/socket_library.h). No user-interface code; the only
// boxes it shows are the two library-loading messages.
//
// Interface for the send worker and the command-line sender:
//
//   int SendMail(recipients, subject, body)
//       Takes the header's sender from the current settings (GetMailSettings), re-reads the mail
//       settings (ReadMailSettings; an override from SetMailSettings stays), loads the socket
//       library, connects to the server (service "smtp", and "25" when the library cannot
//       resolve the name), and runs EHLO (HELO when the server refuses EHLO with 5xx), MAIL From,
//       one RCPT To per recipient, DATA, the message text and QUIT. The security setting adds TLS
//       from the first byte, or STARTTLS after EHLO (required: a server that does not offer it
//       gets QUIT) and EHLO again; a user name adds AUTH PLAIN, or LOGIN where PLAIN is not
//       offered, over TLS only, with the password from SmtpPassword(). MAIL From carries
//       BODY=8BITMIME when the body goes as 8bit. Returns 1 when the server accepted the message
//       with 250 and QUIT could be sent, 0 otherwise (LastSendFailure says more). A connection is
//       always closed before it returns.
//
//   std::string BuildHeader(sender, recipients, subject, encoding)
//       Date, From, Sender, Subject (left out when the subject is empty; encoded words when it is
//       not plain ASCII), To, X-Mailer, Message-ID, MIME-Version, Content-Type,
//       Content-Transfer-Encoding and the empty line, each line ending in CR LF.
//
//   std::string MessageTransferText(header, body)
//       The exact text that DATA carries before dots are doubled at line starts: header and body,
//       with CR CR LF removed in the header and sent as CR LF in the body, a CR directly after a
//       CR dropped, and every LF that is not preceded by a CR, and every CR that is not followed
//       by an LF, sent as CR LF. SendMail sends this
//       text; a dry run that writes messages to files writes this text.
//
//   std::vector<std::string> SplitRecipients(recipients)
//       The addresses that get one RCPT To each, in order.
//
// The Date line is computed by DateHeaderLine from a time and the process's time zone (TZ).
#include "core/smtp/mime_text.h"

#include <ctime>
#include <string>
#include <vector>

int SendMail(const std::string& recipients, const std::string& subject, const std::string& body);

// The last line of the last whole reply that the calling thread's latest SendMail read, without
// its line end and cut to 512 bytes: "250 2.0.0 Ok: queued", or the refusal that ended the
// attempt ("550 5.1.1 <x@y>: Recipient address rejected"). Empty when no reply came whole (no
// connection, a dropped line, a time-out). For the send log; SendMail's result is unchanged.
std::string LastReplyLine();

// Why the last SendMail of the calling thread returned 0, where it can say more than "not sent":
// a certificate that failed verification, STARTTLS required but not offered, a refused login...
// endsRun is set for a failure that every further attempt and record would meet again (the
// settings or the server have to change first), so the run should stop at once.
struct SendFailure {
    std::string text; // for the user; empty when there is nothing to say
    bool endsRun = false;
};
SendFailure LastSendFailure();

std::string BuildHeader(const std::string& sender, const std::string& recipients,
                        const std::string& subject,
                        TransferEncoding encoding = TransferEncoding::SevenBit);

// The message text as DATA carries it, with the transfer encoding chosen for the body (8bit only
// when eightBitMime says the server takes it).
struct ComposedMessage {
    std::string text;
    TransferEncoding encoding;
};
ComposedMessage ComposeMessage(const std::string& sender, const std::string& recipients,
                               const std::string& subject, const std::string& body,
                               bool eightBitMime);

std::string MessageTransferText(const std::string& header, const std::string& body);

// Cut at space, comma, LF, TAB and CR; a run of these counts as one cut. A text that begins with
// one of them gives an empty address first; an empty text gives none.
std::vector<std::string> SplitRecipients(const std::string& recipients);

// "Date: Sun, 05 Jan 1997 09:04:02 -0230\r\n" for the moment when, in local time.
std::string DateHeaderLine(std::time_t when);
// The local time's offset from UTC in minutes at the moment when (east positive).
int LocalZoneOffsetMinutes(std::time_t when);
// "+0100", "+0530", "-0330", "+0000" for an offset in minutes.
std::string FormatZone(int offsetMinutes);
