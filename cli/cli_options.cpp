#include "cli/cli_options.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"
#include "core/smtp/mail_address.h"

#include <cerrno>
#include <cstdlib>

namespace {

std::optional<long long> parseInteger(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<int> parseInt(const std::string& text) {
    const auto value = parseInteger(text);
    if (!value || *value < -2147483647LL || *value > 2147483647LL)
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

CliParse ParseCommandLine(const std::vector<std::string>& args) {
    CliParse parse;
    CliOptions& o = parse.options;
    if (args.empty()) {
        parse.error = "no command given";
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
        parse.error = "unknown command '" + command + "'";
        return parse;
    }

    const bool send = o.command == CliOptions::Command::Send;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                parse.error = a + " needs a value";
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
                    parse.error = "--security takes none, starttls or tls, not '" + v + "'";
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
                parse.error = "the password is never taken from the command line: set "
                              "BREVOLIN_SMTP_PASSWORD or give --password-file FILE";
                return parse;
            } else if (send && (a == "--retries" || a == "--pause")) {
                if (!value(v))
                    return parse;
                const auto n = parseInt(v);
                if (!n) {
                    parse.error = a + " needs a whole number, not '" + v + "'";
                    return parse;
                }
                (a == "--retries" ? o.retries : o.pause) = *n;
            } else if (send && a == "--rate") {
                if (!value(v))
                    return parse;
                const auto n = parseInt(v);
                if (!n || *n < 0) {
                    parse.error =
                        "--rate needs a number of messages a minute from 0 on, not '" + v + "'";
                    return parse;
                }
                o.rate = *n;
            } else if (send && a == "--per-connection") {
                if (!value(v))
                    return parse;
                const auto n = parseInt(v);
                if (!n || *n < 1) {
                    parse.error =
                        "--per-connection needs a number of messages from 1 on, not '" + v + "'";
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
                    parse.error = "--on-failure takes continue or stop, not '" + v + "'";
                    return parse;
                }
            } else if (send && (a == "--dry-run" || a == "--dry-run-mbox")) {
                if (!value(v))
                    return parse;
                (a == "--dry-run" ? o.dryRunDir : o.dryRunMbox) = v;
                if (o.dryRunDir && o.dryRunMbox) {
                    parse.error = "give --dry-run or --dry-run-mbox, not both";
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
                const auto n = parseInteger(v);
                if (!n || *n < 0) {
                    parse.error = "--record needs a record number from 0 on, not '" + v + "'";
                    return parse;
                }
                o.record = *n;
            } else {
                parse.error = "unknown option '" + a + "' for " + command;
                return parse;
            }
        } else if (o.mailing.empty()) {
            o.mailing = a;
        } else {
            parse.error = "more than one mailing given ('" + o.mailing + "' and '" + a + "')";
            return parse;
        }
    }
    if (o.mailing.empty())
        parse.error = command + " needs a mailing file";
    else if (send && o.record && !o.testAddress)
        parse.error = "--record is for a test message: give --test ADDRESS";
    else if (o.testAddress && (o.dryRunDir || o.dryRunMbox))
        parse.error = "give --test or a dry run, not both";
    return parse;
}
