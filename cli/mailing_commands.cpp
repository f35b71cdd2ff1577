/*
 * Carries out the commands that create, change, import into, export from or show a mailing file.
 * runMailingCommand looks the command up in a table, sorts its arguments into a MailingArgs, loads
 * the mailing and hands both to the command's function. That function works on the mailing in
 * memory and reports through *changed whether it is to be written back, which happens only after a
 * successful status. Creating a mailing and sorting one are the exceptions: the first has nothing
 * to load, the second stores its result itself. Results go to standard output, errors and most
 * notes to the stream passed in.
 */
#include "cli/mailing_commands.h"

#include "cli/cli_commands.h"
#include "cli/cli_help.h"
#include "cli/mailing_setup.h"
#include "core/mailing/bvl_file.h"
#include "core/mailing/send_setup.h"
#include "core/mailing/send_status.h"
#include "core/platform/file_replace.h"
#include "core/platform/profile_table.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/records/record_csv.h"
#include "core/records/record_fields.h"
#include "core/records/record_import_file.h"
#include "core/records/record_list.h"
#include "core/records/record_operations.h"
#include "core/records/record_text_formats.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// The arguments of one command: the mailing, the positional values after it, the flags.
struct MailingArgs {
    // The path as typed; error texts and the write back use it in this form.
    std::string mailing;
    // Holds exactly as many entries as the command's table row asks for, so the command functions
    // index it without a check.
    std::vector<std::string> values;
    bool header = false;
    bool descending = false;
    bool active = false;
    // All stands for neither --marked nor --unmarked having been given.
    RecordSelection selection = RecordSelection::All;
    std::optional<std::string> separator;
    // Unset means the mailing's own e-mail field. That differs from a name given on the command
    // line, which is checked against the data fields.
    std::optional<std::string> emailField;
    std::optional<std::string> sheet;
    // set: the message options in the order given, each with its value ("" clears it).
    std::vector<std::pair<std::string, std::string>> messageOptions;
    bool status = false;
};

// What a command does to a loaded mailing: returns an exit status; *changed says whether the
// mailing is to be written back.
using MailingOperation =
    std::function<int(BvlMailing&, const MailingArgs&, bool* changed, std::FILE*)>;

// The options a command takes.
enum MailingFlag : unsigned {
    // One bit each, so that a table row can combine them with | and the parser can test them with
    // &.
    kNoFlags = 0,
    kHeaderFlag = 1,
    kSeparatorFlag = 2,
    kDescendingFlag = 4,
    kActiveFlag = 8,
    kSheetFlag = 16,
    kSelectionFlags = 32, // --marked, --unmarked
    kStatusFlag = 64,
    kEmailFlag = 128,
    kMessageOptionsFlag = 256
};

// The options of `set` that take a value, and the one that takes none.
constexpr const char* kValueOptions[] = {"--formatted", "--attach",   "--attachment-field",
                                         "--reply-to",  "--cc-field", "--bcc-field"};
// Kept out of the list above because the parser takes the argument after each of those as its
// value.
constexpr const char* kNoAttachments = "--no-attachments";

// One row of the command table. The parser accepts only the options whose bits are in flags and
// insists on the exact number of values before run is called.
struct MailingCommand {
    const char* name;
    int values; // positional values after the mailing
    unsigned flags;
    MailingOperation run;
};

// The separator the window shows for the mailing: its own, or the default for new mailings.
std::string separatorOf(const BvlMailing& mailing) {
    // Can still be empty when the profile's value is; importRecords refuses that case itself.
    return mailing.separator.empty() ? GetProfileString(profile::FieldSeparator)
                                     : mailing.separator;
}

