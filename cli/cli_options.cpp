#include "cli/cli_options.h"
#include "cli/mailing_commands.h"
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

std::string UsageText() {
    return R"(Usage:
  brevolin-cli send MAILING.bvl [options]
  brevolin-cli preview MAILING.bvl [--record N]
)" + MailingCommandsUsage() +
           R"(  brevolin-cli --help

send: merges and delivers one message per active record of the mailing, as the
Send command of the mailing window does. Progress goes to standard error, one
line per status text, with the texts of the message boxes; on a terminal a
last line shows the records done of the active ones and the time left. Every
run appends to the send log: a line when it starts, one per attempt with the
server's last reply, and one when it ends. Ctrl-C, SIGTERM
and SIGHUP stop the run after the current record, like Abort send. Afterwards
the mailing is written back with its delivered records marked and every record
dealt with deactivated, so that a second run sends only to the records that
are left. While it runs, each delivered record is written to MAILING.bvl.journal
at once; if the run is killed, the next open of the mailing marks those records
before anything else, so none of them is sent twice. A mailing that another
copy of Brevolin is sending is refused, and so is a send whose marks could not
be saved (a folder that cannot be written) unless --no-save is given.

  --server HOST[:PORT]  SMTP server (default: the mail settings)
  --sender ADDRESS      sender address (default: the mail settings)
  --security none|starttls|tls
                        how the connection is secured: none, STARTTLS after
                        the greeting (required: a server that does not offer
                        it gets nothing), or TLS from the first byte (port
                        465) (default: the mail settings)
  --user NAME           log in as NAME with AUTH PLAIN or LOGIN, over TLS only
                        (default: the mail settings; "" for no login)
  --ca-file FILE        also trust the certificate authorities in this PEM
                        file (default: the mail settings)
  --password-file FILE  read the password from FILE (readable only by you);
                        else BREVOLIN_SMTP_PASSWORD, else the password kept
                        by Send Options. Never give it as an argument.
  --retries N           attempts per record (default: "Retry Count", 3)
  --pause SECONDS       pause after a failed attempt (default: "Sleep Time", 10)
  --rate N              deliver at most N messages a minute, evenly spaced
                        (default: "Messages per minute"; 0 sets no limit)
  --log FILE            append the run to the send log FILE (default: the
                        "Log File" setting, Brevolin.log in the settings
                        folder; a dry run writes a log only with --log; an
                        empty FILE writes none)
  --on-failure continue|stop
                        answer after a record has failed (default: the
                        "Exception Dialog Default" setting)
  --dry-run DIR         send nothing and change nothing: write each merged
                        message to DIR/00001.eml, DIR/00002.eml, ... with its
                        recipients on an "X-Envelope-To:" first line; DIR must
                        be new or empty
  --dry-run-mbox FILE   the same, all messages in one mbox file (mboxrd: a
                        "From " line before each message, LF line ends, a
                        line beginning with "From " quoted with ">"); FILE
                        must be new or empty
  --no-save             leave the mailing file unchanged

preview: prints subject, sender, recipient and body of the merged message for
record N (0-based, in list order), or for every active record.

new makes an empty mailing (it never replaces a file). The record and message
commands do what the commands of the same names in the mailing window do, and
write the mailing back: import-records and import-message read a records or
message text file, export-records and export-message write one (export-records
uses ";" between fields unless --separator names another character, and refuses
to write without --header when the first record would read as a header line),
sort orders the records by a data field, discard-deactivated and discard-blank
remove records, deduplicate deactivates every record whose address came before.
import-csv replaces the records and data fields with a CSV file's (the heading
row names the fields; the separator and the e-mail field are chosen from the
file), export-csv writes the records, or with --active the active ones, as CSV.

Exit status: 0 when every active record was delivered (send) or the preview
was printed; non-zero otherwise.
)";
}

CliParse ParseCommandLine(const std::vector<std::string>& args) {
    CliParse parse;
    CliOptions& o = parse.options;
    if (args.empty()) {
        parse.error = "no command given";
        return parse;
    }
    for (const auto& a : args)
        if (a == "--help" || a == "-h")
            return parse; // Command::Help

    const std::string& command = args[0];
    if (command == "send")
        o.command = CliOptions::Command::Send;
    else if (command == "preview")
        o.command = CliOptions::Command::Preview;
    else {
        parse.error = "unknown command '" + command + "'";
        return parse;
    }

    const bool send = o.command == CliOptions::Command::Send;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                parse.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            if (send && a == "--server") {
                if (!value(v))
                    return parse;
                o.server = v;
            } else if (send && a == "--sender") {
                if (!value(v))
                    return parse;
                // The sender reaches MAIL FROM and the header: only an address is taken.
                if (const Status sender = CheckSenderSetting(v); !sender) {
                    parse.error = FormatString(LoadString(IDS_SENDER_OPTION_REFUSED).c_str(),
                                               VisibleText(v).c_str(), sender.error().c_str());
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
            } else if (!send && a == "--record") {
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
    return parse;
}
