// An SMTP conversation with a peer that says anything: the client reports success only when
// the peer answered the message text with 250, and sends nothing after QUIT.
//
// Input: the server's side of the conversation.
#include "core/smtp/mail_settings.h"
#include "core/smtp/smtp_session.h"
#include "core/smtp/socket_library.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/scripted_gensock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The number of the reply that starts at from: the digits after the leading white space of the
// first line whose fourth byte is not '-' (-1 when none), which is how replies are read.
long FinalReplyNumber(std::string_view script, std::size_t from) {
    while (from < script.size()) {
        std::size_t end = script.find('\n', from);
        if (end == std::string_view::npos)
            end = script.size();
        const std::string_view line = script.substr(from, end - from);
        if (line.size() < 4 || line[3] != '-') {
            std::size_t i = line.find_first_not_of(" \t\r\v\f");
            long number = -1;
            for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && number < 1000000; ++i)
                number = (number < 0 ? 0 : number * 10) + (line[i] - '0');
            return number;
        }
        from = end + 1;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The client loads the scripted library and sends with the same settings on every input.
    static const bool prepared = [] {
        setSocketLibraryDir(SCRIPTED_GENSOCK_DIR);
        return true;
    }();
    (void)prepared;
    ScriptedSession& session = ScriptedGensockSession();
    session = ScriptedSession{};
    session.script.assign(reinterpret_cast<const char*>(data), size);

    static const SmtpSettings settings{{"relay.test", "sender@relay.test"}, {}};
    const int sent =
        deliverMessage(settings, "ann@relay.test, bob@relay.test", "Hello", "Line one\r\n.dot\r\n")
            ? 1
            : 0;

    FUZZ_CHECK(!session.wroteAfterQuit);
    if (sent == 1) {
        FUZZ_CHECK(session.readAtDataEnd != std::string::npos);
        FUZZ_CHECK(FinalReplyNumber(session.script, session.readAtDataEnd) == 250);
        FUZZ_CHECK(session.quitSent);
    }
    return 0;
}