// The file's bytes, or the system's reason why it cannot be read in *error.
std::optional<std::string> readFileBytes(const std::string& path, std::string* error) {
    // Unbuffered, so that the bytes go directly into the string and not through a buffer of
    // QFile's first.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = file.errorString().toStdString();
        return std::nullopt;
    }
    // Read straight into the string, never held a second time.
    std::string bytes;
    // One byte more than the file's size, so that its end is seen without growing the string.
    bytes.resize(static_cast<size_t>(std::max<qint64>(file.size(), 0)) + 1);
    size_t filled = 0;
    for (;;) {
        // A file of 100 bytes starts with 101: the first read fills 100, the next returns 0 in the
        // spare byte and the loop ends. Where the size is given as 0, as for a pipe, the string
        // starts at 1 byte, jumps to 64 KB when full and doubles from there.
        if (filled == bytes.size())
            bytes.resize(std::max<size_t>(bytes.size() * 2, 1 << 16));
        const qint64 got =
            file.read(bytes.data() + filled, static_cast<qint64>(bytes.size() - filled));
        // The error state is tested as well as the count, so that a read that broke off is not
        // taken for the end of the file.
        if (got < 0 || file.error() != QFileDevice::NoError) {
            *error = file.errorString().toStdString();
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    // Cuts off the spare byte and any room that was not filled.
    bytes.resize(filled);
    return bytes;
}

// As the window's export writes: a new file renamed over the target, so that a failure keeps the
// file that was there; the message says why, in the system's words.
int writeExport(const std::string& path, const std::string& bytes, std::FILE* out) {
    // A target that cannot be written ends with the same exit status as a mailing that cannot be
    // read or saved.
    if (const Status written = replaceFileContents(path, bytes); !written) {
        std::fprintf(out, "brevolin-cli: %s\n", written.error().c_str());
        return kExitBadMailing;
    }
    return kExitOk;
}

// The same with the bytes made as they are written (write hands them to the sink).
int writeExportStreamed(const std::string& path,
                        const std::function<Status(const ByteSink& sink)>& write, std::FILE* out) {
    if (const Status written = replaceFileStreamed(path, write); !written) {
        std::fprintf(out, "brevolin-cli: %s\n", written.error().c_str());
        return kExitBadMailing;
    }
    return kExitOk;
}

// Prints the path with the reason and returns the exit status, so that a caller can report and
// leave in one statement.
int readError(const std::string& path, const std::string& reason, std::FILE* out) {
    std::fprintf(
        out, "brevolin-cli: %s\n",
        formatString(LoadString(IDS_FILE_EXCEPTION_REASON).c_str(), path.c_str(), reason.c_str())
            .c_str());
    return kExitBadMailing;
}

// "The mailing has no data field 'X'; its data fields are: a, b."
std::string noSuchFieldText(const BvlMailing& m, const std::string& field) {
    // Unnamed fields are left out: "a", "" and "b" give "a, b". With no named field at all the
    // text for "none" takes the list's place.
    std::string names;
    for (const std::string& name : m.fields) {
        if (name.empty())
            continue;
        if (!names.empty())
            names += ", ";
        names += name;
    }
    return formatString(LoadString(IDS_SORT_NO_FIELD).c_str(), field.c_str(),
                        names.empty() ? LoadString(IDS_NONE).c_str() : names.c_str());
}

// Writes the mailing back (its records in order, when one is given) and says why not.
int storeMailing(const std::string& path, const BvlMailing& mailing, const std::vector<int>* order,
                 std::FILE* out) {
    // A null order stores the records as they stand in the mailing; otherwise the indexes decide
    // the order in the file and the vector itself is not rearranged.
    const BvlWriteResult saved =
        order ? saveBvlFileInOrder(path, mailing, *order) : saveBvlFile(path, mailing);
    if (!saved.ok) {
        std::fprintf(out, "brevolin-cli: %s\n",
                     formatString(LoadString(IDS_CLI_CANNOT_SAVE_MAILING).c_str(), path.c_str(),
                                  saved.error.c_str())
                         .c_str());
        return kExitBadMailing;
    }
    return kExitOk;
}

// Runs op on the mailing's records as the record list holds them, then stores them back.
void withRecords(BvlMailing& mailing, const std::function<void(RecordList&)>& op) {
    // The records are moved out and back, not copied. While op runs, mailing.records must not be
    // used, since its contents are in the list; the other members of the mailing remain usable.
    RecordList list;
    list.setLoadBuffer(std::move(mailing.records));
    list.TransferLoadedRecords();
    op(list);
    mailing.records = list.takeRecords();
}

// The mailing takes an import's records, data fields, separator and e-mail field, as the window
// does after Import Records or Import CSV.
// The counts are the result: they go to standard output.
void takeImport(BvlMailing& m, RecordsImport& import, bool* changed) {
    // The caller must have ruled out a failed import before this, because from here on the old
    // records and field settings are replaced.
    withRecords(m, [&](RecordList& list) { applyRecordsImport(list, import); });
    m.separator = import.separator;
    m.fields = import.fieldItems;
    m.emailField = import.emailField;
    *changed = true;
    // Printed last because the counts are read from the updated mailing. The field count is the
    // length of the refreshed list, and a tab is spelled out as TAB because it would not show.
    std::fprintf(stdout, "%s\n",
                 formatString(LoadString(IDS_CLI_RECORDS_IMPORTED).c_str(), m.records.size(),
                              refreshFieldList(m.fields, m.emailField).fieldList.size(),
                              m.separator == "\t" ? "TAB" : m.separator.c_str(),
                              m.emailField.c_str())
                     .c_str());
}

int importRecords(BvlMailing& m, const MailingArgs& a, bool* changed, std::FILE* out) {
    // Taken as a copy before anything is replaced: the file is cut with the mailing's present
    // separator, and takeImport then puts the import's own in its place.
    const std::string separator = separatorOf(m);
    if (separator.empty()) {
        std::fprintf(out, "brevolin-cli: %s\n", LoadString(IDS_FIELD_DELIMITER_EMPTY).c_str());
        return kExitBadMailing;
    }
    // The import replaces every record, and nothing is stored when it fails: the old records go
    // first, so that they are not held beside the file and the new ones.
    m.records = std::vector<CRecordItem>();
    std::string error;
    auto text = readFileBytes(a.values[0], &error);
    if (!text)
        return readError(a.values[0], error, out);
    RecordsImport import = parseRecordsText(*text, separator, m.emailField);
    // Releases the file's bytes as soon as they are parsed, so that they are not held while the
    // records move into the mailing.
    text.reset();
    if (!import.ok()) {
        std::fprintf(out, "brevolin-cli: %s (%s)\n", LoadString(import.errorId).c_str(),
                     a.values[0].c_str());
        return kExitBadMailing;
    }
    // Skipped rows belong to the result and go to standard output; the note on the encoding goes
    // to the message stream.
    if (import.blankRows > 0)
        std::fprintf(stdout, "%s\n",
                     formatString(LoadString(IDS_BLANK_ROWS_SKIPPED).c_str(),
                                  static_cast<long long>(import.blankRows),
                                  static_cast<long long>(import.firstBlankRow))
                         .c_str());
    if (import.readAsWindows1252)
        std::fprintf(out, "%s\n", LoadString(IDS_READ_AS_1252).c_str());
    takeImport(m, import, changed);
    return kExitOk;
}

// Goes from the bytes to the kind of file, then to the sheet, then to the records. The mailing is
// first touched in takeImport, so every refusal before that leaves it as loaded.
int importCsv(BvlMailing& m, const MailingArgs& a, bool* changed, std::FILE* out) {
    std::string error;
    const auto bytes = readFileBytes(a.values[0], &error);
    if (!bytes)
        return readError(a.values[0], error, out);
    // Adds the file's name to the reason and yields the exit status for the early returns below.
    auto refuse = [&](const std::string& why) {
        std::fprintf(out, "brevolin-cli: %s (%s)\n", why.c_str(), a.values[0].c_str());
        return kExitBadMailing;
    };
    Result<ImportFileKind> kind = inspectImportFile(*bytes, a.values[0]);
    if (!kind)
        return refuse(kind.error());
    // Index 0 is used unless --sheet names another. A workbook of three sheets without the option
    // is read from its first, and a note says so; a file with a single sheet gets no note.
    size_t sheet = 0;
    if (a.sheet) {
        // A sheet name makes no sense for plain text, so it is refused there instead of ignored.
        if (kind->format == SpreadsheetFormat::NotSpreadsheet)
            return refuse(LoadString(IDS_CLI_SHEET_NOT_SPREADSHEET));
        Result<size_t> found = findSheet(*kind, *a.sheet);
        if (!found)
            return refuse(found.error());
        sheet = *found;
    } else if (kind->sheets.size() > 1) {
        std::fprintf(out, "%s\n",
                     formatString(LoadString(IDS_CLI_FIRST_SHEET).c_str(), kind->sheets.size(),
                                  kind->sheets[0].c_str())
                         .c_str());
    }
    Result<CsvImport> csv = readImportFile(*bytes, *kind, sheet, separatorOf(m));
    if (!csv)
        return refuse(csv.error());
    if (csv->report.readAsWindows1252)
        std::fprintf(out, "%s\n", LoadString(IDS_READ_AS_1252).c_str());
    if (const std::string note = csvImportMessage(csv->report); !note.empty())
        std::fprintf(out, "%s\n", note.c_str());
    takeImport(m, csv->records, changed);
    // The reason for the choice of e-mail field follows the import's counts on standard output.
    std::fprintf(stdout, "%s\n", csv->report.emailReason.c_str());
    return kExitOk;
}

int exportCsv(BvlMailing& m, const MailingArgs& a, bool*, std::FILE* out) {
    // Stays empty without --status, and is passed to the export either way.
    CsvExtraColumns status;
    if (a.status) {
        // Made absolute so that a relative and a full name of the same mailing lead to the same
        // status file.
        const std::string mailing =
            QFileInfo(QString::fromStdString(a.mailing)).absoluteFilePath().toStdString();
        Result<SendStatusTable> table = readSendStatus(sendStatusPath(mailing));
        if (!table) {
            std::fprintf(out, "brevolin-cli: %s\n", table.error().c_str());
            return kExitBadMailing;
        }
        status = sendStatusColumns(*table, mergeSettingsOf(m, a.mailing));
    }
    TextResult text;
    // Fields and separator are read from m inside the callback, which is fine because only the
    // records are away in the list.
    withRecords(m, [&](RecordList& list) {
        text = exportCsvText(list, m.fields, separatorOf(m), a.active, status);
    });
    if (!text.ok()) {
        std::fprintf(out, "brevolin-cli: %s\n", LoadString(text.errorId).c_str());
        return kExitUsage;
    }
    return writeExport(a.values[0], text.text, out);
}

int exportRecords(BvlMailing& m, const MailingArgs& a, bool*, std::FILE* out) {
    // Two separators are in play: the mailing's own, by which its records are cut, and the one for
    // the new file, ";" unless --separator gives another. Every check is made before the target is
    // touched, so a refusal leaves an existing file alone.
    RecordsExportOptions options;
    options.separator = separatorOf(m);
    options.exportSeparator = separatorFromTyped(a.separator.value_or(";"));
    if (!isCarriableSeparator(options.exportSeparator)) {
        std::fprintf(out, "brevolin-cli: %s\n", LoadString(IDS_SEPARATOR_REFUSED).c_str());
        return kExitUsage;
    }
    options.includeHeader = a.header;
    options.emailField = a.emailField.value_or(m.emailField);
    options.fieldItems = m.fields;
    // Only a name typed with --email-field is checked here. The name that stands for no e-mail
    // field passes although it is not among the data fields.
    if (a.emailField && *a.emailField != noEmailFieldName() &&
        FindFieldIndex(m.fields, *a.emailField) < 0) {
        std::fprintf(out, "brevolin-cli: %s\n", noSuchFieldText(m, *a.emailField).c_str());
        return kExitUsage;
    }
    bool refused = false;
    // The list is needed just for this test. With --header the answer is no at once, without a
    // look at the records.
    withRecords(
        m, [&](RecordList& list) { refused = !a.header && exportWithoutHeaderLosesRecords(list); });
    if (refused) {
        std::fprintf(out, "brevolin-cli: %s\n", LoadString(IDS_CLI_EXPORT_NEEDS_HEADER).c_str());
        return kExitUsage;
    }
    if (const UINT refusal = recordsExportRefusal(options); refusal != 0) {
        std::fprintf(out, "brevolin-cli: %s\n", LoadString(refusal).c_str());
        return kExitUsage;
    }
    // Written as it is made: the text of a large mailing is never held whole.
    return writeExportStreamed(
        a.values[0],
        [&](const ByteSink& sink) {
            // Reads m.records directly, which is possible because withRecords has put them back by
            // now. A false from the writer becomes a failed Status, which makes the export end
            // with an error.
            return writeRecordsText(m.records, options, sink) ? Status::success()
                                                              : Status::failure("");
        },
        out);
}

int importMessage(BvlMailing& m, const MailingArgs& a, bool* changed, std::FILE* out) {
    std::string error;
    const auto text = readFileBytes(a.values[0], &error);
    if (!text)
        return readError(a.values[0], error, out);
    MessageImport import = parseMessageText(*text);
    // A file without a subject keeps the mailing's subject; the body is replaced in either case,
    // even by an empty one.
    if (import.hasSubject)
        m.subject = std::move(import.subject);
    m.body = std::move(import.body);
    *changed = true;
    return kExitOk;
}

int exportMessage(BvlMailing& m, const MailingArgs& a, bool*, std::FILE* out) {
    return writeExport(a.values[0], exportMessageText(m.subject, m.body), out);
}

int sortMailing(BvlMailing& m, const MailingArgs& a, bool* changed, std::FILE* out) {
    // A field that is not there would sort nothing and say nothing.
    if (a.values[0].empty() || FindFieldIndex(m.fields, a.values[0]) < 0) {
        std::fprintf(out, "brevolin-cli: %s\n", noSuchFieldText(m, a.values[0]).c_str());
        return kExitUsage;
    }
    const std::string separator = separatorOf(m);
    // Sorted where they were loaded, and stored in the sorted order without moving them: the
    // list's order, without a list.
    if (m.records.empty())
        m.records.emplace_back(); // the list's placeholder
    // Yields the order as indexes into m.records, which is why the placeholder has to be added
    // before this call and no record may be added or removed until the mailing is stored.
    const std::vector<int> order =
        sortedOrder(m.records, m.fields, a.values[0], separator, a.descending);
    *changed = false; // stored here
    // The common write back in runMailingCommand passes no order and would store the records
    // unsorted, so the sort stores here and leaves *changed false. The file is written even if the
    // records were in order already.
    return storeMailing(a.mailing, m, &order, out);
}

int discardRecords(BvlMailing& m, bool blank, bool* changed) {
    const std::string separator = separatorOf(m);
    // The separator matters only for blank records, which are judged by their data; the other case
    // needs no more than the records. When none is removed the file is not rewritten.
    const int removed = blank ? discardBlank(m.records, separator) : discardDeactivated(m.records);
    *changed = removed > 0;
    std::fprintf(stdout, "%s\n",
                 formatString(LoadString(IDS_CLI_DISCARDED).c_str(), removed).c_str());
    return kExitOk;
}

int deduplicateRecords(BvlMailing& m, const MailingArgs&, bool* changed, std::FILE*) {
    // The refreshed list and e-mail field are used for the comparison only; the mailing's own
    // settings are not updated from them.
    const FieldListRefresh fields = refreshFieldList(m.fields, m.emailField);
    const std::string separator = separatorOf(m);
    withRecords(m, [&](RecordList& list) {
        // The last argument is false when the e-mail field is the "none" entry, that is, when
        // there is no address field to go by.
        DeactivateDuplicates(list, separator, fields.fieldList, fields.emailField,
                             fields.emailField != LoadString(IDS_NONE));
    });
    *changed = true;
    return kExitOk;
}

// Declared ahead for setMessageOptions, which stands before the definition. It differs from the
// two-argument usageError by the command name, whose synopsis it adds.
int usageError(const std::string& error, const char* command, std::FILE* out);

int setMessageOptions(BvlMailing& m, const MailingArgs& a, bool* changed, std::FILE* out) {
    if (a.messageOptions.empty())
        return usageError(LoadString(IDS_CLI_SET_NEEDS_OPTION), "set", out);
    // Works on a copy, so an error at the third option does not leave the first two applied.
    MessageOptions options = m.options;
    // The order given counts: "--no-attachments --attach b" leaves b alone, while "--attach b
    // --no-attachments" leaves no attachment. Without --no-attachments, files are added to those
    // the mailing already has.
    for (const auto& [option, value] : a.messageOptions) {
        if (option == "--formatted") {
            // An empty value is accepted and has the effect of "off".
            if (value != "on" && value != "off" && !value.empty())
                return usageError(
                    formatString(LoadString(IDS_CLI_BAD_FORMATTED).c_str(), value.c_str()), "set",
                    out);
            options.formatted = value == "on";
        } else if (option == "--attach") {
            if (value.empty())
                return usageError(LoadString(IDS_CLI_ATTACH_NEEDS_FILE), "set", out);
            options.attachments.push_back(value);
        } else if (option == kNoAttachments) {
            options.attachments.clear();
        } else if (option == "--attachment-field") {
            options.attachmentField = value;
        } else if (option == "--reply-to") {
            options.replyTo = value;
        } else if (option == "--cc-field") {
            options.ccField = value;
        } else if (option == "--bcc-field") {
            options.bccField = value;
        }
    }
    // Checked once after the last option, so that the final combination is judged and not a state
    // halfway through.
    if (const Status ok = checkMessageOptions(options, m.fields); !ok)
        return usageError(ok.error(), out);
    *changed = options != m.options;
    // Comes after the comparison above, which needs the old and the new options both intact.
    m.options = std::move(options);
    return kExitOk;
}

// Leaves *changed as it was, false, so that showing the options does not rewrite the file.
int showMessageOptions(BvlMailing& m, const MailingArgs&, bool*, std::FILE*) {
    std::fputs(describeMessageOptions(m.options).c_str(), stdout);
    return kExitOk;
}

// What the selection of a state command covers, for its message.
const char* selectionName(RecordSelection selection) {
    switch (selection) {
    case RecordSelection::Marked:
        return LoadString(IDS_CLI_MARKED).c_str();
    case RecordSelection::Unmarked:
        return LoadString(IDS_CLI_UNMARKED).c_str();
    case RecordSelection::All:
        break;
    }
    return "";
}

// Activate, Deactivate and Invert of the Records menu, on every record or on the selected ones.
// The count goes to standard output, as the counts of an import or a discard do.
int changeState(BvlMailing& m, const MailingArgs& a, bool* changed, UINT done,
                const std::function<int(RecordList&)>& op) {
    // op returns how many records it changed. The number decides whether the mailing is written
    // back and is printed even when it is 0; done is the string that takes the count and the
    // selection's name.
    int count = 0;
    withRecords(m, [&](RecordList& list) { count = op(list); });
    *changed = count > 0;
    std::fprintf(stdout, "%s\n",
                 formatString(LoadString(done).c_str(), count, selectionName(a.selection)).c_str());
    return kExitOk;
}

int activateRecords(BvlMailing& m, const MailingArgs& a, bool* changed, std::FILE*) {
    return changeState(m, a, changed, IDS_CLI_ACTIVATED,
                       [&](RecordList& list) { return setSelectionActive(list, 1, a.selection); });
}

int deactivateRecords(BvlMailing& m, const MailingArgs& a, bool* changed, std::FILE*) {
    return changeState(m, a, changed, IDS_CLI_DEACTIVATED,
                       [&](RecordList& list) { return setSelectionActive(list, 0, a.selection); });
}

int invertRecords(BvlMailing& m, const MailingArgs& a, bool* changed, std::FILE*) {
    return changeState(m, a, changed, IDS_CLI_INVERTED,
                       [&](RecordList& list) { return invertSelection(list, a.selection); });
}

int clearRecords(BvlMailing& m, const MailingArgs&, bool* changed, std::FILE*) {
    // Counted before the clearing, since afterwards m.records is whatever the emptied list hands
    // back.
    const std::size_t removed = m.records.size();
    withRecords(m, [](RecordList& list) { ClearRecords(list); });
    *changed = true;
    std::fprintf(stdout, "%s\n",
                 formatString(LoadString(IDS_CLI_CLEARED).c_str(), removed).c_str());
    return kExitOk;
}

// Each command has its entry in the help (cli_help.cpp) as well: brevolin-cli knows a command by
// its help entry and calls one without it unknown.
const MailingCommand kCommands[] = {
    {"import-records", 1, kNoFlags, importRecords},
    {"export-records", 1, kHeaderFlag | kSeparatorFlag | kEmailFlag, exportRecords},
    {"import-csv", 1, kSheetFlag, importCsv},
    {"export-csv", 1, kActiveFlag | kStatusFlag, exportCsv},
    {"import-message", 1, kNoFlags, importMessage},
    {"export-message", 1, kNoFlags, exportMessage},
    {"sort", 1, kDescendingFlag, sortMailing},
    {"discard-deactivated", 0, kNoFlags,
     [](BvlMailing& m, const MailingArgs&, bool* c, std::FILE*) {
         return discardRecords(m, false, c);
     }},
    {"discard-blank", 0, kNoFlags,
     [](BvlMailing& m, const MailingArgs&, bool* c, std::FILE*) {
         return discardRecords(m, true, c);
     }},
    {"deduplicate", 0, kNoFlags, deduplicateRecords},
    {"set", 0, kMessageOptionsFlag, setMessageOptions},
    {"show", 0, kNoFlags, showMessageOptions},
    {"activate", 0, kSelectionFlags, activateRecords},
    {"deactivate", 0, kSelectionFlags, deactivateRecords},
    {"invert", 0, kSelectionFlags, invertRecords},
    {"clear-records", 0, kNoFlags, clearRecords},
};

// The pointer leads into the static table and stays valid. "new" has no row there, so callers test
// for it separately.
const MailingCommand* findCommand(const std::string& name) {
    for (const MailingCommand& c : kCommands)
        if (name == c.name)
            return &c;
    return nullptr;
}

// A wrong command line for the named command, with its synopsis.
int usageError(const std::string& error, const char* command, std::FILE* out) {
    // Without a help entry the bare command name takes the place of the synopsis.
    const CommandHelp* help = findCommandHelp(command);
    return usageError(formatString(LoadString(IDS_CLI_COMMAND_TAKES).c_str(), error.c_str(),
                                   command, help ? help->synopsis : command),
                      out);
}

int newMailing(const std::vector<std::string>& args, std::FILE* out) {
    // The first argument is "new" itself, so one path makes two.
    if (args.size() != 2)
        return usageError(LoadString(IDS_CLI_NEW_NEEDS_ONE), "new", out);
    // Never replace a mailing that is there: its records and marks would be lost.
    if (QFileInfo::exists(QString::fromStdString(args[1]))) {
        std::fprintf(
            out, "brevolin-cli: %s\n",
            formatString(LoadString(IDS_CLI_EXISTS_ALREADY).c_str(), args[1].c_str()).c_str());
        return kExitBadMailing;
    }
    const BvlWriteResult saved = saveBvlFile(args[1], newBvlMailing());
    if (!saved.ok) {
        std::fprintf(out, "brevolin-cli: %s\n",
                     formatString(LoadString(IDS_CLI_CANNOT_WRITE).c_str(), args[1].c_str(),
                                  saved.error.c_str())
                         .c_str());
        return kExitBadMailing;
    }
    return kExitOk;
}

} // namespace

