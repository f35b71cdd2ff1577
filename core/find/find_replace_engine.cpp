/*
 * Searches and edits the texts of a mailing through the pointers the caller passes in. A search or
 * replace builds a Searcher, which prepares the search text once; the walk takes its texts from
 * itemCount and textAt, asks the Searcher for hits, and makes its changes through editTextAt.
 * Positions and lengths count bytes of the stored text, so a match can go stale once that text is
 * edited, and replaceAndFindNext tests it again with isMatch first. Nothing is kept between calls:
 * the caller carries the position from one search to the next.
 */
#include "core/find/find_replace_engine.h"

#include <QChar>

#include <algorithm>
#include <array>

namespace {

// Must stay in the order of the FindPart values, because findForward uses a part's value as its
// index here.
constexpr std::array<FindPart, 4> kParts = {FindPart::Subject, FindPart::Message, FindPart::Records,
                                            FindPart::DataFields};

// Bytes that are not part of a well-formed UTF-8 sequence decode to values above the Unicode
// range, so they only ever match the very same byte.
constexpr char32_t kInvalidBase = 0x110000;

// The character at i and its length in bytes (at least 1).
char32_t decodeAt(std::string_view s, size_t i, size_t& length) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    length = 1;
    if (b0 < 0x80)
        return b0;
    size_t need = 0;
    char32_t c = 0;
    // C0 and C1 could only begin overlong forms, and F5 and above only values past the Unicode
    // range, so they drop to the last branch. Example: C3 A9 gives 03 from the lead byte, then (03
    // << 6) | 29 = E9, with a length of 2.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        c = b0 & 0x07;
    } else {
        return kInvalidBase + b0;
    }
    for (size_t k = 1; k <= need; ++k) {
        // A sequence cut off by the end of the text counts as one invalid byte. Length is still 1
        // on each of these failures, so the caller goes on at the very next byte.
        if (i + k >= s.size())
            return kInvalidBase + b0;
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return kInvalidBase + b0;
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    if ((need == 2 && c < 0x800) || (need == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return kInvalidBase + b0;
    length = need + 1;
    return c;
}

char32_t caseFold(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    // Values that stand for invalid bytes lie outside Unicode and must stay as they are, or they
    // would no longer match only their own byte.
    if (c >= kInvalidBase)
        return c;
    return QChar::toCaseFolded(c);
}

std::vector<char32_t> foldedCharacters(std::string_view s) {
    std::vector<char32_t> folded;
    folded.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t length = 1;
        folded.push_back(caseFold(decodeAt(s, i, length)));
        i += length;
    }
    return folded;
}

// The length in bytes of the match of the folded search text at i, or npos.
size_t matchFoldedAt(std::string_view text, size_t i, const std::vector<char32_t>& what) {
    // The result counts bytes of the text, not of the search text: searching for "k" matches the
    // three-byte Kelvin sign and gives 3.
    size_t at = i;
    for (char32_t wanted : what) {
        if (at >= text.size())
            return std::string_view::npos;
        size_t length = 1;
        if (caseFold(decodeAt(text, at, length)) != wanted)
            return std::string_view::npos;
        at += length;
    }
    return at - i;
}

// A search text prepared once for a whole walk.
class Searcher {
public:
    Searcher(std::string_view what, bool matchCase)
        : m_what(what), m_matchCase(matchCase),
          m_folded(matchCase ? std::vector<char32_t>{} : foldedCharacters(what)) {
        // A match can only begin at a byte that is the first character in either case, unless
        // some other character folds to it too (the Kelvin sign to k, the long s to s).
        if (!m_folded.empty() && m_folded.front() < 0x80 && m_folded.front() != 'k' &&
            m_folded.front() != 's') {
            m_firstLower = static_cast<char>(m_folded.front());
            // For "Apple" the filter lets through 'a' and 'A'; for a digit or a sign both fields
            // hold the same byte.
            m_firstUpper = (m_firstLower >= 'a' && m_firstLower <= 'z')
                               ? static_cast<char>(m_firstLower - 'a' + 'A')
                               : m_firstLower;
            m_firstFilter = true;
        }
    }

    std::optional<std::pair<size_t, size_t>> find(std::string_view text, size_t from) const {
        // A position right at the end of the text is allowed and simply finds nothing.
        if (m_what.empty() || from > text.size())
            return std::nullopt;
        if (m_matchCase) {
            const size_t at = text.find(m_what, from);
            if (at == std::string_view::npos)
                return std::nullopt;
            return std::make_pair(at, m_what.size());
        }
        // Stepping by single bytes is enough: a continuation byte taken alone decodes to an
        // invalid value, which no well-formed first character of the search text equals.
        for (size_t i = from; i < text.size(); ++i) {
            if (m_firstFilter && text[i] != m_firstLower && text[i] != m_firstUpper)
                continue;
            const size_t length = matchFoldedAt(text, i, m_folded);
            if (length != std::string_view::npos)
                return std::make_pair(i, length);
        }
        return std::nullopt;
    }

    // Whether text holds a match exactly at offset, covering length bytes.
    bool matchesAt(std::string_view text, size_t offset, size_t length) const {
        // Offset is tested first so that the subtraction cannot wrap around; adding offset and
        // length instead could overflow.
        if (m_what.empty() || offset > text.size() || length > text.size() - offset)
            return false;
        if (m_matchCase)
            return length == m_what.size() && text.compare(offset, length, m_what) == 0;
        // A failed match gives npos, which cannot equal length, since length was just held to the
        // size of the text.
        return matchFoldedAt(text, offset, m_folded) == length;
    }

private:
    std::string m_what;
    bool m_matchCase;
    std::vector<char32_t> m_folded;
    bool m_firstFilter = false;
    char m_firstLower = 0;
    char m_firstUpper = 0;
};

// A null pointer counts as no items, which keeps the walks and textAt from ever dereferencing it.
int itemCount(const FindTexts& texts, FindPart part) {
    switch (part) {
    case FindPart::Subject:
        return texts.subject ? 1 : 0;
    case FindPart::Message:
        return texts.body ? 1 : 0;
    case FindPart::Records:
        return texts.records ? texts.records->GetCount() : 0;
    case FindPart::DataFields:
        return texts.fieldItems ? static_cast<int>(texts.fieldItems->size()) : 0;
    }
    return 0;
}

// The text of an item; nothing outside its part.
std::optional<std::string_view> textAt(const FindTexts& texts, FindPart part, int item) {
    // This check also guards the pointers: past it, the part's pointer is known to be set.
    if (item < 0 || item >= itemCount(texts, part))
        return std::nullopt;
    switch (part) {
    case FindPart::Subject:
        return *texts.subject;
    case FindPart::Message:
        return *texts.body;
    case FindPart::Records:
        return texts.records->GetRecord(item).m_text.view();
    case FindPart::DataFields:
        return (*texts.fieldItems)[static_cast<size_t>(item)];
    }
    return std::nullopt;
}

// Runs edit on the text of an item that is there and stores what it leaves; returns edit's
// result. A record's text is edited as a copy and stored back.
template <typename Edit>
auto editTextAt(const FindTexts& texts, FindPart part, int item, Edit edit) {
    // Nothing is checked here, so callers must first have reached the same item through textAt.
    switch (part) {
    case FindPart::Subject:
        return edit(*texts.subject);
    case FindPart::Message:
        return edit(*texts.body);
    case FindPart::Records:
        break;
    case FindPart::DataFields:
        return edit((*texts.fieldItems)[static_cast<size_t>(item)]);
    }
    RecordText& stored = texts.records->GetRecord(item).m_text;
    std::string text = stored.str();
    // The result is held in a variable so that the record can be stored before returning; edit
    // must therefore return a value.
    auto result = edit(text);
    stored = text;
    return result;
}

size_t partIndex(FindPart part) {
    return static_cast<size_t>(part);
}

// The first match at or after from, walking to the end of the scope.
std::optional<FindMatch> findForward(const FindTexts& texts, FindScope scope,
                                     const Searcher& searcher, FindPosition from) {
    for (size_t p = partIndex(from.part); p < kParts.size(); ++p) {
        const FindPart part = kParts[p];
        if (!scopeHolds(scope, part))
            continue;
        // Item and offset of from apply only to the part it names. From record 2, byte 5, the walk
        // searches record 2 from byte 5, record 3 from byte 0, and then the field names from the
        // first one.
        const bool startPart = part == from.part;
        const int count = itemCount(texts, part);
        // A negative item starts at item 0, and then at byte 0, because the item no longer equals
        // from.item.
        for (int item = startPart ? std::max(from.item, 0) : 0; item < count; ++item) {
            const size_t offset = (startPart && item == from.item) ? from.offset : 0;
            const std::string_view text = *textAt(texts, part, item);
            if (auto hit = searcher.find(text, offset))
                return FindMatch{{part, item, hit->first}, hit->second};
        }
    }
    return std::nullopt;
}

// The part returned may have no texts at all; findForward then passes over it, as its count is 0.
FindPosition scopeStart(FindScope scope) {
    for (FindPart part : kParts) {
        if (scopeHolds(scope, part))
            return {part, 0, 0};
    }
    return {};
}

// Replaces every match in one text; returns how many.
int replaceAllInText(std::string& text, const Searcher& searcher, std::string_view replacement) {
    int count = 0;
    std::string result;
    size_t copied = 0;
    size_t from = 0;
    while (auto hit = searcher.find(text, from)) {
        if (count == 0)
            result.reserve(text.size());
        // Copies the stretch between the last match and this one. Replacing "a" by "aa" in "a-a-b"
        // hits bytes 0 and 2, builds "aa", then "-aa", then the tail "-b", and returns 2.
        // Searching goes on in the old text, so the inserted "aa" is not seen.
        result.append(text, copied, hit->first - copied);
        result += replacement;
        copied = hit->first + hit->second;
        // An empty match cannot happen (the search text is not empty), so this always advances.
        from = copied;
        ++count;
    }
    // Without a match the text is left untouched.
    if (count > 0) {
        result.append(text, copied, std::string::npos);
        text = std::move(result);
    }
    return count;
}

} // namespace

