// The socket library over POSIX sockets. Sockets are non-blocking; every wait goes through poll()
// with the connection's time-out, so a silent or stalled peer ends in GENSOCK_ERR_TIMEOUT instead
// of a hang.
#include "core/gensock/connection.h"
#include "core/gensock/host_port.h"
#include "core/gensock/socket_timeout.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gensock_detail {

int waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return GENSOCK_ERR_TIMEOUT;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left > INT_MAX ? INT_MAX : left));
        if (n > 0)
            return GENSOCK_OK;
        if (n == 0)
            return GENSOCK_ERR_TIMEOUT;
        if (errno != EINTR)
            return GENSOCK_ERR_READ;
    }
}

int copyOut(const std::string& text, char* name, int size) {
    if (name == nullptr || size <= 0 || text.size() + 1 > static_cast<std::size_t>(size))
        return GENSOCK_ERR_ARGUMENT;
    std::memcpy(name, text.c_str(), text.size() + 1);
    return GENSOCK_OK;
}

} // namespace gensock_detail

namespace {

using gensock_detail::Clock;
using gensock_detail::waitFor;

// A full send buffer goes out on the way; the message text arrives one byte per call.
constexpr std::size_t kSendBufferLimit = 64 * 1024;

// A name look-up bounded by the time-out: the system's resolver may wait on a slow name server
// for as long as it likes, and the send (with the mail mutex) with it. The look-up runs in the C
// library's own thread (getaddrinfo_a). One that is still running when the time is up and cannot
// be cancelled is left to finish there, with its request, which the resolver still writes to:
// that request is never freed.
int resolveWithin(const std::string& host, const std::string& port, int timeoutMs, addrinfo** out) {
    // An address written as digits needs no name server: it is taken apart here, at once, without
    // the resolver's thread (which costs more than the rest of a connection to a local server).
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        if (::getaddrinfo(host.c_str(), port.c_str(), &hints, out) == 0)
            return GENSOCK_OK;
    }
#if defined(__SANITIZE_THREAD__)
    // A ThreadSanitizer build (CI's) resolves in this thread, unbounded: the C library starts its
    // resolver thread where the sanitizer does not see it, and that thread crashes its allocator.
    (void)timeoutMs;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    return ::getaddrinfo(host.c_str(), port.c_str(), &hints, out) == 0 ? GENSOCK_OK
                                                                       : GENSOCK_ERR_HOST;
#endif
    struct Request {
        gaicb lookup{};
        addrinfo hints{};
        std::string host;
        std::string port;
    };
    auto* request = new (std::nothrow) Request;
    if (request == nullptr)
        return GENSOCK_ERR_MEMORY;
    request->host = host;
    request->port = port;
    request->hints.ai_family = AF_UNSPEC;
    request->hints.ai_socktype = SOCK_STREAM;
    request->hints.ai_protocol = IPPROTO_TCP;
    request->hints.ai_flags = AI_NUMERICSERV;
    request->lookup.ar_name = request->host.c_str();
    request->lookup.ar_service = request->port.c_str();
    request->lookup.ar_request = &request->hints;
    gaicb* lookups[1] = {&request->lookup};
    if (::getaddrinfo_a(GAI_NOWAIT, lookups, 1, nullptr) != 0) {
        delete request;
        return GENSOCK_ERR_HOST;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = ::gai_error(&request->lookup);
    while (status == EAI_INPROGRESS) {
        const auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        const timespec wait{static_cast<time_t>(left / 1000000000),
                            static_cast<long>(left % 1000000000)};
        ::gai_suspend(lookups, 1, &wait);
        status = ::gai_error(&request->lookup);
    }
    if (status == EAI_INPROGRESS) {
        if (::gai_cancel(&request->lookup) != EAI_CANCELED &&
            ::gai_error(&request->lookup) == EAI_INPROGRESS)
            return GENSOCK_ERR_TIMEOUT; // still the resolver's: left to it
        status = ::gai_error(&request->lookup);
        if (status == EAI_INPROGRESS || status == EAI_CANCELED) {
            delete request;
            return GENSOCK_ERR_TIMEOUT;
        }
    }
    addrinfo* list = request->lookup.ar_result;
    delete request;
    if (status != 0 || list == nullptr) {
        if (list != nullptr)
            ::freeaddrinfo(list);
        return GENSOCK_ERR_HOST;
    }
    *out = list;
    return GENSOCK_OK;
}

int connectOne(const addrinfo* ai, int timeoutMs, int* fdOut) {
    const int fd =
        ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0)
        return GENSOCK_ERR_CONNECT;
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc != 0 && (errno == EINPROGRESS || errno == EINTR)) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        const int waited = waitFor(fd, POLLOUT, deadline);
        if (waited != GENSOCK_OK) {
            ::close(fd);
            return waited == GENSOCK_ERR_TIMEOUT ? GENSOCK_ERR_TIMEOUT : GENSOCK_ERR_CONNECT;
        }
        int error = 0;
        socklen_t len = sizeof error;
        rc = (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) ? 0 : -1;
    }
    if (rc != 0) {
        ::close(fd);
        return GENSOCK_ERR_CONNECT;
    }
    *fdOut = fd;
    return GENSOCK_OK;
}

