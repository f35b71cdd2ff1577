#pragma once
// The whole-list operations of the Records menu, over the record list model. The commands close
// any in-place edit and read the database view's members first; these functions only do the work.
// Each runs in linear or n log n time.
#include "core/records/record_list.h"

#include <string>
#include <string_view>
#include <vector>

// Every operation here keeps the marks, and each record that stays keeps the flags the operation
// does not set: a mark is the only record of a delivery, and a send after a sort or a
// de-duplication must not mail anyone a second time.

// Which records a state command works on: all of them (the Records menu), or only those that are
// marked (delivered) or not.
enum class RecordSelection { All, Marked, Unmarked };

// Every record becomes active (flag != 0) or inactive. Marks the document modified.
void SetAllActive(RecordList& list, int flag);
// Every record's active flag is inverted. Marks the document modified.
void InvertAll(RecordList& list);
// The same for the selected records only (marked or not, the marks staying as they are);
// the others keep their state. Returns how many records were selected; marks the document
// modified when that is not 0.
int setSelectionActive(RecordList& list, int flag, RecordSelection selection);
int invertSelection(RecordList& list, RecordSelection selection);
// Deletes every record and leaves the placeholder. Marks the document modified.
void ClearRecords(RecordList& list);

// Makes every record inactive whose address is empty or was seen in an earlier record (whatever
// that record's state). With useEmailField (the e-mail field choice is not on "(none)") a record's
// address is its e-mail field, cut with separator, the field list and emailField; otherwise the
// whole text is the address. Addresses compare as Send uses them (sendAddressKey): a@x.org,
// " a@x.org " and a@X.ORG are one. Marks the document modified.
void DeactivateDuplicates(RecordList& list, std::string_view separator,
                          const std::vector<std::string>& fieldList, std::string_view emailField,
                          bool useEmailField);

// The sort field's position among the field list control's items (empty names included): the
// first item equal to sortField, or the number of items when none is.
int sortFieldPosition(const std::vector<std::string>& fieldItems, std::string_view sortField);

// Sorts the records by the chosen field (GetFieldOfRecord over the field list control's items),
// comparing keys as unsigned bytes up to their first zero byte, ascending or descending. Equal keys
// keep their order, and every record keeps its flags. Marks the document modified.
void sortRecords(RecordList& list, const std::vector<std::string>& fieldItems,
                 std::string_view sortField, std::string_view separator, bool descending);
// The same for records held outside a list (the console's, loaded from a file), in the order the
// list would give them: no record becomes the placeholder, as the list makes it.
void sortRecords(std::vector<CRecordItem>& records, const std::vector<std::string>& fieldItems,
                 std::string_view sortField, std::string_view separator, bool descending);
// The order sortRecords would give records held outside a list, without moving them: position i
// receives records[order[i]]. An empty records gets the order of the placeholder the list adds.
std::vector<int> sortedOrder(const std::vector<CRecordItem>& records,
                             const std::vector<std::string>& fieldItems, std::string_view sortField,
                             std::string_view separator, bool descending);

// Deletes every inactive record; the placeholder is added if none is left. Returns how many went.
// Marks the document modified when any went.
int discardDeactivated(RecordList& list);

// A record is blank when none of its fields (cut at separator) holds anything but blanks and tabs:
// "", "  ", ";;" and " ; " are, " Smith;x" and ";x" are not. A zero byte ends the text.
bool isBlankRecord(std::string_view text, std::string_view separator);
// Deletes every blank record; the placeholder is added if none is left. Returns how many went.
// Marks the document modified when any went.
int discardBlank(RecordList& list, std::string_view separator);
// discardDeactivated and discardBlank for records held outside a list; the same records are left
// as the list would leave them, the placeholder included.
int discardDeactivated(std::vector<CRecordItem>& records);
int discardBlank(std::vector<CRecordItem>& records, std::string_view separator);
