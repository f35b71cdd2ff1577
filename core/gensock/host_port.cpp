/*
 * Parses text only and looks nothing up. splitHostPort tells the forms apart by bracket and colon
 * count and passes each port it finds through isPortNumber, so a returned port is either empty or
 * valid.
 */
#include "core/gensock/host_port.h"

namespace gensock_detail {

bool isPortNumber(const std::string& text) {
    // At most five digits keep value at or below 99999, so the sum cannot overflow. "00025" passes
    // as 25.
    if (text.empty() || text.size() > 5)
        return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

std::optional<HostPort> splitHostPort(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    if (text.front() == '[') {
        const auto close = text.find(']');
        // A bracket closing at index 1 is "[]", an empty address.
        if (close == std::string::npos || close == 1)
            return std::nullopt;
        HostPort out{text.substr(1, close - 1), {}};
        const std::string rest = text.substr(close + 1);
        if (rest.empty())
            return out;
        if (rest.front() != ':' || !isPortNumber(rest.substr(1)))
            return std::nullopt;
        out.port = rest.substr(1);
        return out;
    }
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return HostPort{text, {}};
    // More than one colon: an IPv6 address without a port.
    if (text.find(':', colon + 1) != std::string::npos)
        return HostPort{text, {}};
    // ":25" has no host, and "mail:" leaves an empty port, which isPortNumber refuses.
    if (colon == 0 || !isPortNumber(text.substr(colon + 1)))
        return std::nullopt;
    return HostPort{text.substr(0, colon), text.substr(colon + 1)};
}

} // namespace gensock_detail
