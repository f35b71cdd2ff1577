#include "tests/gensock/loopback.h"

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
    // The cast drops fractions, so with less than a millisecond left this gives 0 and Accept
    // treats the deadline as reached.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // poll waits forever on a negative time-out, so a passed deadline must become 0.
    return left < 0 ? 0 : static_cast<int>(left);
}

bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

} // namespace

CLoopbackListener::CLoopbackListener(bool listening) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // bind leaves addr at port 0; the chosen port has to be read back from the socket.
    socklen_t len = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    if (listening)
        ::listen(m_fd, 8);
}

CLoopbackListener::~CLoopbackListener() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int CLoopbackListener::Accept(int timeoutMs, const std::atomic<bool>* stop) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const bool last = (stop && stop->load()) || MsLeft(deadline) == 0;
        // With a stop flag the wait is cut into slices of at most 50 ms, so 120 ms goes as about
        // 50, 50 and 20, with the flag checked before each.
        const int slice = last ? 0 : (stop ? std::min(50, MsLeft(deadline)) : MsLeft(deadline));
        if (WaitReadable(m_fd, slice))
            return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (last)
            return -1;
    }
}

CPeerSocket::~CPeerSocket() {
    Close();
}

bool CPeerSocket::Fill(int timeoutMs) {
    if (m_eof || m_fd < 0 || !WaitReadable(m_fd, timeoutMs))
        return false;
    char buffer[4096];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    // An orderly close gives 0 and an error a negative value; both end the stream for good. A
    // time-out leaves m_eof unset, which is how ReadToEnd tells the two apart.
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_pending.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool CPeerSocket::ReadUntil(const std::string& terminator, std::string& out, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto at = m_pending.find(terminator);
        if (at != std::string::npos) {
            // With "ab\r\ncd" pending and "\r\n" as terminator, out becomes "ab\r\n" and "cd"
            // stays.
            out = m_pending.substr(0, at + terminator.size());
            m_pending.erase(0, at + terminator.size());
            return true;
        }
        if (!Fill(MsLeft(deadline))) {
            out = std::move(m_pending);
            m_pending.clear();
            return false;
        }
    }
}

bool CPeerSocket::ReadCount(std::size_t count, std::string& out, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pending.size() < count) {
        if (!Fill(MsLeft(deadline))) {
            out = std::move(m_pending);
            m_pending.clear();
            return false;
        }
    }
    out = m_pending.substr(0, count);
    m_pending.erase(0, count);
    return true;
}

bool CPeerSocket::ReadToEnd(std::string& out, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Fill(MsLeft(deadline))) {
    }
    out = std::move(m_pending);
    m_pending.clear();
    return m_eof;
}

bool CPeerSocket::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void CPeerSocket::Reset() {
    if (m_fd < 0)
        return;
    linger l{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
}

void CPeerSocket::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second Close harmless, such as the destructor's after Reset.
    m_fd = -1;
}
