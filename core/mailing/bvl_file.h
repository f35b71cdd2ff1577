#pragma once
// The mailing file (.bvl): the whole mailing in one archive, with no header, padding or trailer:
//     1 subject                    string
//     2 body                       string (CR LF line ends)
//     3 e-mail field name          string ("(none)" when none is chosen)
//     4 field separator            string
//     5 record count N             32-bit signed
//     6 N records: text            string
//                  active flag     32-bit (non-zero: active)
//                  marked flag     32-bit (non-zero: marked)
//     7 field count M              32-bit signed
//     8 M data field names         string each (empty names included)
//     9 message options (optional, only when one is used, core/mailing/message_options.h):
//         "BrevolinMessageOptions"  string, the section's mark
//         version 1                 32-bit
//         formatted flag            32-bit (non-zero: the body is Markdown)
//         Reply-To address          string
//         attachment field          string
//         Cc field                  string
//         Bcc field                 string
//         attachment count A        32-bit signed
//         A attachment paths        string each
// Strings and integers as mailing/archive.h gives them. A count of 0 or below holds nothing.
//
// Loading a mailing to send it and storing it back with its marks:
//
//     BvlReadResult loaded = loadBvlFile(path);
//     if (!loaded.ok) { report(loaded.error); return; }
//     BvlMailing& mailing = loaded.mailing;
//     ... send, updating mailing.records ...
//     BvlWriteResult saved = saveBvlFile(path, mailing); // temp file in the same folder, renamed
//     if (!saved.ok) report(saved.error);
//
// With the record list model: storing takes mailing.records = list.copyRecords(); loading hands
// the records over with list.setLoadBuffer(std::move(mailing.records)) and, once the list is to
// be shown or walked, list.TransferLoadedRecords().
//
// A damaged file (truncated, a count or a length larger than what is left of it) is refused with
// a message saying what is wrong and where, before the caller has anything to replace; reading
// never allocates more than the file could hold. Bytes after item 8 that do not start with the
// mark of item 9 are ignored, as are bytes after item 9; a section with the mark that is damaged,
// or of a later version, is refused.
//
// What loading leaves to the windows: a mailing with no records shows the placeholder (the record
// list's TransferLoadedRecords adds it), one with no field names shows one empty name, and an
// empty stored separator means the profile's default separator.
#include "core/mailing/archive.h"
#include "core/mailing/message_options.h"
#include "core/records/record_item.h"

#include <string>
#include <string_view>
#include <vector>

struct BvlMailing {
    std::string subject;
    std::string body;
    std::string emailField;
    std::string separator;
    std::vector<CRecordItem> records;
    std::vector<std::string> fields; // the field list control's items, in order
    MessageOptions options;
};

// A new mailing: empty subject and body, the e-mail field "(none)", the given separator, one
// empty active record and one empty field name.
BvlMailing newBvlMailing(std::string separator);
// The same with the separator new mailings start with: the profile's "CSV"/"FieldSeparator",
// ";" when the profile has none.
BvlMailing newBvlMailing();

struct BvlReadResult {
    bool ok = false;
    std::string error; // when !ok: what is wrong, for the user
    BvlMailing mailing;
};

struct BvlWriteResult {
    bool ok = false;
    std::string error; // when !ok
    std::string bytes; // writeBvl only: the file's bytes
};

// The file's bytes. Fails only for a text or a count too large for the format.
[[nodiscard]] BvlWriteResult writeBvl(const BvlMailing& mailing);
// Reads a whole file's bytes.
BvlReadResult readBvl(std::string_view bytes);
// Reads a file of size bytes as refill gives them, a window at a time (loadBvlFile's way).
BvlReadResult readBvl(std::size_t size, ArchiveReader::Refill refill);

BvlReadResult loadBvlFile(const std::string& path);
// Writes the mailing to a temporary file in the folder of path and renames it over path, so the
// old file stays whole until the new one is complete.
// The bytes are written as they are made, a piece at a time, never held whole.
[[nodiscard]] BvlWriteResult saveBvlFile(const std::string& path, const BvlMailing& mailing);
// The same with records in place of mailing.records (a record list's own, without a copy).
[[nodiscard]] BvlWriteResult saveBvlFile(const std::string& path, const BvlMailing& mailing,
                                         const std::vector<CRecordItem>& records);
// The same with the records stored in the order given: the i-th stored is
// mailing.records[order[i]] (a sort stored without moving the records). An order that is not a
// permutation of the records is refused and nothing is written.
[[nodiscard]] BvlWriteResult saveBvlFileInOrder(const std::string& path, const BvlMailing& mailing,
                                                const std::vector<int>& order);
