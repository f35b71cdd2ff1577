#pragma once
// Splitting the host text of gensock_connect into a host and an optional port.
#include <optional>
#include <string>

namespace gensock_detail {

struct HostPort {
    std::string host;
    std::string port; // empty when the host text names none
};

// "name" and a bare IPv6 address give no port; "name:port" and "[address]:port" give one;
// "[address]" gives the address alone. nullopt for an empty host, an unclosed bracket, text
// after the bracket that is not ":port", or a port that is not a number from 1 to 65535.
std::optional<HostPort> splitHostPort(const std::string& text);

// A port number from 1 to 65535 written in decimal digits only.
bool isPortNumber(const std::string& text);

} // namespace gensock_detail
