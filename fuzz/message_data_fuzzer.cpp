// The message that goes into DATA, and the commands around it, for any sender, recipients,
// subject and body: no command line carries a CR or LF of its own, no line of the message passes
// 998 bytes, and the end-of-data marker appears once, at the end of the data.
//
// Input: one byte of the extensions the server offers (1 PIPELINING, 2 8BITMIME, 4 SMTPUTF8),
// then the sender, the recipients, the subject and the body, each ended by a NUL (the body by the
// end of the input).
#include "core/smtp/mail_settings.h"
#include "core/smtp/smtp_client.h"
#include "core/smtp/smtp_session.h"
#include "core/smtp/socket_library.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/scripted_gensock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The next part of the input up to a NUL (or its end).
std::string takePart(std::string_view& rest) {
    const std::size_t nul = rest.find('\0');
    const std::string part(rest.substr(0, nul));
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return part;
}

std::size_t count(const std::string& text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Each line of commands ends in CR LF and holds no other CR or LF.
void checkCommands(std::string_view commands) {
    while (!commands.empty()) {
        const std::size_t end = commands.find("\r\n");
        FUZZ_CHECK(end != std::string_view::npos);
        const std::string_view line = commands.substr(0, end);
        FUZZ_CHECK(line.find('\r') == std::string_view::npos);
        FUZZ_CHECK(line.find('\n') == std::string_view::npos);
        commands.remove_prefix(end + 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        setSocketLibraryDir(SCRIPTED_GENSOCK_DIR);
        return true;
    }();
    (void)prepared;
    if (size == 0)
        return 0;
    const unsigned offers = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string sender = takePart(rest);
    const std::string recipients = takePart(rest);
    const std::string subject = takePart(rest);
    const std::string body(rest);

    // A server that takes everything: a reply for MAIL and for each RCPT, then DATA's 354.
    std::string ehlo = "250-fuzz.server\r\n";
    if (offers & 1)
        ehlo += "250-PIPELINING\r\n";
    if (offers & 2)
        ehlo += "250-8BITMIME\r\n";
    if (offers & 4)
        ehlo += "250-SMTPUTF8\r\n";
    ehlo += "250 HELP\r\n";
    std::string script = "220 fuzz.server ready\r\n" + ehlo + "250 sender ok\r\n";
    const std::size_t rcpts = splitRecipients(recipients).size();
    for (std::size_t i = 0; i < rcpts; ++i)
        script += "250 recipient ok\r\n";
    script += "354 go ahead\r\n250 queued\r\n221 bye\r\n";

    ScriptedSession& session = ScriptedGensockSession();
    session = ScriptedSession{};
    session.script = script;
    const SmtpResult result = deliverMessage(SmtpSettings(MailSettings("relay.test", sender), {}),
                                             recipients, subject, body);
    const std::string& wire = session.written;

    // The commands: everything before the DATA command's line, and the QUIT after the data.
    // The first DATA line is the command: no command before it holds a line break of its own.
    const std::size_t dataCommand = wire.find("\r\nDATA\r\n");
    const bool dataSent = wire.find("\r\n.\r\n") != std::string::npos;
    if (!dataSent) {
        FUZZ_CHECK(!result);
        checkCommands(wire);
        FUZZ_CHECK(count(wire, "\r\nMAIL ") <= 1);
        return 0;
    }
    FUZZ_CHECK(dataCommand != std::string::npos);
    const std::size_t dataStart = dataCommand + 8;
    const std::size_t dataEnd = wire.find("\r\n.\r\n", dataStart - 2);
    checkCommands(std::string_view(wire).substr(0, dataStart));
    checkCommands(std::string_view(wire).substr(dataEnd + 5));
    FUZZ_CHECK(count(wire.substr(0, dataStart), "MAIL From:") == 1);
    FUZZ_CHECK(count(wire.substr(0, dataStart), "RCPT To:") == rcpts);
    // The end-of-data marker once: dots at line starts are doubled in the text.
    FUZZ_CHECK(count(wire, "\r\n.\r\n") == 1);
    // No line of the message passes 998 bytes, its dot doubling left out.
    std::string_view text = std::string_view(wire).substr(dataStart, dataEnd + 2 - dataStart);
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        FUZZ_CHECK(end != std::string_view::npos);
        const std::size_t length = end - (text.substr(0, 2) == ".." ? 1 : 0);
        FUZZ_CHECK(length <= 998);
        FUZZ_CHECK(text.substr(0, end).find('\0') == std::string_view::npos);
        text.remove_prefix(end + 2);
    }
    FUZZ_CHECK(result.ok());
    return 0;
}
