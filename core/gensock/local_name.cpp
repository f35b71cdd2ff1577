// The name this end gives in its greeting.
#include "core/gensock/connection.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A domain name as a greeting may carry it: at least two labels of letters, digits and hyphens,
// not a name of the loopback host.
bool isQualifiedName(const std::string& name) {
    if (name.empty() || name.size() > 253 || name.find('.') == std::string::npos ||
        name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos)
        return false;
    if (name.rfind("localhost", 0) == 0)
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string canonicalName(const std::string& name) {
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::string canonical;
    if (!name.empty() && ::getaddrinfo(name.c_str(), nullptr, &hints, &list) == 0 && list) {
        if (list->ai_canonname != nullptr)
            canonical = list->ai_canonname;
        ::freeaddrinfo(list);
    }
    return isQualifiedName(canonical) ? canonical : std::string();
}

// A send opens a connection per message: the resolver's answer for the host name is kept for a
// while instead of reading the hosts file (or asking DNS) each time. A new host name, or an
// answer older than kCanonicalNameMaxAge, is looked up again.
constexpr auto kCanonicalNameMaxAge = std::chrono::seconds(60);

std::string qualifiedHostName() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return {};
    const std::string name = buffer;
    if (isQualifiedName(name))
        return name;
    static std::mutex lock;
    static std::string lastName;
    static std::string lastCanonical;
    static std::chrono::steady_clock::time_point lastTime;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard guard(lock);
        if (!lastName.empty() && name == lastName && now - lastTime < kCanonicalNameMaxAge)
            return lastCanonical;
    }
    std::string canonical = canonicalName(name);
    std::lock_guard guard(lock);
    lastName = name;
    lastCanonical = canonical;
    lastTime = now;
    return canonical;
}

std::string localAddressLiteral(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) == nullptr)
            return {};
        return std::string("[") + text + "]";
    }
    if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            if (::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text) == nullptr)
                return {};
            return std::string("[") + text + "]";
        }
        if (::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text) == nullptr)
            return {};
        return std::string("[IPv6:") + text + "]";
    }
    return {};
}

} // namespace

extern "C" {

int gensock_local_name(gensock_socket s, char* name, int size) {
    if (s == nullptr || name == nullptr || size <= 0)
        return GENSOCK_ERR_ARGUMENT;
    try {
        std::string text = qualifiedHostName();
        if (text.empty())
            text = localAddressLiteral(s->fd);
        if (text.empty())
            return GENSOCK_ERR_HOSTNAME;
        return gensock_detail::copyOut(text, name, size) == GENSOCK_OK ? GENSOCK_OK
                                                                       : GENSOCK_ERR_HOSTNAME;
    } catch (const std::bad_alloc&) {
        return GENSOCK_ERR_MEMORY;
    }
}

} // extern "C"
