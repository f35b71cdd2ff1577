#pragma once
// What one step of an SMTP conversation came to: it went through, or which phase failed, what the
// server said and, where the client can say more than the reply, why. A front end and the send
// worker decide from it what a failure means for the run (try again, ask the user, stop); the
// client only reports.
//
//     SmtpResult r = deliverMessage(settings, to, subject, body);   // smtp/smtp_session.h
//     if (!r) {
//         log(smtpPhaseName(r.phase), r.code, r.reply, r.reason);
//         if (r.endsRun) ... every further attempt would fail the same way
//         if (r.recipientDependent) ... another record may well go through
//     }
#include <string>

// The phases of one conversation, in the order they run. A session that is reused for several
// messages runs Envelope and Data once per message.
enum class SmtpPhase {
    None,     // nothing failed
    Connect,  // loading the socket library, the connection, the local host name
    Secure,   // TLS from the first byte, or STARTTLS and its handshake
    Greet,    // the server's greeting and EHLO (HELO when EHLO is refused)
    Login,    // AUTH PLAIN or LOGIN
    Envelope, // MAIL From, one RCPT To per recipient, DATA and its 354
    Data,     // the message text and the server's verdict on it
    Quit,     // QUIT
};

// "connect", "secure", "greet", "login", "envelope", "data", "quit"; "none" for None.
const char* smtpPhaseName(SmtpPhase phase);

// Whether a reply refuses for a provider's limit (SmtpResult::tooMany): a 4xx code whose text says
// "too many" (connections, logins, messages, commands) or "too much" (mail), in any case.
bool isTooManyReply(int code, const std::string& reply);

struct SmtpResult;
// Why a failed step failed, for the user and the send log: the client's reason where it has one
// ("connection refused by mail.example.org:25", "no reply within 60 s"), else the server's
// refusal ("550 5.1.1 <bob@x.org>: Recipient address rejected").
std::string smtpFailureWhy(const SmtpResult& result);

struct [[nodiscard]] SmtpResult {
    // None when the step went through.
    SmtpPhase phase = SmtpPhase::None;
    // The reply code that decided: the refusal, or the last code read when the step went
    // through; -1 when the reply did not come whole (a dropped line, a time-out); 0 when no reply
    // was involved (the connection could not be made, a check of the client's own).
    int code = 0;
    // The last line of the last whole reply read, without its line end, at most 512 bytes:
    // "250 2.0.0 Ok: queued", or the refusal. Empty when none came whole.
    std::string reply;
    // The client's own words for the user where it can say more than the reply (a certificate
    // that failed verification, STARTTLS required but not offered, a refused login); else empty.
    std::string reason;
    // The failure concerns this message and its recipients only: a recipient refused, or the
    // message text refused after DATA. A failure of the connection, the login or the sender is
    // not: every other message would meet it too.
    bool recipientDependent = false;
    // Every further attempt, for this record and every other, would fail the same way until the
    // settings or the server change (a refused login, a certificate that fails verification):
    // the run should stop at once.
    bool endsRun = false;
    // The server refused for a limit of its own on connections, logins or messages (a 4xx reply
    // that says "too many", or "too much mail"): the refusal says nothing about the record. Wait
    // the pause and try again on a new connection instead of counting the attempt as failed.
    bool tooMany = false;

    bool ok() const { return phase == SmtpPhase::None; }
    explicit operator bool() const { return ok(); }

    static SmtpResult success(int code = 0, std::string reply = {}) {
        SmtpResult r;
        r.code = code;
        r.reply = std::move(reply);
        return r;
    }
    static SmtpResult failure(SmtpPhase phase, int code, std::string reply,
                              std::string reason = {}) {
        SmtpResult r;
        r.phase = phase;
        r.code = code;
        r.reply = std::move(reply);
        r.reason = std::move(reason);
        return r;
    }
};
