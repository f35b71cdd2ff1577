/*
 * Builds the help texts of the command line tool from two constant tables, one of commands and one
 * of exit statuses, and returns them as strings for the caller to print. The full help walks the
 * command table twice, first for a short list and then for the detailed sections. The help of one
 * command starts from the table entry that the lookup by name returns, and both kinds of help take
 * in the same exit status section. Only the usage error prints by itself, and it hands back the
 * status to exit with.
 */
#include "cli/cli_help.h"

#include "cli/cli_commands.h"
#include "core/platform/version.h"

#include <vector>

namespace {

// One entry per command. Texts are indented by two spaces, options by two and their
// explanations by 24, so that --help reads as a list and the manual page gets one item per option.
const std::vector<CommandHelp> kCommandHelp = {
    {"send", "send MAILING.bvl [options]", "merge and deliver the messages",
     R"(  Merges and delivers one message per active record of the mailing, as the
  Send command of the mailing window does. Progress goes to standard error,
  one line per status text, with the texts of the message boxes; on a
  terminal a last line shows the records done of the active ones and the time
  left. Every run appends to the send log: a line when it starts, one per
  attempt with the server's last reply, and one when it ends. Ctrl-C, SIGTERM
  and SIGHUP stop the run after the current record, like Abort send.
  Afterwards the mailing is written back with its delivered records marked and
  inactive; a record that could not be delivered stays active and unmarked, so
  that a second run sends exactly to the records that are left. Each failed
  attempt's status line says why (the server's reply, or the client's reason:
  connection refused, no such host, a time-out, TLS). A failure that does not
  depend on the recipient (no connection, TLS, the greeting, the sender or the
  login refused) ends the run after that record's attempts; a recipient
  refused for good (5xx) is not tried again. While it runs, each delivered record is written to
  MAILING.bvl.journal at once; if the run is killed, the next open of the
  mailing marks those records before anything else, so none of them is sent
  twice. A mailing that another copy of Brevolin is sending is refused, and so
  is a send whose marks could not be saved (a folder that cannot be written)
  unless --no-save is given.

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
  --pause SECONDS       pause after a failed attempt (default: "Sleep Time",
                        10)
  --rate N              deliver at most N messages a minute, evenly spaced
                        (default: "Messages per minute"; 0 sets no limit)
  --per-connection N    send up to N messages over one connection and login
                        (default: "Messages per connection", 100; 1 gives
                        each message a connection of its own)
  --log FILE            append the run to the send log FILE (default: the
                        "Log File" setting, Brevolin.log in the settings
                        folder; a dry run writes a log only with --log; an
                        empty FILE writes none)
  --on-failure continue|stop
                        answer after a record has failed (default: the
                        "Exception Dialog Default" setting)
  --dry-run DIR         send nothing and change nothing: write each merged
                        message to DIR/00001.eml, DIR/00002.eml, ... with its
                        recipients on an "X-Envelope-To:" first line; DIR
                        must be new or empty
  --dry-run-mbox FILE   the same, all messages in one mbox file (mboxrd: a
                        "From " line before each message, LF line ends, a
                        line beginning with "From " quoted with ">"); FILE
                        must be new or empty
  --no-save             leave the mailing file unchanged
  --skip-invalid        send to the records with a valid address and leave
                        the others as they are
  --test ADDRESS        send one test message instead of the run: the merged
                        message of one record with "[Test] " before its
                        subject, to ADDRESS ("" for the sender address); no
                        record is marked, no journal is kept, the send log
                        gets a "test" line
  --record N            the record of the test message (0-based, in list
                        order; default: the first active one)

  Before the first message the send checks what it can without a server: the
  active records without a valid address (empty, no @, blanks inside) and the
  file inserts that cannot be read (a relative file name is read from the
  mailing's folder). It lists them and sends nothing (exit status 5), unless
  --skip-invalid leaves those records out; a file insert that cannot be read
  always stops it.

  Each run keeps the result per recipient in MAILING.bvl.status (sent or
  failed, with the server's reply), for export-csv --status.
)"},
    {"preview", "preview MAILING.bvl [--record N]", "print the merged messages",
     R"(  Prints subject, sender, recipient and body of the merged message for every
  active record, on standard output.

  --record N            only record N (0-based, in list order), active or not
)"},
    {"check", "check MAILING.bvl", "list what a send would refuse",
     R"(  Prints on standard output what a send checks before its first message: the
  templates' errors with their byte positions, the file inserts that cannot
  be read, and the active records without a valid address, numbered as
  preview --record counts them. Exit status 0 when nothing is wrong, 5
  otherwise.
)"},
    {"new", "new MAILING.bvl", "make a new, empty mailing",
     R"(  Makes a new, empty mailing. It never replaces a file that is there.
)"},
    {"import-records", "import-records MAILING.bvl FILE", "replace the records from a records file",
     R"(  Import Records: replaces the records with those of a records text file
  (header lines "Delimiter:", "Email:" and "Headings:", then one record a
  line), taking its separator, e-mail field and data fields.
)"},
    {"export-records",
     "export-records MAILING.bvl FILE [--header] [--separator C|TAB] [--email-field FIELD]",
     "write the records to a records text file",
     R"(  Export Records: writes the records to a records text file.

  --header              begin the file with the header lines, so that an
                        import takes the separator, e-mail field and data
                        fields back; without it, a first record that would
                        read as a header line is refused
  --separator C         put C between the fields (default: ";"): one
                        punctuation character, or TAB, which the header's
                        "Delimiter:" line carries back
  --email-field FIELD   the e-mail field the header names (default: the
                        mailing's)
)"},
    {"import-csv", "import-csv MAILING.bvl FILE [--sheet NAME|N]",
     "replace records and fields from a CSV file or a spreadsheet",
     R"(  Import CSV: replaces the records and data fields with a CSV file's or a
  spreadsheet's (.xlsx, .ods): the heading row names the fields (a heading
  that a field token cannot name, such as "First Name", becomes one that it
  can, "First_Name"); the separator and the e-mail field are chosen from the
  file.

  --sheet NAME|N        the sheet of a spreadsheet to read, by its name or its
                        number from 1 (default: the first)
)"},
    {"export-csv", "export-csv MAILING.bvl FILE [--active] [--status]", "write the records as CSV",
     R"(  Export CSV: writes the records as CSV with a heading row of the data
  fields.

  --active              only the active records
  --status              add the columns Status (sent, failed, not sent) and
                        Reason (the server's reply, or why there was none),
                        each record's result in the most recent run that
                        dealt with it (kept in MAILING.bvl.status)
)"},
    {"import-message", "import-message MAILING.bvl FILE",
     "take subject and body from a message file",
     R"(  Import Message: takes the subject (from a first "Subject:" line) and the
  body from a message text file.
)"},
    {"export-message", "export-message MAILING.bvl FILE",
     "write subject and body to a message file",
     R"(  Export Message: writes the subject and the body to a message text file.
)"},
    {"sort", "sort MAILING.bvl FIELD [--descending]", "order the records by a data field",
     R"(  Sort Records: orders the records by the data field FIELD.

  --descending          from the last to the first
)"},
    {"discard-deactivated", "discard-deactivated MAILING.bvl",
     "remove the records that are not active",
     R"(  Discard Deactivated Records: removes every record that is not active.
)"},
    {"discard-blank", "discard-blank MAILING.bvl", "remove the records with no field filled",
     R"(  Discard Blank Records: removes every record whose fields are all empty or
  blanks, and says how many.
)"},
    {"deduplicate", "deduplicate MAILING.bvl", "deactivate repeated addresses",
     R"(  Deactivate Duplicate Records: deactivates every record whose e-mail
  address came before in the list, as Send uses the address: without its
  blanks, the domain without case.
)"},
    {"activate", "activate MAILING.bvl [--marked|--unmarked]", "make records active",
     R"(  Activate All Records: every record becomes active; the marks stay.

  --marked              only the marked (delivered) records
  --unmarked            only the records that are not marked
)"},
    {"deactivate", "deactivate MAILING.bvl [--marked|--unmarked]", "make records inactive",
     R"(  Deactivate All Records: every record becomes inactive; the marks stay.

  --marked              only the marked (delivered) records
  --unmarked            only the records that are not marked
)"},
    {"invert", "invert MAILING.bvl [--marked|--unmarked]", "swap active and inactive",
     R"(  Invert All Records: every active record becomes inactive and the other way
  round; the marks stay.

  --marked              only the marked (delivered) records
  --unmarked            only the records that are not marked
)"},
    {"clear-records", "clear-records MAILING.bvl", "remove every record",
     R"(  Clear Records: removes every record.
)"},
    {"set", "set MAILING.bvl [--formatted on|off] [--attach FILE]... [OPTION]...",
     "set the message options: HTML, attachments, Reply-To, Cc, Bcc",
     R"(  Message Options: what every message carries beyond subject and text. An
  empty value clears an option.

  --formatted on|off    the message is written in Markdown and goes as text
                        and HTML (multipart/alternative)
  --attach FILE         attach FILE to every message (repeatable; a relative
                        path is read from the mailing's folder)
  --no-attachments      attach no file to every message (before --attach:
                        replaces the list)
  --attachment-field FIELD
                        the data field whose value names each record's own
                        files (";" or "," between them)
  --reply-to ADDRESS    the Reply-To address of every message
  --cc-field FIELD      the data field with each record's Cc addresses
                        (header and envelope)
  --bcc-field FIELD     the data field with each record's Bcc addresses
                        (envelope only, in no header)
)"},
    {"show", "show MAILING.bvl", "print the message options",
     R"(  Prints the mailing's message options, one a line.
)"},
    {"help", "help [COMMAND]", "print this help, or that of one command",
     R"(  Prints this help, or that of one command.
)"},
};

// One entry of the exit status section. The text has no newline at its end, since exitStatusText()
// adds it; a text that runs over two lines holds its own line break in the middle.
struct ExitStatusHelp {
    int status;
    const char* text;
};

// The numbers come from the kExit constants, so renumbering one in cli_commands.h changes the help
// with it. Entries are printed in the order they have here. The second line of a long text starts
// with five spaces because exitStatusText() puts two spaces, the status and two more spaces before
// the first line. A status of two digits would push its first line one column to the right of its
// continuation.
const ExitStatusHelp kExitStatusHelp[] = {
    {kExitOk, "done: every active record was delivered (send), the preview was printed,\n"
              "     the mailing was changed and written"},
    {kExitNotAllSent, "not all sent: a record failed, or the run was stopped or aborted"},
    {kExitUsage, "usage: the command line is wrong"},
    {kExitBadMailing, "file: the mailing or another file could not be read or written"},
    {kExitSettings, "settings: no server or sender to send with, or a login that cannot be "
                    "used"},
    {kExitCheckFailed, "check: an active record has no valid address, a file insert cannot be\n"
                       "     read, or a template holds an error (send, check)"},
    {kExitNothingToSend, "nothing to send: the mailing has no active record (send)"},
};

// Makes one block that begins with a heading and ends with a newline. fullHelpText() relies on
// that final newline: it adds one more to get a blank line before the note on the streams.
std::string exitStatusText() {
    std::string text = "Exit status:\n";
    // For status 2 this gives "  2  usage: the command line is wrong". The std::string from
    // std::to_string makes each + in the chain join text.
    for (const ExitStatusHelp& e : kExitStatusHelp)
        text += "  " + std::to_string(e.status) + "  " + e.text + "\n";
    return text;
}

// Only the full help prints this; the help of a single command stops after the exit statuses.
// runCheckCommand() keeps to the same split: its report goes to the stream it is given, the
// message about a recovered journal to standard error.
const char* const kStreams =
    "Results (a preview, the counts of an import) go to standard output; progress,\n"
    "warnings and errors to standard error.\n";

} // namespace

// The name has to match in full and in case: "send" is found, "Send" and "sen" are not, and an
// empty name gives null. The result points into the constant table, so the caller does not own it,
// and it stays valid as long as the table does, which is to the end of the program.
const CommandHelp* findCommandHelp(const std::string& name) {
    // The comparison is between a std::string and a C string, so it looks at the characters and
    // not at addresses. If two entries had the same name, the first would be found.
    for (const CommandHelp& c : kCommandHelp)
        if (name == c.name)
            return &c;
    return nullptr;
}

// Puts the parts together in a fixed order: usage, list of commands, one section per command, exit
// statuses, streams. Nothing is wrapped here, so the line breaks typed into the tables are the
// ones the user sees, and a text that is too wide has to be broken in its table entry.
std::string fullHelpText() {
    // The usage lines are fixed text and do not come from the table, so a change to the general
    // form of the command line has to be made here as well. The last line is the heading of the
    // list that the first loop appends, so it has to stay last.
    std::string text = "Usage: brevolin-cli COMMAND MAILING.bvl [ARGUMENT...] [OPTION...]\n"
                       "  or:  brevolin-cli help [COMMAND]\n"
                       "  or:  brevolin-cli --help | --version\n"
                       "Works on a Brevolin mailing (.bvl file) without the window: sends it,\n"
                       "previews it and runs the mailing window's record and message commands on\n"
                       "it. A command that changes the mailing writes it back, as Save would.\n"
                       "\n"
                       "Commands (brevolin-cli help COMMAND tells more):\n";
    // The list: a synopsis and its summary on one line, or the summary on the next one.
    constexpr std::size_t kColumn = 36;
    for (const CommandHelp& c : kCommandHelp) {
        std::string line = std::string("  ") + c.synopsis;
        // A summary starts 36 characters from the left edge, with at least two spaces after the
        // synopsis. "preview MAILING.bvl [--record N]" has 32 characters, 34 with the indent, and
        // 34 + 2 is exactly 36, so its summary still shares the line. The synopsis of sort has 37,
        // 39 with the indent, so its summary goes on the next line after 36 spaces. The test also
        // keeps kColumn - line.size() from wrapping round below zero, which would ask for a huge
        // string.
        line += line.size() + 2 <= kColumn ? std::string(kColumn - line.size(), ' ')
                                           : "\n" + std::string(kColumn, ' ');
        text += line + c.summary + "\n";
    }
    // The leading newline leaves a blank line before each synopsis, because what stands before it,
    // the list or the previous text, ends with a newline. Each text in the table therefore has to
    // end with one too, which the raw strings do by closing on a line of their own.
    for (const CommandHelp& c : kCommandHelp)
        text += std::string("\n") + c.synopsis + "\n" + c.text;
    text += "\n" + exitStatusText() + "\n" + kStreams;
    return text;
}

// Takes an entry and not a name, so the caller has to deal with a null from findCommandHelp()
// before it gets here. The result is the command's section of the full help with "Usage:
// brevolin-cli" before the synopsis; the summary is left out, as it only serves the list.
std::string commandHelpText(const CommandHelp& command) {
    return std::string("Usage: brevolin-cli ") + command.synopsis + "\n" + command.text + "\n" +
           exitStatusText();
}

// Goes through the table in its order, from send to help, so a command without an entry would not
// be offered by the completion. Each name is followed by a newline, the last one too, and there is
// no heading or indent that a reader of the lines would have to strip.
std::string commandNamesText() {
    std::string text;
    for (const CommandHelp& c : kCommandHelp)
        text += std::string(c.name) + "\n";
    return text;
}

// The std::string at the start makes each + join text even where a version constant is a plain
// character array. The newline is part of the result, so it can be printed as it is.
std::string versionText() {
    return std::string("brevolin-cli (Brevolin) ") + kBrevolinVersion + " Build " + kBrevolinBuild +
           "\n";
}

// Printing the message and choosing the status happen in one place, so a caller can end with
// "return usageError(...)". It does not end the process itself: the caller still has to pass the
// returned status on.
int usageError(const std::string& mistake, std::FILE* err) {
    // The mistake is an argument of the format and not the format itself, because such a text may
    // quote the command line: a percent sign in it is printed as typed instead of being read as a
    // conversion.
    std::fprintf(err, "brevolin-cli: %s\nTry 'brevolin-cli --help'.\n", mistake.c_str());
    return kExitUsage;
}
