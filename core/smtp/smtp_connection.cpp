#include "core/smtp/smtp_connection.h"

#include "core/gensock/socket_timeout.h"
#include "core/platform/byte_text.h"

#include <algorithm>
#include <thread>

namespace {

// The most one reply may hold. Real replies have a few lines of at most 512 bytes each (a long
// EHLO reply a few dozen lines).
constexpr std::size_t kMaxReplyLines = 1000;
constexpr std::size_t kMaxReplyBytes = 64 * 1024;
// What is kept of a reply line, for the send log and the extensions of EHLO.
constexpr std::size_t kKeptReplyLineBytes = 512;
constexpr std::size_t kKeptLineBytes = 512;
constexpr std::size_t kKeptLines = 64;

} // namespace

bool SmtpConnection::send(const std::string& line) {
    return m_lib.put_data(m_socket, line.data(), line.size()) == 0;
}

int SmtpConnection::readReply(std::vector<std::string>* keptLines) {
    if (keptLines)
        keptLines->clear();
    const auto deadline = Clock::now() + std::chrono::milliseconds(socketTimeoutMs());
    std::size_t bytes = 0;
    m_lastReply.clear(); // a reply that does not come whole leaves none
    m_lastError = 0;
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
            if (!nextByte(deadline, bytes == 0, c))
                return -1;
            if (++bytes > kMaxReplyBytes) {
                m_lastError = kReplyTooLong;
                return -1;
            }
            if (index == 3)
                continued = c == '-';
            if (c != '\r' && c != '\n' && line.size() < kKeptReplyLineBytes)
                line += c;
            if (keptLines && index >= 4 && kept.size() < kKeptLineBytes && c != '\r' && c != '\n')
                kept += c;
            ++index;
            if (!numberDone) {
                if (c >= '0' && c <= '9') {
                    inNumber = true;
                    // Far past any reply code; stays there instead of overflowing.
                    if (number < 1000000)
                        number = number * 10 + (c - '0');
                } else if (inNumber || !isWhiteSpaceByte(c)) {
                    numberDone = true;
                }
            }
            if (c == '\n')
                break;
        }
        if (keptLines && keptLines->size() < kKeptLines)
            keptLines->push_back(std::move(kept));
        if (!continued) {
            m_lastReply = std::move(line);
            return static_cast<int>(number);
        }
    }
    m_lastError = kReplyTooLong;
    return -1;
}

void SmtpConnection::sendText(const std::string& text, const std::string& after) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.' && i > 0 && text[i - 1] == '\n') {
            if (!buffer(text.data() + start, i - start) || !buffer(".", 1))
                return;
            start = i;
        }
    }
    if (!buffer(text.data() + start, text.size() - start))
        return;
    const bool endsWithLineEnd = !text.empty() && text.back() == '\n';
    if (endsWithLineEnd ? !buffer(".\r\n", 3) : !buffer("\r\n.\r\n", 5))
        return;
    if (!buffer(after.data(), after.size()))
        return;
    m_lib.put_data_flush(m_socket);
}

int SmtpConnection::startTls(const std::string& host, const std::string& caFile,
                             std::string& error) {
    const int rc = m_lib.starttls(m_socket, host.c_str(), caFile.c_str());
    if (rc != 0) {
        char text[512] = {};
        m_lib.tls_error(m_socket, text, sizeof text);
        error = text;
    }
    return rc;
}

// The next byte of the reply, if it comes before the deadline. The first byte is waited for with
// the library's own wait, which the same time-out bounds. Later bytes normally arrive with the
// first; when they do not, short looks for them go on until the deadline.
bool SmtpConnection::nextByte(Clock::time_point deadline, bool first, char& c) {
    const auto got = [this](int rc) {
        m_lastError = rc;
        return rc == 0;
    };
    if (first)
        return got(m_lib.getchar(m_socket, 0, &c));
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        const int rc = m_lib.getchar(m_socket, 1, &c);
        if (rc == 0)
            return true;
        // A library that does not know the look without waiting is waited on; the deadline then
        // holds from one byte to the next.
        if (rc != GENSOCK_ERR_NO_DATA) {
            if (!got(m_lib.getchar(m_socket, 0, &c)))
                return false;
            return Clock::now() < deadline || !got(GENSOCK_ERR_TIMEOUT);
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return got(GENSOCK_ERR_TIMEOUT);
        std::this_thread::sleep_for(std::min<Clock::duration>(left, pause));
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

bool SmtpConnection::buffer(const char* bytes, unsigned long count) {
    return count == 0 || m_lib.put_data_buffered(m_socket, bytes, count) == 0;
}
