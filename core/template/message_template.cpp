#include "core/template/message_template.h"

#include "core/platform/byte_text.h"
#include "core/platform/message_box.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/template/insert_file.h"

#include <algorithm>
#include <climits>

namespace {

constexpr std::size_t npos = std::string::npos;
const std::string kMissingCloser = " missing %>";

bool startsAt(const std::string& text, std::size_t i, std::string_view opener) {
    return text.compare(i, opener.size(), opener) == 0;
}

// White space that makes a token's content faulty.
bool isTokenSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Only ASCII counts: bytes above 127 are parts of characters of the code page, never letters,
// digits or punctuation of the token syntax.
bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isNameChar(char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

bool isPunct(char c) {
    return c >= '!' && c <= '~' && !isAsciiLetter(c) && !(c >= '0' && c <= '9');
}

std::size_t skipSpace(const std::string& text, std::size_t i) {
    // White space between the parts of a conditional insert.
    while (i < text.size() && isWhiteSpaceByte(text[i]))
        ++i;
    return i;
}

template <typename Pred> std::size_t skipWhile(const std::string& text, std::size_t i, Pred pred) {
    while (i < text.size() && pred(text[i]))
        ++i;
    return i;
}

std::string_view slice(const std::string& text, std::size_t from, std::size_t to) {
    return std::string_view(text).substr(from, to - from);
}

// The condition of a conditional insert. The comparison is a plain byte-wise comparison of the
// texts (bytes taken as unsigned, so that the order of UTF-8 text is the order of its characters),
// never a numeric one: "10" is less than "9". An unknown operator never holds.
bool conditionHolds(std::string_view value, std::string_view op, std::string_view constant) {
    const int order = value.compare(constant);
    if (op == "=")
        return order == 0;
    if (op == "!=")
        return order != 0;
    if (op == ">")
        return order > 0;
    if (op == "<")
        return order < 0;
    if (op == ">=")
        return order >= 0;
    if (op == "<=")
        return order <= 0;
    return false;
}

} // namespace

void CMessageTemplate::Init(std::string templateText, int lineWidth, const FieldMap* fieldMap) {
    m_template = std::move(templateText);
    m_lineWidth = lineWidth;
    m_fieldMap = fieldMap;
    m_result.clear();
    m_token.clear();
    m_noCloserFrom = npos;
    m_noQuoteFrom = npos;
    m_quoteFrom = npos;
}

TokenKind CMessageTemplate::ClassifyToken(std::string_view content) {
    if (content == "BR" || content == "P")
        return TokenKind::Break;
    if (content.starts_with("/IF_"))
        return TokenKind::ClosingZone;
    if (content.starts_with("FIELD_"))
        return TokenKind::Field;
    return TokenKind::Other;
}

bool CMessageTemplate::IsField(std::string_view name) const {
    return m_fieldMap != nullptr && m_fieldMap->find(std::string(name)) != m_fieldMap->end();
}

const std::string& CMessageTemplate::fieldValue(std::string_view name) const {
    return m_fieldMap->find(std::string(name))->second;
}

void CMessageTemplate::ReportError(std::size_t position, UINT messageId,
                                   const std::string& detail) const {
    const int shown =
        position > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(position);
    TemplateError error{position, messageId,
                        formatString(LoadString(messageId).c_str(), shown, detail.c_str()), detail};
    if (m_errorSink)
        m_errorSink(error);
    else
        showTemplateErrorBox(error);
}

void CMessageTemplate::setErrorSink(TemplateErrorSink sink) {
    m_errorSink = std::move(sink);
}

bool CMessageTemplate::openInsertFile(InsertFile& file, std::string_view path,
                                      std::size_t position) const {
    if (file.open(path, m_fileFolder))
        return true;
    ReportError(position, IDS_FILE_INSERT_UNREADABLE,
                formatString(LoadString(IDS_INSERT_FILE_AND_REASON).c_str(),
                             InsertFile::resolve(path, m_fileFolder).c_str(),
                             file.error().c_str()));
    return false;
}

void showTemplateErrorBox(const TemplateError& error) {
    showBox(error.text, MB_OK);
}

std::size_t CMessageTemplate::unclosedQuote(std::size_t i, std::size_t close) {
    const std::string& text = m_template;
    // Read the way mergeConditional reads it: name, operator, the character that stands for the
    // constant's opening quote, then kind and the argument's opening quote.
    std::size_t p = skipWhile(text, skipSpace(text, i + 4), isNameChar);
    p = skipWhile(text, skipSpace(text, p), isPunct);
    p = skipSpace(text, p);
    if (p >= close)
        return npos;
    const std::size_t constantEnd = findQuote(p + 1);
    if (constantEnd == npos)
        return p;
    p = skipSpace(text, skipWhile(text, skipSpace(text, constantEnd + 1), isAsciiLetter));
    if (p >= close)
        return npos;
    return findQuote(p + 1) == npos ? p : npos;
}

TemplateVerdict CMessageTemplate::Validate() {
    const std::string& text = m_template;
    m_noQuoteFrom = npos;
    m_quoteFrom = npos;
    auto fault = [this](std::size_t position, UINT id, const std::string& detail) {
        ReportError(position, id, detail);
        return TemplateVerdict{false, position, id};
    };

    std::size_t pos = 0;
    while (pos < text.size()) {
        if (startsAt(text, pos, "<%IF") || startsAt(text, pos, "<%FILE")) {
            // The merge reads these by their own syntax; here they need only a closer.
            const std::size_t close = text.find("%>", pos);
            if (close == npos)
                return fault(pos, IDS_ENCLOSING_MISSING, {});
            // A quote the merge would never see closed turns the rest of the message into text.
            if (startsAt(text, pos, "<%IF"))
                if (const std::size_t quote = unclosedQuote(pos, close); quote != npos)
                    return fault(quote, IDS_QUOTE_MISSING, {});
            pos = close + 2;
        } else if (startsAt(text, pos, "<%")) {
            const std::size_t p = pos + 2;
            const std::size_t close = text.find("%>", p);
            if (close == npos)
                return fault(p, IDS_ENCLOSING_MISSING, {});
            m_token.assign(text, p, close - p);
            pos = close + 2;
            if (std::find_if(m_token.begin(), m_token.end(), isTokenSpace) != m_token.end())
                return fault(p, IDS_WHITE_SPACE_IN_TOKEN, m_token);
            switch (ClassifyToken(m_token)) {
            case TokenKind::Break:
                break;
            case TokenKind::Field: {
                const std::string name = m_token.substr(6);
                if (!IsField(name))
                    return fault(p, IDS_WRONG_FIELD_NAME, name);
                break;
            }
            case TokenKind::ClosingZone:
                return fault(p, IDS_WRONG_ZONE, m_token.substr(4));
            case TokenKind::Other:
                return fault(p, IDS_TOKEN_ERROR, {});
            }
        } else {
            // Nothing but a token opener matters; plain text is passed in one step.
            const std::size_t next = text.find("<%", pos);
            pos = next == npos ? text.size() : next;
        }
    }
    return {};
}

std::size_t CMessageTemplate::findCloser(std::size_t from) {
    if (m_noCloserFrom != npos && from >= m_noCloserFrom)
        return npos;
    const std::size_t close = m_template.find("%>", from);
    if (close == npos)
        m_noCloserFrom = from;
    return close;
}

std::size_t CMessageTemplate::findQuote(std::size_t from) {
    if (m_noQuoteFrom != npos && from >= m_noQuoteFrom)
        return npos;
    // No quote lies between the last search's start and the quote it found.
    if (m_quoteFrom != npos && from >= m_quoteFrom && from <= m_quoteAt)
        return m_quoteAt;
    const std::size_t quote = m_template.find('"', from);
    if (quote == npos) {
        m_noQuoteFrom = from;
    } else {
        m_quoteFrom = from;
        m_quoteAt = quote;
    }
    return quote;
}

std::size_t CMessageTemplate::mergeConditional(std::size_t i, std::string& merged) {
    const std::string& text = m_template;
    const std::size_t end = text.size();
    auto skipToAfterGreater = [&](std::size_t from) {
        const std::size_t gt = text.find('>', from);
        return gt == npos ? end : gt + 1;
    };
    // The insert's own closer: a ">" before it (the operator) must not end the skip early.
    auto skipToAfterCloser = [&](std::size_t from) {
        const std::size_t close = findCloser(from);
        return close == npos ? end : close + 2;
    };

    std::size_t p = skipSpace(text, i + 4);
    const std::size_t nameStart = p;
    p = skipWhile(text, p, isNameChar);
    const std::string_view name = slice(text, nameStart, p);
    if (!IsField(name)) {
        ReportError(nameStart, IDS_WRONG_FIELD_NAME, std::string(name));
        return skipToAfterCloser(p);
    }
    const std::string& value = fieldValue(name);

    p = skipSpace(text, p);
    const std::size_t opStart = p;
    p = skipWhile(text, p, isPunct);
    const std::string_view op = slice(text, opStart, p);

    // Whatever stands after the operator's white space is taken as the opening quote.
    p = skipSpace(text, p);
    if (p < end)
        ++p;
    const std::size_t constantStart = p;
    const std::size_t constantEnd = findQuote(p);
    // A quoted part that is never closed would take the whole rest of the message with it; the
    // insert is dropped instead and the rest goes on as plain text.
    if (constantEnd == npos)
        return constantStart;
    const std::string_view constant = slice(text, constantStart, constantEnd);
    p = constantEnd + 1;

    p = skipSpace(text, p);
    const std::size_t kindStart = p;
    p = skipWhile(text, p, isAsciiLetter);
    const std::string_view kind = slice(text, kindStart, p);

    p = skipSpace(text, p);
    if (p < end)
        ++p;
    const std::size_t argStart = p;
    const std::size_t argEnd = findQuote(p);
    if (argEnd == npos) {
        // The closer cannot follow an argument that never ends.
        if (kind == "TEXT" || kind == "FIELD")
            ReportError(end, IDS_ENCLOSING_MISSING, kMissingCloser);
        return argStart;
    }
    const std::string_view argument = slice(text, argStart, argEnd);
    p = argEnd; // on the argument's closing quote

    const bool holds = conditionHolds(value, op, constant);
    // After the argument's closing quote and any white space the closer must follow; returns its
    // position, or npos after reporting that it is missing.
    auto closerAfterArgument = [&]() -> std::size_t {
        const std::size_t q = skipSpace(text, p + 1);
        if (startsAt(text, q, "%>"))
            return q;
        ReportError(q, IDS_ENCLOSING_MISSING, kMissingCloser);
        p = q;
        return npos;
    };

    if (kind == "FILE") {
        InsertFile file;
        if (!openInsertFile(file, argument, argStart))
            return skipToAfterGreater(p); // a missing file inserts nothing
        const std::size_t close = closerAfterArgument();
        if (close == npos)
            return p + 1;
        if (holds)
            file.appendTo(merged);
        return close + 2;
    }
    if (kind == "TEXT") {
        const std::size_t close = closerAfterArgument();
        if (close == npos)
            return p + 1;
        if (holds)
            merged.append(argument);
        return close + 2;
    }
    if (kind == "FIELD") {
        const std::size_t close = closerAfterArgument();
        if (close == npos)
            return p + 1;
        if (!IsField(argument))
            ReportError(argStart, IDS_WRONG_FIELD_NAME, std::string(argument));
        else if (holds)
            merged.append(fieldValue(argument));
        return close + 2;
    }
    // An unknown kind (a lower-case one, say) abandons the insert: from its closing quote on the
    // text is copied as it stands.
    return p;
}

void CMessageTemplate::Merge() {
    const std::string& text = m_template;
    m_result.clear();
    m_noCloserFrom = npos;
    m_noQuoteFrom = npos;
    m_quoteFrom = npos;
    std::string merged;
    merged.reserve(text.size());

    std::size_t i = 0;
    while (i < text.size()) {
        if (startsAt(text, i, "<%IF")) {
            i = mergeConditional(i, merged);
        } else if (startsAt(text, i, "<%FILE")) {
            const std::size_t close = findCloser(i + 6);
            if (close == npos) {
                // The "<" is dropped; the rest of the would-be token goes on as text.
                ReportError(i, IDS_ENCLOSING_MISSING, kMissingCloser);
                ++i;
                continue;
            }
            // The one character after "<%FILE" (the tool writes a blank) is passed over, unless
            // the closer stands right there: then the path is empty.
            std::string_view path = slice(text, std::min(i + 7, close), close);
            while (!path.empty() && path.back() == ' ')
                path.remove_suffix(1);
            const std::size_t insertAt = i;
            i = close + 2;
            InsertFile file;
            if (openInsertFile(file, path, insertAt))
                file.appendTo(merged);
        } else if (startsAt(text, i, "<%FIELD_")) {
            const std::size_t nameStart = i + 8;
            const std::size_t close = findCloser(nameStart);
            if (close == npos) {
                ReportError(i, IDS_ENCLOSING_MISSING, kMissingCloser);
                ++i;
                continue;
            }
            const std::string_view name = slice(text, nameStart, close);
            i = close + 2;
            if (IsField(name))
                merged.append(fieldValue(name));
            else
                ReportError(nameStart, IDS_WRONG_FIELD_NAME, std::string(name));
        } else if (startsAt(text, i, "<%")) {
            // Any other token is copied unchanged, byte by byte like plain text.
            merged.push_back(text[i]);
            ++i;
        } else {
            const std::size_t next = text.find("<%", i);
            const std::size_t stop = next == npos ? text.size() : next;
            merged.append(text, i, stop - i);
            i = stop;
        }
    }
    m_result = WrapLines(merged, m_lineWidth);
}