// Lets a caller find out whether a name belongs here before it calls runMailingCommand, which
// returns the usage status for an unknown name without printing anything.
bool isMailingCommand(const std::string& name) {
    return name == "new" || findCommand(name) != nullptr;
}

int runMailingCommand(const std::vector<std::string>& args, std::FILE* out) {
    if (args.empty())
        return kExitUsage;
    if (args[0] == "new")
        return newMailing(args, out);
    const MailingCommand* command = findCommand(args[0]);
    if (!command)
        return kExitUsage;

    MailingArgs a;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    // Options and positional values may be mixed freely: "sort m --descending Name" gives the
    // positional values m and Name and sets descending. Index 0 is the command and is skipped.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument counts as a positional value. After "--" everything does, so that a
        // field or file whose name begins with '-' can be given.
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--header" && (command->flags & kHeaderFlag)) {
            a.header = true;
        } else if (arg == "--descending" && (command->flags & kDescendingFlag)) {
            a.descending = true;
        } else if (arg == "--active" && (command->flags & kActiveFlag)) {
            a.active = true;
        } else if (arg == "--status" && (command->flags & kStatusFlag)) {
            a.status = true;
        } else if ((arg == "--marked" || arg == "--unmarked") &&
                   (command->flags & kSelectionFlags)) {
            const RecordSelection selection =
                arg == "--marked" ? RecordSelection::Marked : RecordSelection::Unmarked;
            // Repeating the same option does no harm; only the two together are refused.
            if (a.selection != RecordSelection::All && a.selection != selection)
                return usageError(LoadString(IDS_CLI_MARKED_AND_UNMARKED), command->name, out);
            a.selection = selection;
        } else if (arg == "--sheet" && (command->flags & kSheetFlag)) {
            // Unlike the options of set, this one refuses an empty value. The argument that
            // follows is taken as the value even if it begins with '-'.
            if (i + 1 >= args.size() || args[i + 1].empty())
                return usageError(LoadString(IDS_CLI_SHEET_NEEDS_NAME), command->name, out);
            a.sheet = args[++i];
        } else if ((command->flags & kMessageOptionsFlag) && arg == kNoAttachments) {
            // Stored among the options with a value, so that its place between the --attach
            // options is kept.
            a.messageOptions.emplace_back(arg, "");
        } else if ((command->flags & kMessageOptionsFlag) &&
                   std::find(std::begin(kValueOptions), std::end(kValueOptions), arg) !=
                       std::end(kValueOptions)) {
            // Only a missing value is an error here; an empty one is passed on, as it clears the
            // setting.
            if (i + 1 >= args.size())
                return usageError(
                    formatString(LoadString(IDS_CLI_OPTION_NEEDS_VALUE).c_str(), arg.c_str()),
                    command->name, out);
            a.messageOptions.emplace_back(arg, args[++i]);
        } else if (arg == "--separator" && (command->flags & kSeparatorFlag)) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return usageError(LoadString(IDS_CLI_SEPARATOR_NEEDS_CHARACTER), command->name,
                                  out);
            a.separator = args[++i];
        } else if (arg == "--email-field" && (command->flags & kEmailFlag)) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return usageError(LoadString(IDS_CLI_EMAIL_FIELD_NEEDS_NAME), command->name, out);
            a.emailField = args[++i];
        } else {
            // Also reached by an option that exists but is not in the command's flags, such as
            // --header with sort.
            return usageError(formatString(LoadString(IDS_CLI_UNKNOWN_OPTION).c_str(), arg.c_str()),
                              command->name, out);
        }
    }
    // One more than the command's values, for the mailing: 2 for sort, 1 for clear-records.
    const size_t wanted = static_cast<size_t>(command->values) + 1;
    if (positional.size() < wanted)
        return usageError(
            LoadString(positional.empty() ? IDS_CLI_MISSING_MAILING : IDS_CLI_MISSING_ARGUMENT),
            command->name, out);
    // The text names the first value too many, which sits at index wanted.
    if (positional.size() > wanted)
        return usageError(formatString(LoadString(IDS_CLI_ONE_ARGUMENT_TOO_MANY).c_str(),
                                       positional[wanted].c_str()),
                          command->name, out);
    a.mailing = positional[0];
    a.values.assign(positional.begin() + 1, positional.end());

    // Loaded only once the whole command line has been accepted, so a usage error is told without
    // reading the file.
    std::optional<BvlMailing> mailing = loadMailingOrReport(a.mailing, out);
    if (!mailing)
        return kExitBadMailing;
    bool changed = false;
    const int status = command->run(*mailing, a, &changed, out);
    // A failed command is not stored even if it has altered the mailing in memory. importRecords
    // relies on this when it drops the old records before it reads the file.
    if (status != kExitOk || !changed)
        return status;
    return storeMailing(a.mailing, *mailing, nullptr, out);
}