// The port for a service text: digits are taken as they stand, a name is looked up for TCP.
int resolveService(const char* service, std::string* port) {
    const std::string text = service ? service : "";
    if (gensock_detail::isPortNumber(text)) {
        *port = text;
        return GENSOCK_OK;
    }
    if (text.empty())
        return GENSOCK_ERR_SERVICE;
    servent entry{};
    servent* found = nullptr;
    char buffer[4096];
    if (::getservbyname_r(text.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) != 0 ||
        found == nullptr)
        return GENSOCK_ERR_SERVICE;
    *port = std::to_string(ntohs(static_cast<uint16_t>(found->s_port)));
    return GENSOCK_OK;
}

// Sends all of [data, data + length), waiting for room with the time-out.
int sendAll(gensock_connection* c, const char* data, std::size_t length) {
    if (c->tls != nullptr)
        return gensock_detail::tlsSendAll(c, data, length);
    while (length > 0) {
        const ssize_t n = ::send(c->fd, data, length, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto deadline = Clock::now() + std::chrono::milliseconds(c->timeoutMs);
            const int waited = waitFor(c->fd, POLLOUT, deadline);
            if (waited != GENSOCK_OK)
                return waited == GENSOCK_ERR_TIMEOUT ? waited : GENSOCK_ERR_WRITE;
            continue;
        }
        return GENSOCK_ERR_WRITE;
    }
    return GENSOCK_OK;
}

int flush(gensock_connection* c) {
    if (c->out.empty())
        return GENSOCK_OK;
    const int rc = sendAll(c, c->out.data(), c->out.size());
    // What could not be sent is not sent later either: the connection is of no more use.
    c->out.clear();
    return rc;
}

// Refills the receive buffer; waits when wait is set. A caller that waits has just sent a command
// and its reply is seldom there yet: the wait comes first, sparing a read that finds nothing.
int fill(gensock_connection* c, bool wait) {
    if (c->tls != nullptr)
        return gensock_detail::tlsFill(c, wait);
    const auto deadline = Clock::now() + std::chrono::milliseconds(c->timeoutMs);
    if (wait) {
        if (const int waited = waitFor(c->fd, POLLIN, deadline); waited != GENSOCK_OK)
            return waited;
    }
    for (;;) {
        const ssize_t n = ::recv(c->fd, c->in, sizeof c->in, 0);
        if (n > 0) {
            c->inPos = 0;
            c->inLen = static_cast<std::size_t>(n);
            return GENSOCK_OK;
        }
        if (n == 0)
            return GENSOCK_ERR_CLOSED;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno == ECONNRESET ? GENSOCK_ERR_CLOSED : GENSOCK_ERR_READ;
        if (!wait)
            return GENSOCK_ERR_NO_DATA;
        const int waited = waitFor(c->fd, POLLIN, deadline);
        if (waited != GENSOCK_OK)
            return waited;
    }
}

} // namespace

