#pragma once
// A real SMTP server (aiosmtpd) on 127.0.0.1, started and stopped by the test, that accepts every
// message and keeps what it received.
#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SmtpCaptureServer {
public:
    // options: what follows the folder on the server's command line (see smtp_capture_server.py:
    // --starttls CERT KEY, --tls CERT KEY, --auth USER:PASSWORD, --login-only, --no-ehlo,
    // --refuse ADDRESS, --smtputf8, --hold, --limit N, ...). The server starts in the background:
    // servers made one after the other start side by side, and the first call that needs the port
    // waits for it.
    explicit SmtpCaptureServer(const QStringList& options = {});
    ~SmtpCaptureServer();

    // False when the server could not be started (then address() is empty).
    bool started() const { return port() != 0; }
    // "127.0.0.1:PORT", for the SMTP server setting.
    std::string address() const;

    // With --hold: waits (running this thread's event loop, so that a worker's calls to it go
    // on) until the server holds the reply to the count-th DATA since it started; false when
    // it did not within timeoutMs.
    bool waitUntilHeld(int count, int timeoutMs = 10000);
    // With --hold: lets the reply to one held DATA go (the next one's, when none is held yet).
    void release(int count = 1);

    struct Message {
        std::string mailFrom;
        std::vector<std::string> recipients;
        std::string data; // as received, dots undoubled, CR LF line ends
        // How Python's email parser read the message and how the session went: "subject", "body"
        // (decoded), "message_id", "transfer_encoding", "mail_options", "tls", "extended" (EHLO
        // was used), "login", "greeting_name"; booleans as "true" or "false".
        std::map<std::string, std::string> parsed;
        std::int64_t arrivedMs = 0; // when the server stored it, ms since the epoch
    };
    // Waits up to timeoutMs for at least count messages, then returns all received so far.
    std::vector<Message> WaitForMessages(std::size_t count, int timeoutMs = 10000) const;
    // The messages received so far.
    std::vector<Message> Messages() const;
    // The login attempts so far, one "MECHANISM USER ok|refused" line each.
    std::vector<std::string> AuthAttempts() const;

private:
    int port() const;
    void readOutput();

    QTemporaryDir m_dir;
    mutable QProcess m_process;
    mutable int m_port = -1; // -1: not read yet
    int m_held = 0;
};
