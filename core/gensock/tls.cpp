// TLS over OpenSSL for the socket library. The socket stays non-blocking: every handshake, read
// and write step that OpenSSL cannot finish at once waits in poll() for what it asked for, with the
// connection's time-out.
#include "core/gensock/connection.h"
#include "core/gensock/host_port.h"

#include <csignal>
#include <ctime>

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>

namespace {

using gensock_detail::Clock;
using gensock_detail::waitFor;

// OpenSSL writes to the socket with write(), which raises SIGPIPE when the peer has gone and would
// end the whole program. The signal is held back in this thread while OpenSSL works, and one that
// came up meanwhile is taken off again.
class SigPipeBlocker {
public:
    SigPipeBlocker() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE pending before the block is not OpenSSL's doing, so the destructor must leave
        // it in place.
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_set, &m_previous);
    }
    ~SigPipeBlocker() {
        if (!m_wasPending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec none{0, 0};
                // Must run before the old mask returns, or the pending signal would be delivered
                // on unblocking. The zero time-out keeps the call from waiting.
                sigtimedwait(&m_set, nullptr, &none);
            }
        }
        // Putting back the saved mask, rather than unblocking SIGPIPE, keeps the signal blocked
        // for a thread that had blocked it already.
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigPipeBlocker(const SigPipeBlocker&) = delete;
    SigPipeBlocker& operator=(const SigPipeBlocker&) = delete;

private:
    sigset_t m_set;
    sigset_t m_previous;
    bool m_wasPending = false;
};

// Takes every entry off this thread's OpenSSL error queue, oldest first, so a second call returns
// an empty text.
std::string openSslErrorText() {
    std::string text;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty())
            text += "; ";
        text += buffer;
    }
    return text;
}

// What OpenSSL wants before a step can go on: GENSOCK_OK after waiting for it, or the failure.
// fallback is the code for anything that is not a wait.
int waitForStep(gensock_connection* c, int result, Clock::time_point deadline, int fallback) {
    // SSL_get_error judges by result and this thread's error queue together, so it has to run
    // before anything else changes that queue.
    const int error = SSL_get_error(c->tls, result);
    // The direction follows what OpenSSL asks for, not the caller's step: a read may have to wait
    // for room to write, and a write for incoming data.
    if (error == SSL_ERROR_WANT_READ)
        return waitFor(c->fd, POLLIN, deadline);
    if (error == SSL_ERROR_WANT_WRITE)
        return waitFor(c->fd, POLLOUT, deadline);
    if (error == SSL_ERROR_ZERO_RETURN)
        return GENSOCK_ERR_CLOSED;
    // A system call error with an empty queue means the connection ended without a TLS close
    // message. Peeking leaves any entry in place for openSslErrorText below.
    if (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)
        return GENSOCK_ERR_CLOSED;
    c->tlsError = openSslErrorText();
    return fallback;
}

// Nulling both pointers makes a second call do nothing, as when gensock_close follows a failed
// start.
void freeTls(gensock_connection* c) {
    if (c->tls != nullptr)
        SSL_free(c->tls);
    if (c->tlsContext != nullptr)
        SSL_CTX_free(c->tlsContext);
    c->tls = nullptr;
    c->tlsContext = nullptr;
}

