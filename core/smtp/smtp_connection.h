#pragma once
// One open connection to an SMTP server through the loaded socket library: commands out, replies
// in, the message text with its dots doubled. Used by SmtpSession (smtp/smtp_session.h); it knows
// nothing of the dialogue.
//
//     SmtpConnection smtp(lib, socket);
//     smtp.send("NOOP\r\n");
//     if (smtp.readReply() != 250) ... smtp.lastReply() holds the refusal
#include "core/smtp/socket_library.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class SmtpConnection {
public:
    SmtpConnection(SocketLibrary& lib, gensock_socket socket) : m_lib(lib), m_socket(socket) {}

    // Whether the bytes could be handed to the library.
    bool send(const std::string& line);

    // The code of the next reply, or -1 when reading failed. A reply goes on while the fourth
    // byte of its line is '-'; its code is the number at the start of its last line (white space
    // skipped, 0 when there is none). Lines are taken a byte at a time and never stored, so a
    // line of any length is read whole, up to the bounds of a whole reply: it must end within the
    // socket time-out and within a thousand lines and 64 KiB, or it counts as failed. A peer that
    // streams continuation lines or trickles bytes cannot hold the send (and the mail mutex) for
    // longer than that. When keptLines is given, it receives the text after the code and its
    // separator of each line (cut to 512 bytes; at most 64 lines), line ends removed: an EHLO
    // reply's extensions.
    int readReply(std::vector<std::string>* keptLines = nullptr);

    // The last line of the last whole reply, without its line end and cut to 512 bytes; empty
    // when the latest reply did not come whole (a dropped line, a time-out).
    const std::string& lastReply() const { return m_lastReply; }
    // Why the latest reply did not come whole: the library's code (GENSOCK_ERR_TIMEOUT,
    // GENSOCK_ERR_CLOSED, ...), kReplyTooLong, or 0 when it came whole.
    int lastError() const { return m_lastError; }
    static constexpr int kReplyTooLong = -2;

    // Puts back a reply line read earlier, for when the replies still owed after a refusal have
    // been read and the refusal is the one that counts.
    void setLastReply(std::string line) { m_lastReply = std::move(line); }

    // The message text into the library's send buffer, dots doubled at line starts, then the end
    // of data and a flush. Stops at the first failing call. The bytes go in runs that end before
    // each dot to double, so the wire carries exactly what a byte-per-call transfer gives.
    // after, when given, follows the end of data in the same flush: the next commands of a
    // pipelined group.
    void sendText(const std::string& text, const std::string& after = {});

    // Starts TLS on the connection: 0, or the library's code with its reason in error.
    int startTls(const std::string& host, const std::string& caFile, std::string& error);

private:
    using Clock = std::chrono::steady_clock;

    bool nextByte(Clock::time_point deadline, bool first, char& c);
    bool buffer(const char* bytes, unsigned long count);

    SocketLibrary& m_lib;
    gensock_socket m_socket;
    std::string m_lastReply;
    int m_lastError = 0;
};
