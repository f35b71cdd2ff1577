#pragma once
// How a record's text is cut into fields, and the rules of the data field names.
//
// The field list is the ordered list of the non-empty data field names; field i of a record is the
// text between the i-th and the (i+1)-th occurrence of the separator (plain substring search, no
// quoting, no trimming) and belongs to the i-th name. The field list control's items may also hold
// empty names; those take no record field.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Position of the first name equal to name (byte for byte, case-sensitive), -1 if none.
int FindFieldIndex(const std::vector<std::string>& fieldList, std::string_view name);

// A record's text cut around its e-mail field: before + email + after == text. before ends with
// the separator unless the e-mail field is the first; after begins with it unless empty. When the
// separator, the e-mail field name or the text is empty, when the name is not in fieldList, or
// when the text has fewer fields, the whole text is the before part.
struct EmailFieldSplit {
    std::string before;
    std::string email;
    std::string after;
};
EmailFieldSplit SplitAroundEmailField(std::string_view text, std::string_view separator,
                                      const std::vector<std::string>& fieldList,
                                      std::string_view emailField);

// The same, as views into text, for callers that cut many records (painting, de-duplication).
// The views are valid while text is.
struct EmailFieldSplitView {
    std::string_view before;
    std::string_view email;
    std::string_view after;
};
EmailFieldSplitView splitAroundEmailFieldView(std::string_view text, std::string_view separator,
                                              const std::vector<std::string>& fieldList,
                                              std::string_view emailField);

// The sort's field rule. fieldCount is the number of items of the field list control, empty names
// included, and k counts over those items. Field k is the text between the k-th and (k+1)-th
// separator; a field other than the last that is not followed by the separator is empty, and the
// last field (k == fieldCount - 1) takes the rest of the line, further separators included. k
// outside 0..fieldCount-1 gives an empty field.
std::string GetFieldOfRecord(std::string_view text, int k, std::string_view separator,
                             int fieldCount);
// The same as a view into text.
std::string_view fieldOfRecordView(std::string_view text, int k, std::string_view separator,
                                   int fieldCount);

// What rebuilding the field list gives (the database view's RefreshFields): the non-empty names of
// the field list control's items in order, and the e-mail field after the rebuild, which is
// emailField when it equals one of them (byte for byte) and "(none)" otherwise. emailEntry is the
// e-mail field choice's entry: 0 for "(none)", p for the p-th non-empty name (the last one equal to
// emailField).
struct FieldListRefresh {
    std::vector<std::string> fieldList;
    std::string emailField;
    int emailEntry = 0;
};
FieldListRefresh refreshFieldList(const std::vector<std::string>& fieldItems,
                                  std::string_view emailField);

// Where byte offset of a record's text lies: in field `field` (0-based; the separators before it,
// found left to right as a record is cut, counted; a byte inside a separator belongs to the field
// before it) and `character` characters after that field's start (UTF-8 characters, 0-based).
// With an empty separator the whole text is field 0. An offset past the end counts as the end.
struct RecordFieldPosition {
    int field = 0;
    std::size_t character = 0;
    bool operator==(const RecordFieldPosition&) const = default;
};
RecordFieldPosition fieldPositionInRecord(std::string_view text, std::string_view separator,
                                          std::size_t offset);

// The first character of text as its bytes: a whole UTF-8 sequence when text begins with one,
// else its first byte; empty for an empty text. Texts are in the system code page, UTF-8 here,
// so a "character" of a separator is one of these, never a lone lead byte.
std::string_view firstCharacter(std::string_view text);

// The e-mail field choice's text for "no e-mail field": "(none)".
const std::string& noEmailFieldName();

// An address as Send delivers to it, for telling duplicates apart: the blanks and tabs removed
// (Send drops them), the part after the last '@' (the domain, which mail treats without case) in
// lower case. The part before it keeps its case, as a mail server may. Empty for an address that
// holds nothing else.
std::string sendAddressKey(std::string_view address);
// True when address is its own sendAddressKey (no blank or tab, no capital after the last '@').
bool isSendAddressKey(std::string_view address);