// Expects an IPv6 address without brackets, as splitHostPort returns it. The buffer has the size
// of the larger, IPv6, form.
bool isAddress(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

int fail(gensock_connection* c, int code, std::string text) {
    c->tlsError = std::move(text);
    freeTls(c);
    ERR_clear_error();
    return code;
}

int startTls(gensock_connection* c, const std::string& host, const char* caFile) {
    if (c->tls != nullptr)
        return fail(c, GENSOCK_ERR_TLS, "TLS has already started on this connection");
    if (c->inPos != c->inLen)
        return fail(c, GENSOCK_ERR_TLS, "the server sent data ahead of the TLS handshake");
    ERR_clear_error();
    c->tlsContext = SSL_CTX_new(TLS_client_method());
    if (c->tlsContext == nullptr)
        return fail(c, GENSOCK_ERR_MEMORY, "cannot set up TLS: " + openSslErrorText());
    // SSL_new copies the context's settings, so the protocol floor, verification and modes are set
    // before the session is made.
    SSL_CTX_set_min_proto_version(c->tlsContext, TLS1_2_VERSION);
    SSL_CTX_set_verify(c->tlsContext, SSL_VERIFY_PEER, nullptr);
    // With partial writes SSL_write may return after part of the data, which lets tlsSendAll
    // advance by n. The other mode lets a retried write come from a different buffer address.
    SSL_CTX_set_mode(c->tlsContext,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_set_default_verify_paths(c->tlsContext) != 1)
        ERR_clear_error(); // no system store: only the CA file can vouch for the server
    // Loads into the same store as the system's certificates, so the file adds to them and does
    // not replace them.
    if (caFile != nullptr && *caFile != '\0' &&
        SSL_CTX_load_verify_locations(c->tlsContext, caFile, nullptr) != 1)
        return fail(c, GENSOCK_ERR_CA_FILE,
                    std::string("cannot read the CA file '") + caFile + "'");

    c->tls = SSL_new(c->tlsContext);
    // SSL_set_fd does not hand over the descriptor: SSL_free leaves it open, and gensock_close
    // closes it.
    if (c->tls == nullptr || SSL_set_fd(c->tls, c->fd) != 1)
        return fail(c, GENSOCK_ERR_MEMORY, "cannot set up TLS: " + openSslErrorText());
    if (isAddress(host)) {
        // An address goes in without a server name extension, which carries DNS names only.
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(c->tls), host.c_str()) != 1)
            return fail(c, GENSOCK_ERR_TLS, "cannot check the certificate for " + host);
    } else {
        // Refuses a wildcard inside a label, such as "mail*.example.org"; "*.example.org" can
        // still match.
        SSL_set_hostflags(c->tls, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // The first call tells the server which name is wanted, so that it can pick its
        // certificate; the second makes the name check part of verification. Both must precede
        // SSL_connect.
        if (SSL_set_tlsext_host_name(c->tls, host.c_str()) != 1 ||
            SSL_set1_host(c->tls, host.c_str()) != 1)
            return fail(c, GENSOCK_ERR_TLS, "cannot check the certificate for " + host);
    }

    // One deadline covers the whole handshake, however many steps it takes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(c->timeoutMs);
    SigPipeBlocker noSigPipe;
    for (;;) {
        const int result = SSL_connect(c->tls);
        if (result == 1)
            break;
        // Looked at before the general error so that a bad certificate gets its own code and
        // reason. Until a certificate has been checked the result is X509_V_OK, and the loop goes
        // on.
        const long verified = SSL_get_verify_result(c->tls);
        if (verified != X509_V_OK)
            return fail(c, GENSOCK_ERR_TLS_VERIFY,
                        std::string("certificate verify failed: ") +
                            X509_verify_cert_error_string(verified));
        const int waited = waitForStep(c, result, deadline, GENSOCK_ERR_TLS);
        if (waited != GENSOCK_OK) {
            // waitForStep stores no text for a time-out or a closed connection, hence the general
            // wording. The text is built before fail overwrites tlsError.
            std::string text = c->tlsError.empty() ? "the TLS handshake did not complete"
                                                   : "TLS handshake failed: " + c->tlsError;
            return fail(c, waited == GENSOCK_ERR_TIMEOUT ? waited : GENSOCK_ERR_TLS,
                        std::move(text));
        }
    }
    c->tlsError.clear();
    return GENSOCK_OK;
}

} // namespace