extern "C" {

int gensock_connect(const char* host, const char* service, gensock_socket* out) {
    if (out == nullptr)
        return GENSOCK_ERR_ARGUMENT;
    *out = nullptr;
    if (host == nullptr)
        return GENSOCK_ERR_ARGUMENT;
    try {
        const auto split = gensock_detail::splitHostPort(host);
        if (!split)
            return GENSOCK_ERR_ARGUMENT;
        std::string port = split->port;
        if (port.empty()) {
            const int rc = resolveService(service, &port);
            if (rc != GENSOCK_OK)
                return rc;
        }

        const int timeoutMs = socketTimeoutMs();
        addrinfo* list = nullptr;
        if (const int rc = resolveWithin(split->host, port, timeoutMs, &list); rc != GENSOCK_OK)
            return rc;

        int fd = -1;
        int rc = GENSOCK_ERR_CONNECT;
        for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
            rc = connectOne(ai, timeoutMs, &fd);
            if (rc == GENSOCK_OK)
                break;
        }
        ::freeaddrinfo(list);
        if (rc != GENSOCK_OK)
            return rc;

        auto* c = new (std::nothrow) gensock_connection;
        if (c == nullptr) {
            ::close(fd);
            return GENSOCK_ERR_MEMORY;
        }
        c->fd = fd;
        c->timeoutMs = timeoutMs;
        *out = c;
        return GENSOCK_OK;
    } catch (const std::bad_alloc&) {
        return GENSOCK_ERR_MEMORY;
    }
}

int gensock_getchar(gensock_socket s, int nowait, char* ch) {
    if (s == nullptr || ch == nullptr)
        return GENSOCK_ERR_ARGUMENT;
    if (s->inPos == s->inLen) {
        // A reply is awaited: whatever is still buffered for the peer has to go out first.
        if (const int rc = flush(s); rc != GENSOCK_OK)
            return rc;
        if (const int rc = fill(s, nowait == 0); rc != GENSOCK_OK)
            return rc;
    }
    *ch = s->in[s->inPos++];
    return GENSOCK_OK;
}

int gensock_put_data(gensock_socket s, const char* data, unsigned long length) {
    if (s == nullptr || (data == nullptr && length > 0))
        return GENSOCK_ERR_ARGUMENT;
    if (const int rc = flush(s); rc != GENSOCK_OK)
        return rc;
    return sendAll(s, data, length);
}

int gensock_put_data_buffered(gensock_socket s, const char* data, unsigned long length) {
    if (s == nullptr || (data == nullptr && length > 0))
        return GENSOCK_ERR_ARGUMENT;
    try {
        s->out.append(data, length);
    } catch (const std::bad_alloc&) {
        return GENSOCK_ERR_MEMORY;
    }
    if (s->out.size() >= kSendBufferLimit)
        return flush(s);
    return GENSOCK_OK;
}

int gensock_put_data_flush(gensock_socket s) {
    if (s == nullptr)
        return GENSOCK_ERR_ARGUMENT;
    return flush(s);
}

int gensock_gethostname(char* name, int size) {
    if (name == nullptr || size <= 0)
        return GENSOCK_ERR_ARGUMENT;
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0')
        return GENSOCK_ERR_HOSTNAME;
    const std::size_t length = std::strlen(buffer);
    if (length + 1 > static_cast<std::size_t>(size))
        return GENSOCK_ERR_HOSTNAME;
    std::memcpy(name, buffer, length + 1);
    return GENSOCK_OK;
}

int gensock_close(gensock_socket s) {
    if (s == nullptr)
        return GENSOCK_ERR_ARGUMENT;
    gensock_detail::tlsClose(s);
    // close() releases the descriptor even when it reports EINTR; it is never retried.
    ::close(s->fd);
    delete s;
    return GENSOCK_OK;
}

} // extern "C"
