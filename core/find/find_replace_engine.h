#pragma once
// Finding and replacing text across one mailing: the subject, the message body, the records and
// the data field names. No widgets: the Find/Replace sheet asks where the user stands, calls these
// functions and shows the match where it lies (the text in an editor, a record row, a field row).
//
//   FindTexts texts{&subject, &body, &recordList, &fieldItems};
//   FindOptions options{"smith", /*matchCase=*/false, FindScope::All};
//   FindResult r = findNextMatch(texts, options, FindPosition{FindPart::Message, 0, caretByte});
//   if (r.match) { ... select r.match ...; if (r.wrapped) { ... "continued from the start" ... } }
//   ReplaceAllResult all = replaceAllMatches(texts, options, "Smythe");
//
// The texts are walked in this order: subject, body, records in list order, field names in list
// order. Positions are byte offsets into the core texts (CR LF line ends, UTF-8). A match never
// spans two texts. Without Match Case, letters compare by Unicode simple case folding, one
// character at a time; with it, byte for byte. Replacing a record's text keeps its active and
// marked flags, announces the change to the list's observer and asks for the document to be
// marked modified. Linear in the size of the texts searched (times the search text's length in the
// worst case).
#include "core/records/record_list.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The parts of a mailing, in the order a search walks them.
enum class FindPart { Subject, Message, Records, DataFields };

// What the Search box offers. All walks every part.
enum class FindScope { All, Subject, Message, Records, DataFields };

// The texts of one mailing, not owned. A null pointer leaves that part out of every search.
struct FindTexts {
    std::string* subject = nullptr;
    std::string* body = nullptr;
    RecordList* records = nullptr;
    std::vector<std::string>* fieldItems = nullptr; // the field list control's items
};

struct FindOptions {
    std::string what; // the text to find; an empty text finds nothing
    bool matchCase = false;
    FindScope scope = FindScope::All;
};

// A place in the mailing: a part, the record or field index in it (0 for the subject and body)
// and a byte offset into that text.
struct FindPosition {
    FindPart part = FindPart::Subject;
    int item = 0;
    size_t offset = 0;
    bool operator==(const FindPosition&) const = default;
};

// One match: where it begins and how many bytes of the text it covers (without Match Case a
// match may cover a different number of bytes than the search text has).
struct FindMatch {
    FindPosition at;
    size_t length = 0;
    FindPosition end() const { return {at.part, at.item, at.offset + length}; }
    bool operator==(const FindMatch&) const = default;
};

struct FindResult {
    std::optional<FindMatch> match;
    // The search ran past the end of the scope and went on from its beginning.
    bool wrapped = false;
};

// Whether the scope includes a part.
bool scopeHolds(FindScope scope, FindPart part);

// Finds the first match at or after from within the scope; when there is none, goes on from the
// scope's beginning (wrapped). A position outside the scope starts at the scope's beginning
// without counting as a wrap.
FindResult findNextMatch(const FindTexts& texts, const FindOptions& options, FindPosition from);

// The text a match covers; empty when the match lies outside the texts.
std::string_view matchedText(const FindTexts& texts, const FindMatch& match);

// Whether match still covers a match of the options' text (the user may have edited since).
bool isMatch(const FindTexts& texts, const FindOptions& options, const FindMatch& match);

struct ReplaceResult {
    bool replaced = false;  // the current match was replaced
    FindPosition after;     // the end of the replacement, where the next search begins
    FindPart changedPart{}; // valid when replaced
    FindResult next;        // the match after it (or the first, when nothing was replaced)
};

// Replaces current when it is still a match, then finds the next match after the replacement.
// Without a current match (or when it no longer matches) it only finds, starting at from.
ReplaceResult replaceAndFindNext(const FindTexts& texts, const FindOptions& options,
                                 std::string_view replacement,
                                 const std::optional<FindMatch>& current, FindPosition from);

struct ReplaceAllResult {
    int count = 0;               // matches replaced
    bool subjectChanged = false; // which parts the caller has to show again
    bool bodyChanged = false;
    bool recordsChanged = false;
    bool fieldsChanged = false;
};

// Replaces every match in the scope, left to right in every text; a replacement is never searched
// again.
ReplaceAllResult replaceAllMatches(const FindTexts& texts, const FindOptions& options,
                                   std::string_view replacement);