bool scopeHolds(FindScope scope, FindPart part) {
    switch (scope) {
    case FindScope::All:
        return true;
    case FindScope::Subject:
        return part == FindPart::Subject;
    case FindScope::Message:
        return part == FindPart::Message;
    case FindScope::Records:
        return part == FindPart::Records;
    case FindScope::DataFields:
        return part == FindPart::DataFields;
    }
    return false;
}

FindResult findNextMatch(const FindTexts& texts, const FindOptions& options, FindPosition from) {
    FindResult result;
    if (options.what.empty())
        return result;
    const Searcher searcher(options.what, options.matchCase);
    const FindPosition start = scopeStart(options.scope);
    // Moving from to the start here also makes the test below false, so such a search does not
    // walk the scope twice or report a wrap.
    if (!scopeHolds(options.scope, from.part))
        from = start;
    result.match = findForward(texts, options.scope, searcher, from);
    // When from is the start itself, the first walk has already covered the whole scope.
    if (!result.match && from != start) {
        // Anything found from the start lies before from: everything after it was searched.
        result.match = findForward(texts, options.scope, searcher, start);
        result.wrapped = result.match.has_value();
    }
    return result;
}

// The view points into the stored text, so use it before that text is next edited.
std::string_view matchedText(const FindTexts& texts, const FindMatch& match) {
    const std::optional<std::string_view> text = textAt(texts, match.at.part, match.at.item);
    if (!text || match.at.offset > text->size() || match.length > text->size() - match.at.offset)
        return {};
    return text->substr(match.at.offset, match.length);
}

