#pragma once
// A real SMTP server (aiosmtpd) on 127.0.0.1, started and stopped by the test, that accepts every
// message and keeps what it received.
#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

class SmtpCaptureServer {
public:
    // dataDelayMs: how long the server waits before it accepts each message; refused: the
    // recipients it refuses with "550 5.1.1 <ADDRESS>: Recipient address rejected".
    explicit SmtpCaptureServer(int dataDelayMs = 0, const std::vector<std::string>& refused = {});
    ~SmtpCaptureServer();

    // False when the server could not be started (then address() is empty).
    bool started() const { return m_port != 0; }
    // "127.0.0.1:PORT", for the SMTP server setting.
    std::string address() const;

    struct Message {
        std::string mailFrom;
        std::vector<std::string> recipients;
        std::string data;           // as received, dots undoubled, CR LF line ends
        std::int64_t arrivedMs = 0; // when the server stored it, ms since the epoch
    };
    // Waits up to timeoutMs for at least count messages, then returns all received so far.
    std::vector<Message> WaitForMessages(std::size_t count, int timeoutMs = 10000) const;
    // The messages received so far.
    std::vector<Message> Messages() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
