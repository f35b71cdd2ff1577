/*
 * Turns the arguments of the send, preview and check commands into a CliOptions, or into an error
 * text for the user. One pass goes from left to right and returns at the first mistake; the rules
 * that need the whole line are tested after it. Optional settings that were not given stay empty,
 * so the caller can tell them from a given value such as --rate 0. After an error the options may
 * be partly filled, so the error has to be looked at first.
 */
#include "cli/cli_options.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"
#include "core/smtp/mail_address.h"

#include <cerrno>
#include <cstdlib>

namespace {

std::optional<long long> parseInteger(const std::string& text) {
    // strtoll would turn an empty text into 0 with end on the final zero byte, and the test below
    // would take it for a number.
    if (text.empty())
        return std::nullopt;
    // strtoll sets errno on overflow but does not clear it, so an older error would make a good
    // number look bad.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // end has to stand on the final zero byte: "12" passes, "12x" and "12 " do not. strtoll skips
    // blanks in front, so " 12" passes.
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<int> parseInt(const std::string& text) {
    const auto value = parseInteger(text);
    // 2147483648 reads well as a long long but is refused here instead of being changed by the
    // cast. Negative numbers pass, so a caller with a lower bound tests it itself.
    if (!value || *value < -2147483647LL || *value > 2147483647LL)
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

CliParse ParseCommandLine(const std::vector<std::string>& args) {
    CliParse parse;
    CliOptions& o = parse.options;
    if (args.empty()) {
        parse.error = LoadString(IDS_CLI_NO_COMMAND);
        return parse;
    }
    const std::string& command = args[0];
    if (command == "send")
        o.command = CliOptions::Command::Send;
    else if (command == "preview")
        o.command = CliOptions::Command::Preview;
    else if (command == "check")
        o.command = CliOptions::Command::Check;
    else {
        parse.error = formatString(LoadString(IDS_CLI_UNKNOWN_COMMAND).c_str(), command.c_str());
        return parse;
    }

    // Guards the options that belong to send alone. With another command they fall through to the
    // last branch, so "preview M.bvl --rate 5" is refused as an unknown option for preview.
    const bool send = o.command == CliOptions::Command::Send;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the first "--" is dropped. What follows counts as a mailing name even with a dash
        // in front, so "send -- -list.bvl" names the file "-list.bvl".
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        // Fetches the value of the option at i and moves i onto it, so that the loop's own step
        // goes past both. The reference a is bound to the option's string, not to i, so it still
        // names the option afterwards. The next argument is taken whatever it looks like: in
        // "--log --no-save" the log file is "--no-save". On false the error is set and the caller
        // returns at once.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                parse.error = formatString(LoadString(IDS_CLI_NEEDS_VALUE).c_str(), a.c_str());
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            if (send && a == "--server") {
                if (!value(v))
                    return parse;
                o.server = v;
            } else if (send && a == "--sender") {
                if (!value(v))
                    return parse;
                // The sender reaches MAIL FROM and the header: only an address is taken.
                if (const Status sender = checkSenderSetting(v); !sender) {
                    parse.error = formatString(LoadString(IDS_SENDER_OPTION_REFUSED).c_str(),
                                               visibleText(v).c_str(), sender.error().c_str());
                    return parse;
                }
                o.sender = v;
            } else if (send && a == "--security") {
                if (!value(v))
                    return parse;
                if (v != "none" && v != "starttls" && v != "tls") {
                    parse.error = formatString(LoadString(IDS_CLI_BAD_SECURITY).c_str(), v.c_str());
                    return parse;
                }
                o.security = v;
            } else if (send && a == "--user") {
                if (!value(v))
                    return parse;
                o.user = v;
            } else if (send && a == "--ca-file") {
                if (!value(v))
                    return parse;
                o.caFile = v;
            } else if (send && a == "--password-file") {
                if (!value(v))
                    return parse;
                o.passwordFile = v;
            } else if (send && (a == "--password" || a.rfind("--password=", 0) == 0)) {
                // Arguments show in the process list and the shell's history.
                parse.error = LoadString(IDS_CLI_NO_PASSWORD_ARGUMENT);
                return parse;
            } else if (send && (a == "--retries" || a == "--pause")) {
                if (!value(v))
                    return parse;
                const auto n = parseInt(v);
                if (!n) {
                    parse.error = formatString(LoadString(IDS_CLI_NEEDS_NUMBER).c_str(), a.c_str(),
                                               v.c_str());
                    return parse;
                }
                (a == "--retries" ? o.retries : o.pause) = *n;
            } else if (send && a == "--rate") {
                if (!value(v))
                    return parse;
                const auto n = parseInt(v);
                if (!n || *n < 0) {
                    parse.error = formatString(LoadString(IDS_CLI_BAD_RATE).c_str(), v.c_str());
                    return parse;
                }
                o.rate = *n;
            } else if (send && a == "--per-connection") {
                if (!value(v))
                    return parse;
                const auto n = parseInt(v);
                // 0 is refused here, unlike for --rate, where it sets no limit: a connection
                // carries at least one message.
                if (!n || *n < 1) {
                    parse.error =
                        formatString(LoadString(IDS_CLI_BAD_PER_CONNECTION).c_str(), v.c_str());
                    return parse;
                }
                o.perConnection = *n;
            } else if (send && a == "--log") {
                if (!value(v))
                    return parse;
                o.logFile = v;
            } else if (send && a == "--on-failure") {
                if (!value(v))
                    return parse;
                if (v == "continue")
                    o.continueOnFailure = true;
                else if (v == "stop")
                    o.continueOnFailure = false;
                else {
                    parse.error =
                        formatString(LoadString(IDS_CLI_BAD_ON_FAILURE).c_str(), v.c_str());
                    return parse;
                }
            } else if (send && (a == "--dry-run" || a == "--dry-run-mbox")) {
                if (!value(v))
                    return parse;
                (a == "--dry-run" ? o.dryRunDir : o.dryRunMbox) = v;
                // Tested after either option, so their order does not matter. Giving the same one
                // twice is no mistake; the last value stays.
                if (o.dryRunDir && o.dryRunMbox) {
                    parse.error = LoadString(IDS_CLI_TWO_DRY_RUNS);
                    return parse;
                }
            } else if (send && a == "--no-save") {
                o.noSave = true;
            } else if (send && a == "--skip-invalid") {
                o.skipInvalid = true;
            } else if (send && a == "--test") {
                if (!value(v))
                    return parse;
                o.testAddress = v;
            } else if (a == "--record") {
                if (!value(v))
                    return parse;
                // Only the sign and the form can be tested here: the mailing is not loaded yet, so
                // the number may still lie past its last record.
                const auto n = parseInteger(v);
                if (!n || *n < 0) {
                    parse.error = formatString(LoadString(IDS_CLI_BAD_RECORD).c_str(), v.c_str());
                    return parse;
                }
                o.record = *n;
            } else {
                parse.error = formatString(LoadString(IDS_CLI_UNKNOWN_OPTION_FOR).c_str(),
                                           a.c_str(), command.c_str());
                return parse;
            }
        } else if (o.mailing.empty()) {
            o.mailing = a;
        } else {
            parse.error = formatString(LoadString(IDS_CLI_TWO_MAILINGS).c_str(), o.mailing.c_str(),
                                       a.c_str());
            return parse;
        }
    }
    // These rules wait for the end of the line because --test may come after --record. testAddress
    // is tested for being present, not for its text, so the empty address in --test "" counts as
    // given.
    if (o.mailing.empty())
        parse.error = formatString(LoadString(IDS_CLI_NEEDS_MAILING).c_str(), command.c_str());
    else if (send && o.record && !o.testAddress)
        parse.error = LoadString(IDS_CLI_RECORD_WITHOUT_TEST);
    else if (o.testAddress && (o.dryRunDir || o.dryRunMbox))
        parse.error = LoadString(IDS_CLI_TEST_AND_DRY_RUN);
    return parse;
}