// The Searcher is built from the options as they are now, so a match also fails when the search
// text, the case setting or the scope has changed since it was found.
bool isMatch(const FindTexts& texts, const FindOptions& options, const FindMatch& match) {
    const std::optional<std::string_view> text = textAt(texts, match.at.part, match.at.item);
    if (!text || !scopeHolds(options.scope, match.at.part))
        return false;
    return Searcher(options.what, options.matchCase)
        .matchesAt(*text, match.at.offset, match.length);
}

ReplaceResult replaceAndFindNext(const FindTexts& texts, const FindOptions& options,
                                 std::string_view replacement,
                                 const std::optional<FindMatch>& current, FindPosition from) {
    ReplaceResult result;
    result.after = from;
    if (current && isMatch(texts, options, *current)) {
        editTextAt(texts, current->at.part, current->at.item, [&](std::string& text) {
            // The offset and length are within the text because isMatch has just tested them
            // against it.
            text.replace(current->at.offset, current->length, replacement);
            return true;
        });
        result.replaced = true;
        result.changedPart = current->at.part;
        // Replacing "smith" at byte 10 by "Smythe" continues at byte 16. The search thus starts
        // behind the inserted text, which can be found again only after a wrap.
        result.after = {current->at.part, current->at.item,
                        current->at.offset + replacement.size()};
        // The list is told only after editTextAt has stored the new text. The other parts have no
        // such call; the caller learns of them from changedPart.
        if (current->at.part == FindPart::Records) {
            texts.records->recordsChanged(current->at.item, current->at.item);
            texts.records->markModified();
        }
    }
    // Runs after the edit, since result.after is an offset into the changed text.
    result.next = findNextMatch(texts, options, result.after);
    return result;
}

ReplaceAllResult replaceAllMatches(const FindTexts& texts, const FindOptions& options,
                                   std::string_view replacement) {
    ReplaceAllResult result;
    if (options.what.empty())
        return result;
    const Searcher searcher(options.what, options.matchCase);
    for (FindPart part : kParts) {
        if (!scopeHolds(options.scope, part))
            continue;
        const int count = itemCount(texts, part);
        // First and last changed item of this part, with -1 for none yet. Changes in records 2 and
        // 5 are announced once, as the range 2 to 5, though records 3 and 4 may be unchanged.
        int firstChanged = -1;
        int lastChanged = -1;
        for (int item = 0; item < count; ++item) {
            // Only a text that holds the searched text is copied to be edited.
            if (!searcher.find(*textAt(texts, part, item), 0))
                continue;
            const int n = editTextAt(texts, part, item, [&](std::string& text) {
                return replaceAllInText(text, searcher, replacement);
            });
            if (n == 0)
                continue;
            result.count += n;
            if (firstChanged < 0)
                firstChanged = item;
            lastChanged = item;
        }
        // A part without replacements sets no flag and sends no notice, so a replace that finds
        // nothing does not mark the document modified.
        if (firstChanged < 0)
            continue;
        switch (part) {
        case FindPart::Subject:
            result.subjectChanged = true;
            break;
        case FindPart::Message:
            result.bodyChanged = true;
            break;
        case FindPart::Records:
            result.recordsChanged = true;
            texts.records->recordsChanged(firstChanged, lastChanged);
            texts.records->markModified();
            break;
        case FindPart::DataFields:
            result.fieldsChanged = true;
            break;
        }
    }
    return result;
}