namespace gensock_detail {

int tlsSendAll(gensock_connection* c, const char* data, std::size_t length) {
    SigPipeBlocker noSigPipe;
    while (length > 0) {
        // SSL_write takes an int length, so a larger block goes in pieces: of 3,000,000,000 bytes
        // the first call is offered 1,073,741,824.
        const int chunk = length > 1 << 30 ? 1 << 30 : static_cast<int>(length);
        const int n = SSL_write(c->tls, data, chunk);
        if (n > 0) {
            data += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        // The time-out starts anew for each wait, so a long message may take longer in total as
        // long as the peer keeps taking data. After the wait, data and length are unchanged, as
        // OpenSSL requires of a retried write.
        const auto deadline = Clock::now() + std::chrono::milliseconds(c->timeoutMs);
        const int waited = waitForStep(c, n, deadline, GENSOCK_ERR_WRITE);
        if (waited != GENSOCK_OK)
            return waited == GENSOCK_ERR_TIMEOUT ? waited : GENSOCK_ERR_WRITE;
    }
    return GENSOCK_OK;
}

int tlsFill(gensock_connection* c, bool wait) {
    SigPipeBlocker noSigPipe;
    const auto deadline = Clock::now() + std::chrono::milliseconds(c->timeoutMs);
    for (;;) {
        // Reads before waiting, unlike the plain path: OpenSSL may already hold decrypted bytes,
        // which poll() on the socket would not report.
        const int n = SSL_read(c->tls, c->in, sizeof c->in);
        if (n > 0) {
            // Overwrites the buffer from its start; gensock_getchar asks for a refill only once
            // inPos has reached inLen.
            c->inPos = 0;
            c->inLen = static_cast<std::size_t>(n);
            return GENSOCK_OK;
        }
        const int error = SSL_get_error(c->tls, n);
        if (!wait && error == SSL_ERROR_WANT_READ)
            return GENSOCK_ERR_NO_DATA;
        const int waited = waitForStep(c, n, deadline, GENSOCK_ERR_READ);
        if (waited != GENSOCK_OK)
            return waited;
    }
}

void tlsClose(gensock_connection* c) {
    if (c->tls != nullptr) {
        SigPipeBlocker noSigPipe;
        // Called once, without waiting for the peer's closing message, so closing does not hang on
        // a silent peer. gensock_close calls tlsClose while the descriptor is still open.
        SSL_shutdown(c->tls);
    }
    freeTls(c);
    // Errors left in the queue would be taken for those of the next connection used in this
    // thread.
    ERR_clear_error();
}

} // namespace gensock_detail

extern "C" {

int gensock_starttls(gensock_socket s, const char* host, const char* ca_file) {
    if (s == nullptr || host == nullptr)
        return GENSOCK_ERR_ARGUMENT;
    const auto split = gensock_detail::splitHostPort(host);
    if (!split)
        return GENSOCK_ERR_ARGUMENT;
    try {
        // Whatever is still buffered for the peer belongs to the plain part of the conversation.
        if (!s->out.empty()) {
            std::string pending;
            // gensock_put_data flushes s->out before it sends, which would empty the very buffer
            // being passed. After the swap that flush finds nothing, and the bytes go out once.
            pending.swap(s->out);
            const int rc = gensock_put_data(s, pending.data(), pending.size());
            if (rc != GENSOCK_OK)
                return rc;
        }
        return startTls(s, split->host, ca_file);
    } catch (const std::bad_alloc&) {
        // Memory can run out with the context or session half set up; both are released here.
        freeTls(s);
        return GENSOCK_ERR_MEMORY;
    }
}

int gensock_tls_error(gensock_socket s, char* text, int size) {
    if (s == nullptr || text == nullptr || size <= 0)
        return GENSOCK_ERR_ARGUMENT;
    const std::string& error = s->tlsError;
    // Keeps one byte for the NUL: with size 8, a text of 20 characters is cut to 7.
    const std::size_t length =
        error.size() < static_cast<std::size_t>(size) ? error.size() : size - 1;
    error.copy(text, length);
    text[length] = '\0';
    return GENSOCK_OK;
}

} // extern "C"
