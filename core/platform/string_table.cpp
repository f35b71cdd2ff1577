/*
 * Keeps the program's user-visible texts in one compile-time array and hands them out by number.
 * The array is checked for duplicate numbers while compiling; the first lookup copies it into a
 * sorted map, which later lookups share and which does not change again. LoadString returns a text
 * as it is stored, hasString tells whether a number exists, and promptPart cuts a text at its
 * first line feed. formatString does not touch the table: it fills in the printf conversions that
 * many texts carry, so a caller looks a text up first and then passes it as the format. No set-up
 * call is needed before the first lookup.
 */
#include "core/platform/string_table.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <map>

namespace {

// Every numbered text of the program. Command prompts hold the status-bar text, a line feed and
// the tool tip. Two texts with one number do not build (see below).
struct Texts {
    // A number and a plain pointer can be part of a constant expression, which numbersAreUnique
    // depends on because it runs inside the compiler. A std::string member would stand in the way:
    // a string that owns heap memory cannot live on in a constexpr object. The std::string copies
    // are therefore made later, in table().
    struct Text {
        // The key for the lookups. It has to be new in the whole list, not just within its group,
        // because groups do not own a closed range: 33603 stands between 32901 and 32902, and
        // 32962 follows 32993. A number that is not listed is no error at run time; LoadString
        // answers it with an empty string.
        UINT id;
        // Points at a string literal, which lives as long as the program, so nobody frees it. It
        // is read up to its first NUL byte when table() makes the std::string, so a "\0" written
        // inside a literal would cut the text there.
        const char* text;
    };
    // The order of the entries has no effect on a lookup, since table() sorts them by number. Long
    // texts are split into adjacent literals, which the compiler joins without adding anything, so
    // the blank between two words has to stand inside one of the pieces. The conversions are a
    // contract with the code that formats the text: changing "%zu" to "%d", or swapping two of
    // them, means changing the arguments there too. A literal percent sign in a text meant for
    // formatString is doubled, as in 32785, where '%%>' comes out as '%>'.
    static constexpr Text entries[] = {
        // Titles and document strings.
        {128, "Brevolin"},
        {129, "\nMessage\nBrevolin\nBrevolin Files (*.bvl)\n.BVL\nBrevolin.Document\nBrevolin "
              "Document"},
        // Messages.
        {10000, "A file exception occured."},
        {10003, "Could not initialize the mail mutex."},
        {10005, "Could not send the mail (no mutex available)."},
        {10006, "Send aborted at user request"},
        {10009, "Records list"},
        {10010, "Fields separator"},
        {10014, "Email field"},
        {10017, "Fields list"},
        // Mailing commands.
        {20000, "Set the send options\nSend Options"},
        {20001, "Send to the current destinations list\nSend"},
        {20002, "Select the message view font\nSelect Font"},
        {20003, "Abort the running send\nAbort send"},
        {20004, "Set all records to green\nActivate Records"},
        {20005, "Set all records to red\nDeactivate Records"},
        {20006, "Togle 'red/green' status of recods\nInvert Records"},
        {20007, "Deactivate Duplicate Records\nDeactivate Duplicate Records"},
        {20008, "Send the message of the selected record to one address, as a test\nSend Test "
                "Message"},
        {20010, "Set what every message carries: HTML, attachments, Reply-To, Cc and Bcc\n"
                "Message Options"},
        {32771, "Import message and subject\nImport message"},
        {32772, "Import records from a database\nImport records"},
        {32773, "Export message and subject\nExport message"},
        {32774, "Export records to a database\nExport records"},
        {32775, "Insert preformatted text"},
        {32777, "No email field selected"},
        {32779, "The Field Delimiter must not be empty."},
        {32782, "Message Sent!"},
        {32785, "Enclosing '%%>' missing, at position %d. %s"},
        {32786, "Sort record list"},
        {32787, "Wrong field name, at position %d (%s)."},
        {32789, "Discard deactivated records from record list"},
        {32790, "Discard blank records from record list"},
        {32791, "Wrong zone definition, at position %d (%s)."},
        {32794, "Message sent, but not to all selected destinations."},
        {32796, "Error while sending the message.."},
        {32798, "Insert field"},
        {32799, "The subject field"},
        {32800, "The message field"},
        {32801, "Token error at position %d. %s"},
        {32802, "(none)"},
        {32806, "Conditional insert field, text or file"},
        {32807, "Insert file"},
        {32808, "White space in token, at position %d (%s)."},
        {32809, "The Field Separator of the export must not be empty."},
        {32810, "Closing quote missing in a conditional insert, at position %d. %s"},
        {32811, "The first record begins with \"Delimiter:\", \"Email:\" or \"Headings:\", so "
                "importing the file again would take it for a header line and lose it.\n\n"
                "Export with the header?"},
        // Sending.
        {32950, ", waiting for an answer"},
        {32951, "The file of the insert at position %d cannot be read: %s."},
        {32952, "no address"},
        {32953, "no @ in the address"},
        {32954, "blanks inside the address"},
        {32955, "%zu of the %zu active records have no valid address:"},
        {32956, "  record %d: '%s' (%s)"},
        {32957, "  ... and %zu more"},
        {32958, "Body: "},
        {32959, "Subject: "},
        {32960, "Send to the other %d records and leave these as they are?"},
        {32961, "No message was sent: no active record has a valid address."},
        {32970, "no such host: %s"},
        {32971, "connection refused by %s"},
        {32972, "no connection to %s within %d s (time-out)"},
        {32973, "'%s' is no server name"},
        {32974, "no connection to %s (error %d)"},
        {32975, "no reply within %d s (time-out)"},
        {32976, "the server closed the connection"},
        {32977, "the server's reply was too long"},
        {32978, "the server's reply did not come whole"},
        {32979, "the socket library could not be loaded"},
        {32980, "this machine's host name cannot be had"},
        {32985, "There is no active record to send."},
        {32986, "No message was sent: %s."},
        {32987, "Sending stopped after %d messages: %s."},
        {32988, "1 record could not be sent; it is still active, and Send tries it again."},
        {32989, "%d records could not be sent; they are still active, and Send tries them again."},
        {32990, "Records left out for want of a valid address: %d."},
        {32991, "%d messages written to %s"},
        {32992, "Writing the message to %s, %d written"},
        {32993, "The records not sent are still active, and Send tries them again."},
        {32962, "No message was sent: the message would go out without the text of these file "
                "inserts. Correct their file names, or remove them."},
        // Attachments of the message options.
        {33600, "These files cannot be attached:"},
        {33601, "No message was sent: every message would go out without these files."},
        {33602, "The records that name these files fail and stay active. Send to the others?"},
        // CSV import and export.
        {32830, "Import records from a CSV file\nImport CSV"},
        {32831, "Export records to a CSV file\nExport CSV"},
        {32832, "The CSV file holds no heading row."},
        {32833,
         "This file is a ZIP archive, not text. Import CSV reads .xlsx and .ods spreadsheets; "
         "any other file: open it in its program, save it as CSV and import that file."},
        {32834, "Every character that could separate the fields occurs in the CSV file."},
        {32835, "Records imported from the CSV file: %lld."},
        {32836, "Rows with fewer fields than the heading row, kept as they are: %lld (the first is "
                "row %lld)."},
        {32837, "Rows with more fields than the heading row, kept as they are: %lld (the first is "
                "row %lld)."},
        {32838,
         "Fields holding a line break, joined with a blank: %lld (the first is in row %lld)."},
        {32839, "The quote opened in row %lld is never closed: its field runs to the end of the "
                "file."},
        {32840, "Empty rows left out: %lld (the first is row %lld)."},
        {32841, "Empty headings named after their column: %lld (the first is %s)."},
        {32842, "The file is not valid UTF-8; it was read as Windows-1252."},
        {32843, "Records imported from the CSV file: %lld; separator %s, e-mail field %s."},
        {32900, "This file is an OLE compound file (an .xls spreadsheet, for instance), not text. "
                "Open it in its spreadsheet program, save it as CSV and import that file."},
        {32901, "This file is UTF-16 text: save it as CSV in UTF-8 and import that file."},
        {33603, "This file holds NUL bytes, which no text file holds: save it as CSV in UTF-8 and "
                "import that file."},
        {32902, "The e-mail field is %s: its heading names addresses and %lld of its %lld values "
                "are addresses."},
        {32903, "The e-mail field is %s: %lld of its %lld values are addresses."},
        {32904, "No e-mail field: no column holds mostly addresses."},
        {32905, "The column %s was not taken as the e-mail field: only %lld of its %lld values "
                "are addresses."},
        {32906, "Records imported: %lld; separator %s, e-mail field %s."},
        {32907, "Blank rows left out: %lld (the first is line %lld)."},
        {32908, "The field separator is one character: a punctuation character such as ; , | or "
                "TAB."},
        {32909, "Blank records discarded: %d."},
        {32910, "Deactivated records discarded: %d."},
        {32911, "Cannot read the file '%s': %s."},
        {32913, "A send of %s was interrupted after it had delivered %zu record(s): this preview "
                "leaves them out, and only this preview; the mailing and its journal %s are "
                "unchanged (the next open of the mailing applies the journal)."},
        {32914, "The mailing has no data field '%s'; its data fields are: %s."},
        {32915, "The mailing '%s' has unsaved changes, so its file was left as it was; the records "
                "delivered are kept in '%s' until you save it."},
        // Spreadsheets read by Import CSV.
        {32870, "The file is named as a spreadsheet but is not one: it is no ZIP package."},
        {32871, "The spreadsheet is damaged: its part %s is missing."},
        {32872, "The spreadsheet is damaged: its part %s cannot be unpacked (ZIP error %d)."},
        {32873, "The spreadsheet cannot be read: %s, line %lld: %s"},
        {32874, "The spreadsheet holds no sheet to import."},
        {32875, "a sheet of the workbook names no part of the file"},
        {32876, "a cell refers to shared string %s, which the file does not hold"},
        {32877, "the cell reference %s is not a valid one"},
        {32878, "row %lld is out of order or past the last row a sheet can have"},
        {32879, "in row %lld, column %lld is out of order or past the last column a sheet can "
                "have"},
        {32880, "the sheet spreads over more than %lld cells, too many to import"},
        {32881, "Records imported from the sheet %s: %lld."},
        {32882, "Empty rows left out: %lld (the first is row %lld)."},
        {32883, "Records imported from the sheet %s: %lld; separator %s, e-mail field %s."},
        {32884, "The sheet %s holds no heading row."},
        {32885, "Headings renamed to serve as field names in the template: %s."},
        {32886, "The spreadsheet holds no sheet %s; its sheets are: %s."},
        {32887, "The spreadsheet's part %s unpacks to more than %lld MB, too much to import."},
        // The result per recipient and the test message.
        {32890, "The send status %s cannot be read: %s."},
        {32891, "The file %s is not a send status file."},
        {32892, "no reply from the server (%s failed)"},
        {32893, "[Test] "},
        {32894, "Test message sent to %s."},
        {32895, "The test message to %s could not be sent: %s"},
        {32896, "There is no address to send the test message to: give one, or set the sender "
                "address in Send Options."},
        {32897, "Sending a test message to %s"},
        {32898, "The mailing has no record to merge the test message with."},
        {32899, "The message merged with record %d (%s), as a check before the send. No record "
                "changes."},
        {32949, "no address"},
        {33271, "Found in record %d, field %d (%s), at character %lld."},
        {33272, "Found in record %d, at character %lld."},
        {33273, "Found in record %d, field %d, at character %lld."},
        // The application framework's own texts.
        {57344, "Brevolin"},
        {57345, "For Help, press F1"},
        {57600, "Create a new document\nNew"},
        {57601, "Open an existing document\nOpen"},
        {57602, "Close the active document\nClose"},
        {57603, "Save the active document\nSave"},
        {57604, "Save the active document with a new name\nSave As"},
        {57606, "Change the printing options\nPage Setup"},
        {57607, "Print the active document\nPrint"},
        {57609, "Display full pages\nPrint Preview"},
        {57616, "Open this document"},
        {57617, "Open this document"},
        {57618, "Open this document"},
        {57619, "Open this document"},
        {57634, "Copy the selection and put it on the Clipboard\nCopy"},
        {57635, "Cut the selection and put it on the Clipboard\nCut"},
        {33500, "The configuration folder %s can be changed by other users (its mode is %04o), "
                "so the mail server, the sender and the send log it names cannot be trusted. "
                "Nothing was sent. Mend it with: chmod go-w %s"},
        {33501, "The settings file %s can be changed by other users (its mode is %04o), so the "
                "mail server, the sender and the send log it names cannot be trusted. Nothing "
                "was sent. Mend it with: chmod go-w %s"},
        {33502, "The configuration folder %s belongs to another user (uid %u), so the mail "
                "server, the sender and the send log it names cannot be trusted. Nothing was "
                "sent. Mend it as root with: chown %s %s"},
        {33503, "The settings file %s belongs to another user (uid %u), so the mail server, the "
                "sender and the send log it names cannot be trusted. Nothing was sent. Mend it as "
                "root with: chown %s %s"},
        {33504, "The send log %s cannot be written (%s); the send goes on without it."},
        {33505, "it is a symbolic link"},
        {33506, "it belongs to another user"},
        {33507, "it is not a regular file"},
        {33508, "The file %s beside the mailing is not taken as a send journal: %s. No record was "
                "marked from it and it was left alone; remove it when no send of yours was cut "
                "short."},
        {33509, "other users can change it"},
        {33512, "The send stopped: %s."},
        {33520, "it is empty"},
        {33521, "it holds a line break"},
        {33522, "it holds a NUL byte"},
        {33523, "it holds a control character"},
        {33524, "it holds a blank"},
        {33525, "it holds '<' or '>'"},
        {33526, "it has no '@'"},
        {33527, "it has more than one '@'"},
        {33528, "it has nothing before or after its '@'"},
        {33529, "it is neither ASCII nor UTF-8 text"},
        {33530, "the name before it holds a line break, a control character, '<' or '>'"},
        {33531, "The sender address %s is not an e-mail address: %s. Nothing was sent; correct "
                "it in Send Options."},
        {33532, "--sender %s is not an e-mail address: %s"},
        {33533, "The sender address is not an e-mail address: %s. Give it as name@example.org "
                "or as Name <name@example.org>."},
        {33534, "not an e-mail address"},
        {33535, "not an e-mail address: %s (%s); nothing was sent to this record"},
        {33536, "it is longer than 254 bytes"},
        {33537, "its part before the '@' is not ASCII, which only a server that offers "
                "SMTPUTF8 takes"},
        {33538, "its domain cannot be written in ASCII (%s)"},
        {33539, "The mail server %s cannot take the address %s: %s."},
        {33540, "Merge errors met again for %s: %d (the first: %s)"},
        {33550, "The mail server set a limit (%s): %s is tried again on a new connection in %d s."},
        {33541, "Merge errors met again in this send: %d, each shown once (the first: %s); the "
                "send log lists them."},
        {33560, "The mail settings could not be written to %s."},
        {33561, "The settings could not be written to %s."},
        {57636, "Find the specified text"},
        {57637, "Insert Clipboard contents\nPaste"},
        {57641, "Replace the specified text"},
        {57643, "Undo the last action\nUndo"},
        {57649, "Arrange icons at the bottom of the window\nArrange Icons"},
        {57650, "Arrange windows so they overlap\nCascade Windows"},
        {57651, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {57664, "Display program information, version number and copyright\nAbout"},
        {57665, "Quit the application; prompts to save documents\nExit"},
        {57667, "List Help topics\nHelp Topics"},
        {57669, "Display help for clicked buttons, menus and windows\nHelp"},
        {59137, "CAP"},
        {59138, "NUM"},
        {59139, "SCRL"},
        {59392, "Show or hide the toolbar\nToggle ToolBar"},
        {59393, "Show or hide the status bar\nToggle StatusBar"},
        {61699, "Save changes to %s?"},
        // The warning of a send status that cannot be written (its file, "%s").
        {33646, "The send status %s cannot be written; the send goes on without it."},
        // A password that Send Options could not remove from where it is kept (the user and the
        // server, "%s").
        {33759, "The password of the user %s on %s could not be removed from where it is kept."},
        // The titles of the Find and Replace sheet, by its first page, and of the font dialog.
        {33756, "Find/Replace"},
        {33757, "Replace/Find"},
        {33758, "Font"},
        // brevolin-cli: the password file, help and the mailing it cannot open (the file, command
        // or mailing and the reason, "%s"; a count, "%zu").
        {33880, "cannot read the password file '%s': %s"},
        {33881,
         "the password file '%s' may be read by others; make it readable only by you (chmod 600)"},
        {33882, "cannot read the password file '%s'"},
        {33883, "no password for the user %s: set BREVOLIN_SMTP_PASSWORD, give --password-file "
                "FILE or keep one in Send Options"},
        {33884, "help takes one command, not %zu"},
        {33885, "no help for '%s': there is no such command"},
        {33886, "unknown option '%s'; a command comes first"},
        {33887, "cannot open the mailing '%s': %s"},
        // brevolin-cli: what check says, why a send is refused after it, and why a dry run cannot
        // write (the folder or file and the system's reason, "%s"; counts, "%d").
        {33870, "%d active records, each with a valid address; the templates hold no error."},
        {33871, "no message was sent. Give --skip-invalid to send anyway: the records that name "
                "these files fail and stay active."},
        {33872, "no message was sent. Give --skip-invalid to send to the other %d records and "
                "leave these as they are, or correct them (brevolin-cli check lists them all)."},
        {33873, "these are left as they are; sending to the other %d."},
        {33874, "cannot write '%s'"},
        {33875, "cannot create the folder '%s'"},
        {33876, "the folder '%s' is not empty: give --dry-run a new or empty folder"},
        {33877, "the file '%s' is not empty: give --dry-run-mbox a new or empty file"},
        {33878, "cannot create the file '%s': %s"},
        // brevolin-cli: what preview and send say (the mailing, the reasons, the subject or body,
        // "%s"; record numbers and counts, "%lld" and "%zu").
        {33850, "Template error in the %s at byte position %zu."},
        {33851, "subject"},
        {33852, "body"},
        {33853, "--record %lld: the mailing has %zu records (0 to %zu)"},
        {33854, "--- Record %zu\nSubject: %s\nSender: %s\nRecipient: %s\n\n%s"},
        {33855, "the mailing has %zu records (0 to %zu)"},
        {33856, "no SMTP server to send with: give --server or set it in Send Options"},
        {33857, "no sender address to send with: give --sender or set it in Send Options"},
        {33858, "the mailing '%s' is being sent by another copy of Brevolin; try again when that "
                "send has ended"},
        {33859, "the mailing '%s' is being sent by another copy of Brevolin now"},
        {33860, "the marks of delivered records could not be kept for the mailing '%s': %s. "
                "Nothing was sent. Give --no-save to send without keeping them."},
        {33861, "Error while sending to '%s'. Continue? %s"},
        {33862, "Yes"},
        {33863, "No"},
        {33865, "cannot write the mailing '%s' back: %s. The records delivered are kept in '%s' "
                "and are marked when the mailing is opened next."},
        // brevolin-cli: what the mailing commands report (counts, "%d" and "%zu"; files, sheets,
        // fields and options, "%s") and why they refuse a command line.
        {33820, "imported %zu records and %zu data fields; separator \"%s\", e-mail field %s"},
        {33821, "--sheet is for spreadsheets (.xlsx, .ods); this file is read as CSV"},
        {33822, "the file holds %zu sheets; importing the first, %s (--sheet chooses)"},
        {33823, "the first record begins like a header line (Delimiter:, Email: or Headings:), so "
                "an import would take it for one; export with --header"},
        {33824, "discarded %d records"},
        {33825, "set needs at least one option"},
        {33826, "--formatted takes on or off, not '%s'"},
        {33827, "--attach needs a file"},
        {33828, " marked"},
        {33829, " unmarked"},
        {33830, "activated %d%s records"},
        {33831, "deactivated %d%s records"},
        {33832, "inverted %d%s records"},
        {33834, "cleared %zu records"},
        {33835, "%s (%s takes: %s)"},
        {33836, "new takes one mailing file"},
        {33837, "'%s' exists already; nothing was written"},
        {33838, "cannot write '%s': %s"},
        {33839, "give --marked or --unmarked, not both"},
        {33840, "--sheet needs a sheet's name or number"},
        {33841, "%s needs a value (an empty one clears it)"},
        {33842, "--separator needs a character"},
        {33843, "--email-field needs a field name"},
        {33844, "unknown option '%s'"},
        {33845, "missing mailing file"},
        {33846, "missing argument"},
        {33847, "one argument too many: '%s'"},
        {33848, "cannot save the mailing '%s': %s"},
        // brevolin-cli: why a command line is refused (the option, command, value or mailing,
        // "%s").
        {33800, "no command given"},
        {33801, "unknown command '%s'"},
        {33802, "%s needs a value"},
        {33803, "--security takes none, starttls or tls, not '%s'"},
        {33804, "the password is never taken from the command line: set BREVOLIN_SMTP_PASSWORD or "
                "give --password-file FILE"},
        {33805, "%s needs a whole number, not '%s'"},
        {33806, "--rate needs a number of messages a minute from 0 on, not '%s'"},
        {33807, "--per-connection needs a number of messages from 1 on, not '%s'"},
        {33808, "--on-failure takes continue or stop, not '%s'"},
        {33809, "give --dry-run or --dry-run-mbox, not both"},
        {33810, "--record needs a record number from 0 on, not '%s'"},
        {33811, "unknown option '%s' for %s"},
        {33812, "more than one mailing given ('%s' and '%s')"},
        {33813, "%s needs a mailing file"},
        {33814, "--record is for a test message: give --test ADDRESS"},
        {33815, "give --test or a dry run, not both"},
        // The windows' status and title texts: a field preview's walk (the record, "%s"), the
        // sending mailing's title (its title, "%s", and the counts, "%d"), and what Find and
        // Replace found (the record's or field's number, "%d"; the text looked for, "%s").
        {33745, "Checking %s"},
        {33746, "%s (%d of %d)"},
        {33747, "Found in the subject."},
        {33748, "Found in the message."},
        {33749, "Found in record %d."},
        {33750, "Found in data field %d."},
        {33751, "Reached the end, continued from the beginning. "},
        {33752, "Replaced 1 occurrence."},
        {33753, "Replaced %d occurrences."},
        {33754, "Cannot find \"%s\"."},
        {33755, "Replaced. No further occurrence."},
        // Send Options: the answers the exception dialog may default to and the security choices;
        // its refusals, the password's place (the file, "%s") and the file dialogs' titles and
        // filters.
        {33720, "Yes (continue)"},
        {33721, "No (stop)"},
        {33722, "None"},
        {33723, "STARTTLS (submission port 587)"},
        {33724, "TLS from the first byte (port 465)"},
        {33725, "The mail server and the sender address may hold at most 255 bytes each."},
        {33726, "The user name may hold at most 255 bytes."},
        {33727, "(kept; type a new one to change it)"},
        {33728, "The password is kept in the desktop's key store."},
        {33729, "No key store runs on this desktop: the password is kept in the file %s, which "
                "only you can read."},
        {33730, "The password could not be stored; it has to be typed again next time."},
        {33731, "Log File"},
        {33732, "CA File"},
        {33733, "Log Files (*.log)"},
        {33734, "Text Files (*.txt)"},
        {33735, "All Files (*.*)"},
        {33736, "Certificates (*.pem *.crt)"},
        {33737, "All Files (*)"},
        {33738, "CSV Files and Spreadsheets (*.csv *.xlsx *.ods)"},
        {33739, "CSV Files (*.csv)"},
        {33740, "Save As"},
        {33741, "Input File"},
        {33742, "Attach to every message"},
        {61712, "Please enter an integer."},
        {61719, "Please enter a positive integer."},
        // The send command's boxes: the mailing ("%s"), why it could not be written back or keep
        // its journal, and the journal ("%s").
        {33710, "The mailing '%s' could not be written back: %s. The records delivered are kept in "
                "'%s' and are marked when the mailing is opened next."},
        {33711, "The mailing '%s' is being sent by another copy of Brevolin; try again when that "
                "send has ended."},
        {33712, "The marks of delivered records could not be kept for the mailing '%s': %s. "
                "Nothing was sent. Save the mailing in a folder you can write to, then send it."},
        {33713, "The mailing '%s' is being sent by another copy of Brevolin now."},
        {33714, "Please provide the required information!"},
        {33715, "The mailing '%s' is still being sent. Brevolin can quit once the send has ended; "
                "choose Abort send to end it after the current record."},
        {33716, "The mailing '%s' is still being sent. It can be closed once the send has ended; "
                "choose Abort send to end it after the current record."},
        {33717, "The mailing %s is being sent by another copy of Brevolin. Save it under another "
                "name, or once that send has ended."},
        // Files that cannot be read or written: the file and the system's reason ("%s"); why a file
        // insert cannot be read, and the file with that reason ("%s").
        {33695, "Cannot read attachment %s: %s"},
        {33696, "Cannot write %s: %s."},
        {33697, "no file named"},
        {33698, "the name holds a NUL byte"},
        {33699, "not a regular file"},
        {33700, "'%s' (%s)"},
        // Why the bytes of a mailing file cannot be read as its items.
        {33692, "the file ends too early"},
        {33693, "a text is longer than the rest of the file"},
        {33694, "a wide text is longer than the rest of the file"},
        // A mailing file that cannot be read or written: the reason and where in the file ("%s"),
        // the counts read ("%d"), an item's number of all ("%zu"), the file and the system's reason
        // ("%s").
        {33670, "The file is damaged or is not a Brevolin mailing: %s (%s)."},
        {33671, "%zu of %zu"},
        {33672, "The mailing has more records or fields than a mailing file can hold."},
        {33673, "The mailing has more attachments than a mailing file can hold."},
        {33674, "A text of the mailing is too long for a mailing file."},
        {33675, "the subject"},
        {33676, "the message"},
        {33677, "the e-mail field"},
        {33678, "the field separator"},
        {33679, "the number of records"},
        {33680, "a count of %d records is more than the rest of the file can hold"},
        {33681, "record %s"},
        {33682, "the number of data fields"},
        {33683, "a count of %d data fields is more than the rest of the file can hold"},
        {33684, "data field name %s"},
        {33685, "the file ends inside them"},
        {33686, "the message options"},
        {33687, "message options of version %d, which this program does not know"},
        {33688, "a count of %d attachments is more than the rest of the file can hold"},
        {33689, "%s, attachment %s"},
        {33690, "Cannot open %s: %s."},
        {33691, "Cannot read %s: %s."},
        {33990, "The order to store the records in is not one of the mailing's."},
        {33991, "no attempt was made: the retry count is 0"},
        // The message options: their lines as brevolin-cli show lists them (the value, "%s"), and
        // why a set of them is refused (the field or address, "%s").
        {33650, "Formatted: on"},
        {33651, "Formatted: off"},
        {33652, "Attachments:"},
        {33653, "Attachment field: %s"},
        {33654, "Reply-To: %s"},
        {33655, "Cc field: %s"},
        {33656, "Bcc field: %s"},
        {33657, "The attachment field '%s' is not a data field of this mailing."},
        {33658, "The Cc field '%s' is not a data field of this mailing."},
        {33659, "The Bcc field '%s' is not a data field of this mailing."},
        {33660, "The Reply-To address '%s' is not one e-mail address (name@domain, no blanks)."},
        {33661, "An attachment has no file name."},
        // A send's progress as the console and the window show it: records done of all ("%d"), the
        // time left ("%s"); and the warning of a send log that cannot be written ("%s").
        {33643, "%d of %d"},
        {33644, ", %s left"},
        {33645, "The send log %s cannot be written; the send goes on without it."},
        // The send's progress in the status bar: the counters ("%4d"), the retry ("%2d"), the
        // address and the counters ("%s"), and why the latest attempt failed ("%s").
        {33623, "%4d msg. sent %4d msg. failed "},
        {33624, "%2dst retry"},
        {33625, "%2dnd retry"},
        {33626, "%2drd retry"},
        {33627, "%2dth retry"},
        {33628, "Sending to %s%s"},
        {33629, " (%s)"},
        // The send journal: why a send cannot keep one (the file or folder and the system's reason,
        // "%s"), and what an open found in one left beside a mailing (the mailing or journal, "%s";
        // the counts, "%zu").
        {33630, "the mailing file cannot be written (%s)"},
        {33631, "its folder %s cannot be written (%s)"},
        {33632, "the journal of an earlier send, %s, is still there"},
        {33633, "the send journal %s cannot be created (%s)"},
        {33634, "the send journal %s cannot be written (%s)"},
        {33635, "The file %s beside the mailing is not a send journal that this program can read; "
                "it was left alone."},
        {33636, "A send of %s was interrupted after it had delivered %zu record: it is marked as "
                "delivered and made inactive now."},
        {33637, "A send of %s was interrupted after it had delivered %zu records: they are marked "
                "as delivered and made inactive now."},
        {33638, " %zu delivered record is no longer in the mailing."},
        {33639, " %zu delivered records are no longer in the mailing."},
        {33640, " The journal %s is kept until the mailing is saved."},
        {33641, " The mailing could not be saved (%s), so the journal %s is kept."},
        {33642, " The mailing was saved and the journal %s removed."},
        // The boxes of a socket library that cannot be loaded, or lacks an entry point (its name,
        // "%s").
        {33621, "Couldn't load either 'GWINSOCK.DLL' or 'GENSOCK.DLL'\nInstall one of these in "
                "your path."},
        {33622, "couldn't getprocaddress for %s"},
        // The SMTP session's own refusals: the socket library's file, the server, the user, the CA
        // file, the message's size and the server's limit in bytes, the library's reason ("%s"),
        // the server's reply code ("%d").
        {33610, "The socket library '%s' offers no TLS, which the security setting needs. Nothing "
                "was sent."},
        {33611, "The mail server %s does not offer STARTTLS, which the security setting requires. "
                "Nothing was sent."},
        {33612, "A login is sent only over TLS: choose STARTTLS or TLS as the security for the "
                "mail server %s, or leave the user name empty."},
        {33613, "No password is set for the user %s."},
        {33614, "The mail server %s refused the login for the user %s (%d). Sending stops here; "
                "check the user name and password in Send Options."},
        {33615, "The mail server %s offers no login this program knows (PLAIN or LOGIN)."},
        {33616,
         "The message is %s bytes, more than the mail server takes (%s bytes). It was not sent."},
        {33617,
         "The certificate of the mail server %s failed verification (%s). Nothing was sent. Check "
         "the server name, or name the CA file that signed the certificate in Send Options."},
        {33618, "The CA file '%s' cannot be read. Nothing was sent."},
        {33619, "No TLS connection to the mail server %s could be set up. Nothing was sent."},
        {33620, "No TLS connection to the mail server %s could be set up: %s. Nothing was sent."},
    };
};

// Compares every pair of entries and reports false at the first two that share a number. Being
// constexpr, it can be evaluated in the static_assert below, so it costs nothing at run time. The
// work grows with the square of the table: twice the entries mean about four times the
// comparisons, which matters because compilers limit how many steps a constant evaluation may
// take.
constexpr bool numbersAreUnique() {
    // This has to stay a reference to the array. Copied into a plain auto, the array would decay
    // to a pointer, and std::size, which reads the bound from the type, would no longer compile.
    const auto& t = Texts::entries;
    // The inner loop starts one past the outer one, so an entry is not compared with itself and a
    // pair is looked at once. With three entries the pairs are (0,1), (0,2) and (1,2). In the last
    // outer round the inner loop has nothing left to do.
    for (std::size_t i = 0; i < std::size(t); ++i)
        for (std::size_t j = i + 1; j < std::size(t); ++j)
            if (t[i].id == t[j].id)
                return false;
    // Reached when no pair matched. Only the numbers count here, not the wording: 32949 and 32952
    // both read "no address", and 57616 to 57619 share one text, and all of these pass.
    return true;
}
// Without this check a reused number would go unnoticed: emplace in table() keeps the entry that
// comes first and drops the later one, so code asking for the later text would show the earlier
// one. The compiler's message does not name the number, so look for it among the entries added
// last.
static_assert(numbersAreUnique(), "two texts of the string table share a number");

// Gives access to the one map from number to text. It is built inside a function instead of as a
// global object so that it exists whenever it is first asked for, even when that happens while
// another source file's static objects are being initialized. The array it reads is a compile-time
// constant and is ready by then.
const std::map<UINT, std::string>& table() {
    // The lambda runs once, on the first call, and lets the map be filled in a loop although the
    // finished object is const. Since C++11 the language has other threads that arrive during this
    // first call wait until the map is complete. Later calls skip the lambda, and as the map is
    // const from here on, lookups only read it.
    static const std::map<UINT, std::string> texts = [] {
        // A std::map keeps its keys sorted, so a lookup takes a number of steps that grows with
        // the logarithm of the table's size, and the scattered numbering costs no memory for the
        // gaps, as an array indexed by number would.
        std::map<UINT, std::string> map;
        // Each literal is copied into a std::string of its own, so callers get an object that
        // knows its length. The reference in the loop avoids copying the entry itself. As the
        // numbers are known to be unique, each emplace really inserts, and the map ends up with as
        // many elements as the array.
        for (const Texts::Text& t : Texts::entries)
            map.emplace(t.id, t.text);
        // The local map is moved into the static object or built there directly, so the strings
        // are not copied a second time.
        return map;
    }();
    // Handed out by reference because LoadString passes on references to strings inside this very
    // map. Returned by value, the map would be a temporary, and those references would dangle as
    // soon as LoadString returned.
    return texts;
}

} // namespace

// Looks the number up and returns the stored text itself, not a copy. The reference stays good
// until the static objects are destroyed at the end of the program, so a caller may keep it or
// take c_str() from it. The text comes back raw: conversions such as "%s" are still in it, and so
// is the line feed of a command prompt; formatString and promptPart deal with those. An unknown
// number gives an empty string and no exception, so a mistyped number shows up as a blank text;
// hasString tells whether a number exists.
const std::string& LoadString(UINT id) {
    // The answer for unknown numbers. It has to be static because the function returns a
    // reference, and an ordinary local string would be gone by the time the caller read it. All
    // failed lookups share this one object.
    static const std::string empty;
    const auto& t = table();
    // The map is const, so operator[], which inserts a missing key, is not available, and at()
    // would throw for an unknown number. find does neither and leaves the missing case to the next
    // line.
    auto it = t.find(id);
    // Both branches name an existing const std::string, so the conditional yields a reference to
    // one of them and makes no temporary. Writing "" in place of the static string would turn the
    // result into a temporary, and the returned reference would dangle.
    return it == t.end() ? empty : it->second;
}

// Tells whether the table lists the number, without fetching its text. A map holds a key at most
// once, so the count is 0 or 1. As no listed text is empty, this agrees today with testing
// LoadString for an empty result, but it would still be right if an empty text were added. Like
// LoadString, it builds the map when it is the first call to need it.
bool hasString(UINT id) {
    return table().count(id) != 0;
}

// Splits a text at its first line feed and returns one side as a new string: part 0 is what comes
// before it, and any other value of part, negative ones included, is everything after it. For
// 20000, "Set the send options\nSend Options", the line feed is at index 20, so part 0 is "Set the
// send options" and part 1 is "Send Options". An unknown number gives an empty string for either
// part.
std::string promptPart(UINT id, int part) {
    // Binding a reference is enough here, since LoadString returns a string that outlives this
    // call; just the requested part is copied.
    const std::string& text = LoadString(id);
    // Later line feeds do not split any further. In 129 the text begins with a line feed, so part
    // 0 is empty and part 1 is the whole rest with its remaining line feeds, from "Message" on.
    // The function is meant for prompts: in a message such as 32811 the line feeds are plain line
    // breaks, and part 0 would lose the question at its end.
    const auto lf = text.find('\n');
    // The line feed's index equals the number of characters before it, so it serves directly as
    // the length. Without a line feed, lf is npos, which substr takes as "up to the end": part 0
    // of 57616 is the full "Open this document".
    if (part == 0)
        return text.substr(0, lf);
    // The test for npos has to come first. npos is the largest value of its type, so npos + 1
    // wraps around to 0 and substr would return the whole text as the second part. When the line
    // feed is the last character, lf + 1 equals the size, which substr accepts, giving an empty
    // string.
    return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

// Formats like printf into a std::string of whatever length is needed. With 33643, "%d of %d", and
// the arguments 3 and 20 it returns "3 of 20". The format usually comes from the table at run
// time, so the compiler cannot compare it with the arguments: their number, order and types have
// to match the text, with size_t for "%zu", long long for "%lld" and c_str() instead of a
// std::string for "%s". An empty format, such as LoadString gives for an unknown number, yields an
// empty result.
std::string formatString(const char* format, ...) {
    va_list args;
    // Names the last parameter before the ellipsis. That parameter has to stay a plain pointer:
    // with a reference type, such as const std::string&, the behaviour of va_start is undefined.
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up the va_list it is given, and reading the same one again afterwards is
    // undefined. As the arguments may be needed twice, the first attempt works on this copy and
    // args stays at the first argument for the second. The copy has to be made before either
    // attempt.
    va_copy(copy, args);
    // Most texts fit the buffer on the stack: formatted once. A longer one is formatted again
    // into a string of its size.
    char buffer[512];
    // Writes at most 511 characters and a closing NUL, but returns the length the complete text
    // would have, without the NUL. That one number therefore serves both to recognise a text that
    // was cut off and to size the string for it. A negative value reports a formatting error.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    // Every va_copy needs its own va_end in the same function. The copy is finished with here
    // whichever branch follows, so ending it now covers all of them.
    va_end(copy);
    // Stays empty when n is 0 or negative: neither branch below runs then, so a caller cannot tell
    // a formatting error from a text that is really empty.
    std::string out;
    // The comparison is strict because the closing NUL takes one byte of the buffer: a length of
    // 511 just fits, while at 512 the last character has already been cut off. Testing n > 0 first
    // also keeps a negative n out of the cast, which would turn it into a huge unsigned value.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        // The length is passed along instead of letting assign look for the NUL, so a NUL
        // character put into the text by a "%c" argument does not shorten the result.
        out.assign(buffer, static_cast<std::size_t>(n));
    } else if (n > 0) {
        // The string needs its full size before it is written to, because vsnprintf fills memory
        // that exists and does not make the string grow. reserve would not do: the size would stay
        // 0, and the characters written would not count as part of the string.
        out.resize(static_cast<std::size_t>(n));
        // The size given includes the closing NUL. For a text of 600 characters, out has size 600
        // and 601 bytes may be written; the last one lands on the terminator that a std::string
        // keeps behind its characters, where writing a NUL is allowed. Passing out.size() alone
        // would cost the text its last character. This call reads the untouched args, so it sees
        // the same arguments as the first.
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    // Pairs with va_start and has to run before the function returns on every path, also when args
    // was not read. A return added further up would need its own va_end.
    va_end(args);
    return out;
}
