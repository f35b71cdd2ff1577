#pragma once
// The time-out of every wait on a connection, shared by the socket library and the SMTP client
// (which bounds a whole reply by it): 60 seconds, or the number of seconds that the environment
// variable BREVOLIN_SOCKET_TIMEOUT gives.
#include <climits>
#include <cstdlib>

inline int SocketTimeoutMs() {
    if (const char* text = std::getenv("BREVOLIN_SOCKET_TIMEOUT")) {
        char* end = nullptr;
        const long seconds = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && seconds > 0 && seconds <= INT_MAX / 1000)
            return static_cast<int>(seconds * 1000);
    }
    return 60000;
}
