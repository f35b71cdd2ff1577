#pragma once
// One open connection of the socket library and the helpers its files share. Internal to the
// library.
#include "core/gensock/gensock.h"

#include <chrono>
#include <cstddef>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

struct gensock_connection {
    int fd = -1;
    int timeoutMs = 60000;
    // Received bytes not yet handed out: in[inPos, inLen).
    char in[8192];
    std::size_t inPos = 0;
    std::size_t inLen = 0;
    // Bytes taken by gensock_put_data_buffered and not yet sent.
    std::string out;
    // Set once TLS has started: every read and write goes through it.
    SSL_CTX* tlsContext = nullptr;
    SSL* tls = nullptr;
    // Why the last TLS step failed; empty when none did.
    std::string tlsError;
};

namespace gensock_detail {

using Clock = std::chrono::steady_clock;

// Waits until fd is ready for events or the deadline has passed. GENSOCK_OK when ready.
int waitFor(int fd, short events, Clock::time_point deadline);

// Sends all of [data, data + length) through TLS, waiting with the connection's time-out.
int tlsSendAll(gensock_connection* c, const char* data, std::size_t length);
// Refills the receive buffer through TLS; waits when wait is set.
int tlsFill(gensock_connection* c, bool wait);
// Sends the TLS close notice when it can go out at once, and frees the TLS state.
void tlsClose(gensock_connection* c);

// Copies text, NUL-terminated, into [name, name + size); GENSOCK_ERR_ARGUMENT when it does not fit.
int copyOut(const std::string& text, char* name, int size);

} // namespace gensock_detail
