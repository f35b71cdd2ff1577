/*
 * Cuts a one-line record into fields by searching for the separator, and keeps the rules for field
 * names, the e-mail field and comparable addresses. The view functions do the cutting, stepping
 * through the text with cutAtSeparator, and the functions returning strings copy their results, so
 * those outlive the text. FindFieldIndex turns the e-mail field's name into the position at which
 * splitAroundEmailFieldView cuts. Nothing is kept between calls.
 */
#include "core/records/record_fields.h"

#include "core/platform/byte_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

// With duplicate names the first one wins here, whereas refreshFieldList reports the entry of the
// last one.
int FindFieldIndex(const std::vector<std::string>& fieldList, std::string_view name) {
    for (size_t i = 0; i < fieldList.size(); ++i) {
        if (fieldList[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

EmailFieldSplitView splitAroundEmailFieldView(std::string_view text, std::string_view separator,
                                              const std::vector<std::string>& fieldList,
                                              std::string_view emailField) {
    // The answer whenever no e-mail field can be cut out: everything in before, so that joining
    // the three parts still gives the text.
    const EmailFieldSplitView whole{text, {}, {}};
    if (separator.empty() || emailField.empty() || text.empty())
        return whole;
    const int k = FindFieldIndex(fieldList, emailField);
    if (k < 0)
        return whole;
    std::string_view rest = text;
    std::string_view piece;
    // Steps over the k fields in front. Each must be closed by a separator, so "a;b" with k = 2
    // fails at the second cut and comes back whole.
    for (int i = 0; i < k; ++i) {
        if (!cutAtSeparator(rest, separator, piece))
            return whole;
    }
    EmailFieldSplitView split;
    split.before = text.substr(0, text.size() - rest.size());
    // The result is ignored on purpose: an e-mail field at the end of the record has no separator
    // behind it and is still the e-mail field.
    cutAtSeparator(rest, separator, split.email);
    split.after = text.substr(split.before.size() + split.email.size());
    return split;
}

EmailFieldSplit SplitAroundEmailField(std::string_view text, std::string_view separator,
                                      const std::vector<std::string>& fieldList,
                                      std::string_view emailField) {
    const EmailFieldSplitView v = splitAroundEmailFieldView(text, separator, fieldList, emailField);
    return {std::string(v.before), std::string(v.email), std::string(v.after)};
}

std::string_view fieldOfRecordView(std::string_view text, int k, std::string_view separator,
                                   int fieldCount) {
    if (k < 0 || k >= fieldCount)
        return {};
    // An empty separator cuts nothing: every field but the last is empty.
    if (separator.empty())
        return k == fieldCount - 1 ? text : std::string_view{};
    std::string_view piece;
    for (int i = 0; i < k; ++i) {
        if (!cutAtSeparator(text, separator, piece))
            return {};
    }
    // With three fields, "a;b;c;d" gives "c;d" for k = 2, so surplus text stays with the last
    // field.
    if (k == fieldCount - 1)
        return text;
    // Unlike the e-mail split, a middle field counts only when a separator closes it: with three
    // fields, "a;b" gives an empty field for k = 1.
    return cutAtSeparator(text, separator, piece) ? piece : std::string_view{};
}

std::string GetFieldOfRecord(std::string_view text, int k, std::string_view separator,
                             int fieldCount) {
    return std::string(fieldOfRecordView(text, k, separator, fieldCount));
}

FieldListRefresh refreshFieldList(const std::vector<std::string>& fieldItems,
                                  std::string_view emailField) {
    FieldListRefresh result;
    for (const std::string& name : fieldItems) {
        if (name.empty())
            continue;
        result.fieldList.push_back(name);
        // The size after the push is the entry counted from 1, which leaves 0 for "(none)". The
        // items "Name", "", "Email" with e-mail field "Email" give entry 2. The loop runs on after
        // a match, so a later duplicate replaces the entry.
        if (name == emailField)
            result.emailEntry = static_cast<int>(result.fieldList.size());
    }
    result.emailField = result.emailEntry > 0 ? std::string(emailField) : noEmailFieldName();
    return result;
}

std::string_view firstCharacter(std::string_view text) {
    if (text.empty())
        return {};
    // The lead byte tells how long the sequence should be. Bytes outside these ranges cannot begin
    // a valid UTF-8 sequence and count as one byte.
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length > text.size())
        return text.substr(0, 1);
    // A broken sequence falls back to its first byte: C3 A9 gives two bytes, but C3 followed by
    // "a" gives one.
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return text.substr(0, 1);
    }
    return text.substr(0, length);
}

const std::string& noEmailFieldName() {
    return LoadString(IDS_NONE);
}

std::string sendAddressKey(std::string_view address) {
    std::string key;
    key.reserve(address.size());
    for (char c : address)
        if (c != ' ' && c != '\t')
            key += c;
    const size_t at = key.rfind('@');
    if (at != std::string::npos)
        for (size_t i = at + 1; i < key.size(); ++i)
            key[i] = asciiLower(key[i]);
    return key;
}

// Answers without building the key, so its tests must stay in step with sendAddressKey: a change
// to one rule needs the same change here.
bool isSendAddressKey(std::string_view address) {
    if (address.find_first_of(" \t") != std::string_view::npos)
        return false;
    const size_t at = address.rfind('@');
    if (at == std::string_view::npos)
        return true;
    for (size_t i = at + 1; i < address.size(); ++i)
        if (asciiLower(address[i]) != address[i])
            return false;
    return true;
}

RecordFieldPosition fieldPositionInRecord(std::string_view text, std::string_view separator,
                                          std::size_t offset) {
    offset = std::min(offset, text.size());
    RecordFieldPosition position;
    std::size_t fieldStart = 0;
    if (!separator.empty()) {
        // A separator counts once it ends at or before offset. In "ab::cd" cut at "::", offset 3
        // lies inside the separator and gives field 0, character 3; offset 5 gives field 1,
        // character 1. The next search starts behind the last separator, so matches do not
        // overlap.
        for (std::size_t at = text.find(separator);
             at != std::string_view::npos && at + separator.size() <= offset;
             at = text.find(separator, fieldStart)) {
            ++position.field;
            fieldStart = at + separator.size();
        }
    }
    // UTF-8 continuation bytes (10xxxxxx) do not begin a character.
    for (std::size_t i = fieldStart; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++position.character;
    return position;
}
