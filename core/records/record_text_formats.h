#pragma once
// The plain-text files a mailing exchanges: the records file and the message file.
//
// Records file (8-bit text, lines joined by CR LF, the last line without one):
//     Delimiter:;            optional header: the separator character,
//     Email:mail             the e-mail field's name,
//     Headings:name;mail;    each non-empty data field name followed by the separator,
//     Smith;smith.mailbox    then one record per line.
// The reader also takes files without a header or with only some of the three lines (in that
// order, at the start), keywords in any case, LF or CR alone as a line end, a UTF-8 byte-order
// mark, and text that is not UTF-8 (read as Windows-1252). It leaves blank rows out (no field
// holds anything but blanks) and refuses files that are not text (decodeImportText).
//
// Separator: one character that the "Delimiter:" line carries back, an ASCII punctuation
// character or TAB (isCarriableSeparator). The windows show TAB as "TAB".
//
// Message file: "Subject:" + subject + CR LF when the subject is not empty, then the body as
// edited.
//
// The window code shows the file dialogs and the messages; these functions only build and read
// the texts.
#include "core/platform/file_replace.h"
#include "core/platform/string_ids.h" // the refusals: IDS_FIELD_DELIMITER_EMPTY, IDS_EXPORT_SEPARATOR_EMPTY
#include "core/platform/win_types.h"
#include "core/records/record_list.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// True for a separator the records file can carry: one ASCII punctuation character (33 to 47, 58
// to 64, 91 to 96, 123 to 126) or TAB.
bool isCarriableSeparator(std::string_view separator);
// The separator as a box or a message shows it: TAB as "TAB", the others as they are.
std::string separatorForDisplay(std::string_view separator);
// What the user typed as a separator: "TAB" (any case) or "\t" for TAB, else the text as it is.
std::string separatorFromTyped(std::string_view typed);

struct RecordsExportOptions {
    std::string separator;       // the mailing's field separator
    std::string exportSeparator; // the Export Records dialog's separator
    bool includeHeader = false;
    std::string emailField;              // the e-mail field to name, "(none)" when none
    std::vector<std::string> fieldItems; // the field list control's items, empty names included
};

// A text, or the string-table number of the reason it could not be made (errorId != 0).
struct TextResult {
    UINT errorId = 0;
    std::string text;
    bool ok() const { return errorId == 0; }
};

// The records file of the list: the header when asked for, then every non-empty record. The first
// character (a whole UTF-8 sequence) of the mailing's separator and the first character of the
// export separator are swapped over the whole text but the header's keywords and the line ends,
// so the file uses the export separator and a character of it inside the data becomes the
// mailing's. Refused with IDS_FIELD_DELIMITER_EMPTY, IDS_EXPORT_SEPARATOR_EMPTY, or
// IDS_SEPARATOR_REFUSED when the export separator is not one the file can carry back.
TextResult exportRecordsText(const RecordList& list, const RecordsExportOptions& options);
// The refusal exportRecordsText gives for these options (0: none), and the same text for records
// handed to sink a piece at a time, so that a large export is never held whole; false when the
// sink refused a piece. Check the refusal first: the writer does not.
UINT recordsExportRefusal(const RecordsExportOptions& options);
// Record items made of texts (an import's), active and not marked; texts is emptied as it goes.
std::vector<CRecordItem> recordItemsOf(std::vector<std::string>&& texts);
bool writeRecordsText(const std::vector<CRecordItem>& records, const RecordsExportOptions& options,
                      const ByteSink& sink);

// True when the records file of the list written without its header could not be read back
// whole: its first line (the first non-empty record) begins with "Delimiter:", "Email:" or
// "Headings:" in any case, which the import takes for header lines. Writing the header avoids it.
bool exportWithoutHeaderLosesRecords(const RecordList& list);

// What a records file gives.
struct RecordsImport {
    UINT errorId = 0; // non-zero: the file was refused (not text), nothing is to change
    bool ok() const { return errorId == 0; }
    bool byteOrderMarkDropped = false;
    bool readAsWindows1252 = false;
    int64_t blankRows = 0;     // rows left out because no field holds anything but blanks
    int64_t firstBlankRow = 0; // the line of the first of them, counted from 1
    // The separator after the import: the first ASCII punctuation character of the "Delimiter:"
    // line, or the separator before the import when there is no such line or character.
    std::string separator;
    bool separatorRead = false;
    // The first word of the "Email:" line; empty without one.
    std::string importEmailField;
    // The new items of the field list control (the headings in order, empty ones included); one
    // empty name when the file has no headings.
    std::vector<std::string> fieldItems;
    // The e-mail field after the import: the first heading equal to importEmailField ignoring
    // case, as the heading writes it; else the previous e-mail field when a non-empty heading is
    // exactly that name; else "(none)".
    std::string emailField;
    // One record per line after the header, active and not marked, as the list holds them; a
    // final line end adds none, and blank rows are left out.
    std::vector<CRecordItem> records;
};

// Reads a records file's bytes. separator is the mailing's current (non-empty) separator,
// previousEmailField the current e-mail field name. Nothing from an earlier import is remembered.
RecordsImport parseRecordsText(std::string_view text, std::string_view separator,
                               std::string_view previousEmailField);

// The status bar's text after a records import: the number of records, the separator and the
// e-mail field, the blank rows left out and that the file was read as Windows-1252 when it was.
std::string recordsImportStatus(const RecordsImport& import);

// Replaces every record of the list with the imported ones (active, not marked; the placeholder
// when there are none), which the list takes over without a copy, and marks the document
// modified. The field names, the separator and the
// e-mail field are the database view's to take from import.
void applyRecordsImport(RecordList& list, RecordsImport& import);

// The message file.
std::string exportMessageText(std::string_view subject, std::string_view body);

struct MessageImport {
    bool hasSubject = false; // the file began with "Subject:"; else the subject stays as it was
    std::string subject;
    std::string body;
};
// Reads a message file: after "Subject:" (any case) the subject runs to the first line end, and
// the body is the rest; without the keyword the whole text is the body. Nothing is trimmed.
MessageImport parseMessageText(std::string_view text);
