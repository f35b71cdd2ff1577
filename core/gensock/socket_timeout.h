#pragma once
// The time-out of every wait on a connection, shared by the socket library and the SMTP client
// (which bounds a whole reply by it): 60 seconds, or the number of seconds that the environment
// variable BREVOLIN_SOCKET_TIMEOUT gives. Tests that wait for a time-out to happen give it in
// milliseconds instead, with BREVOLIN_TEST_SOCKET_TIMEOUT_MS, which comes first.
#include <climits>
#include <cstdlib>

inline int socketTimeoutMs() {
    const auto positive = [](const char* name, long most) -> long {
        const char* text = std::getenv(name);
        if (!text)
            return 0;
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        return end != text && *end == '\0' && value > 0 && value <= most ? value : 0;
    };
    if (const long ms = positive("BREVOLIN_TEST_SOCKET_TIMEOUT_MS", INT_MAX))
        return static_cast<int>(ms);
    if (const long seconds = positive("BREVOLIN_SOCKET_TIMEOUT", INT_MAX / 1000))
        return static_cast<int>(seconds * 1000);
    return 60000;
}
