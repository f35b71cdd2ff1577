// The parts of a host text rebuild a text that splits into the same parts.
#include "core/gensock/host_port.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using gensock_detail::splitHostPort;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parts = splitHostPort(text);
    if (!parts)
        return 0;
    FUZZ_CHECK(!parts->host.empty());
    FUZZ_CHECK(parts->port.empty() || gensock_detail::isPortNumber(parts->port));
    // A host that itself holds a bracket cannot be written in either form; the resolver refuses
    // it later.
    if (parts->host.find_first_of("[]") != std::string::npos)
        return 0;
    // A host given in brackets goes back in them, and so does any host with a colon.
    const bool bracket = text.front() == '[' || parts->host.find(':') != std::string::npos;
    std::string rebuilt = bracket ? "[" + parts->host + "]" : parts->host;
    if (!parts->port.empty())
        rebuilt += ":" + parts->port;
    const auto again = splitHostPort(rebuilt);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->host == parts->host && again->port == parts->port);
    return 0;
}
