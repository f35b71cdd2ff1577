#include "core/records/record_text_formats.h"

#include "core/platform/byte_text.h"
#include "core/platform/string_table.h"
#include "core/records/record_fields.h"
#include "core/records/record_operations.h"
#include "core/records/text_encoding.h"

#include <algorithm>
#include <memory>

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kDelimiterKey = "Delimiter:";
constexpr std::string_view kEmailKey = "Email:";
constexpr std::string_view kHeadingsKey = "Headings:";
constexpr std::string_view kSubjectKey = "Subject:";

// When text begins with key (ignoring case), removes it and returns true.
bool takeKeyword(std::string_view& text, std::string_view key) {
    if (text.size() < key.size() || !equalsIgnoringCase(text.substr(0, key.size()), key))
        return false;
    text.remove_prefix(key.size());
    return true;
}

// The first line of text, which then continues after its line end. A line ends at CR LF, at a
// lone LF (files written on this system) or at a lone CR (old Macintosh files); without one the
// line is all of text.
std::string_view takeLine(std::string_view& text) {
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        const std::string_view line = text;
        text = {};
        return line;
    }
    const std::string_view line = text.substr(0, end);
    const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crLf ? 2 : 1));
    return line;
}

bool isAsciiPunctuation(unsigned char c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 126);
}

} // namespace

bool isCarriableSeparator(std::string_view separator) {
    return separator.size() == 1 &&
           (separator[0] == '\t' || isAsciiPunctuation(static_cast<unsigned char>(separator[0])));
}

std::string separatorForDisplay(std::string_view separator) {
    return separator == "\t" ? std::string("TAB") : std::string(separator);
}

std::string separatorFromTyped(std::string_view typed) {
    if (equalsIgnoringCase(typed, "TAB") || typed == "\\t")
        return "\t";
    return std::string(typed);
}

bool exportWithoutHeaderLosesRecords(const RecordList& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
        std::string_view text = list.GetRecord(i).m_text;
        if (text.empty())
            continue;
        for (std::string_view key : {kDelimiterKey, kEmailKey, kHeadingsKey})
            if (takeKeyword(text, key))
                return true;
        return false;
    }
    return false;
}

UINT recordsExportRefusal(const RecordsExportOptions& options) {
    if (options.separator.empty())
        return IDS_FIELD_DELIMITER_EMPTY;
    // A zero byte in place of every separator would make a file nobody can read back.
    if (options.exportSeparator.empty())
        return IDS_EXPORT_SEPARATOR_EMPTY;
    // A letter, a blank or a second character would come back from "Delimiter:" as some other
    // separator, or as none, and the import would cut every record wrongly.
    if (!isCarriableSeparator(options.exportSeparator))
        return IDS_SEPARATOR_REFUSED;
    return 0;
}

bool writeRecordsText(const std::vector<CRecordItem>& records, const RecordsExportOptions& options,
                      const ByteSink& sink) {
    // One character each, which in UTF-8 may be several bytes: swapping a lone lead byte would
    // break every other character that shares it.
    const std::string_view f = firstCharacter(options.separator);
    const std::string_view x = firstCharacter(options.exportSeparator);

    // The text goes to the sink a piece at a time.
    constexpr std::size_t kPieceBytes = 1 << 20;
    std::string text;
    text.reserve(kPieceBytes + 256);

    // The swap runs over everything the lines carry, but never over the header's keywords: a
    // separator such as ':' or 'a' would otherwise turn "Delimiter:" or "Headings:" into text
    // that no import recognises.
    auto addSwapped = [&](std::string_view data) {
        if (f == x) {
            text += data;
            return;
        }
        // Copies the runs between the lead bytes of the two separators in one go.
        const char leads[2] = {f.front(), x.front()};
        size_t i = 0;
        while (i < data.size()) {
            const size_t next = data.find_first_of(std::string_view(leads, 2), i);
            if (next == std::string_view::npos) {
                text.append(data.substr(i));
                break;
            }
            text.append(data.substr(i, next - i));
            i = next;
            if (data.compare(i, f.size(), f) == 0) {
                text += x;
                i += f.size();
            } else if (data.compare(i, x.size(), x) == 0) {
                text += f;
                i += x.size();
            } else {
                text += data[i++];
            }
        }
    };
    bool first = true;
    auto beginLine = [&](std::string_view keyword) {
        if (!first)
            text += kCrLf;
        text += keyword;
        first = false;
    };
    if (options.includeHeader) {
        beginLine(kDelimiterKey);
        addSwapped(f);
        beginLine(kEmailKey);
        addSwapped(options.emailField);
        beginLine(kHeadingsKey);
        for (const std::string& name : options.fieldItems) {
            if (name.empty())
                continue;
            addSwapped(name);
            addSwapped(f);
        }
    }
    for (const CRecordItem& item : records) {
        const std::string_view record = item.m_text;
        if (record.empty())
            continue;
        if (text.size() >= kPieceBytes) {
            if (!sink(text))
                return false;
            text.clear();
        }
        beginLine({});
        addSwapped(record);
    }
    return text.empty() || sink(text);
}

TextResult exportRecordsText(const RecordList& list, const RecordsExportOptions& options) {
    TextResult result;
    result.errorId = recordsExportRefusal(options);
    if (result.errorId != 0)
        return result;
    std::string& text = result.text;
    size_t size = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        size += list.GetRecord(i).m_text.size() + kCrLf.size();
    text.reserve(size + 64);
    (void)writeRecordsText(list.records(), options, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return result;
}

RecordsImport parseRecordsText(std::string_view text, std::string_view separator,
                               std::string_view previousEmailField) {
    RecordsImport result;
    std::string decoded;
    const ImportTextDecoding decoding = decodeImportText(text, decoded);
    if (decoding.refusalId != 0) {
        result.errorId = decoding.refusalId;
        return result;
    }
    result.byteOrderMarkDropped = decoding.byteOrderMarkDropped;
    result.readAsWindows1252 = decoding.readAsWindows1252;
    result.separator = std::string(separator);
    // Lines are counted for the message: the header's lines and the line ends up to where the
    // records begin.
    int64_t line = 0;
    auto countLine = [&] { ++line; };

    if (takeKeyword(text, kDelimiterKey)) {
        // A line without punctuation names no separator; the one before stays. A TAB is taken
        // when the line holds no punctuation, so that a file written with TAB reads back.
        const std::string_view rest = takeLine(text);
        countLine();
        for (char c : rest) {
            if (isAsciiPunctuation(static_cast<unsigned char>(c))) {
                result.separator = std::string(1, c);
                result.separatorRead = true;
                break;
            }
        }
        if (!result.separatorRead && rest.find('\t') != std::string_view::npos) {
            result.separator = "\t";
            result.separatorRead = true;
        }
    }
    if (takeKeyword(text, kEmailKey)) {
        std::string_view line = takeLine(text);
        countLine();
        size_t start = 0;
        while (start < line.size() && isWhiteSpaceByte(line[start]))
            ++start;
        size_t end = start;
        while (end < line.size() && !isWhiteSpaceByte(line[end]))
            ++end;
        result.importEmailField = std::string(line.substr(start, end - start));
    }
    bool emailMatched = false;
    if (takeKeyword(text, kHeadingsKey)) {
        std::string_view line = takeLine(text);
        countLine();
        const std::string_view cut = result.separator;
        while (!line.empty()) {
            std::string_view name;
            cutAtSeparator(line, cut, name);
            result.fieldItems.emplace_back(name);
            // An empty name is never the e-mail field, so a missing "Email:" line matches nothing.
            if (!emailMatched && !result.importEmailField.empty() &&
                equalsIgnoringCase(name, result.importEmailField)) {
                result.emailField = std::string(name);
                emailMatched = true;
            }
        }
    }
    if (result.fieldItems.empty())
        result.fieldItems.emplace_back();
    if (!emailMatched) {
        const bool previousIsField = !previousEmailField.empty() &&
                                     FindFieldIndex(result.fieldItems, previousEmailField) >= 0;
        result.emailField = previousIsField ? std::string(previousEmailField) : noEmailFieldName();
    }

    result.records.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    while (!text.empty()) {
        const std::string_view record = takeLine(text);
        countLine();
        // A spreadsheet's empty row (";;;;") names nobody, and would cost a send its retries.
        if (isBlankRecord(record, result.separator)) {
            if (result.blankRows++ == 0)
                result.firstBlankRow = line;
            continue;
        }
        result.records.emplace_back(record, 1, 0);
    }
    return result;
}

std::string recordsImportStatus(const RecordsImport& import) {
    const std::string separator =
        import.separator == "\t" ? std::string("TAB") : "\"" + import.separator + "\"";
    std::string text = formatString(LoadString(IDS_RECORDS_STATUS).c_str(),
                                    static_cast<long long>(import.records.size()),
                                    separator.c_str(), import.emailField.c_str());
    if (import.blankRows > 0)
        text += " " + formatString(LoadString(IDS_BLANK_ROWS_SKIPPED).c_str(),
                                   static_cast<long long>(import.blankRows),
                                   static_cast<long long>(import.firstBlankRow));
    if (import.readAsWindows1252)
        text += " " + LoadString(IDS_READ_AS_1252);
    return text;
}

void applyRecordsImport(RecordList& list, RecordsImport& import) {
    list.replaceRecords(std::move(import.records));
    import.records = std::vector<CRecordItem>();
    list.markModified();
}

std::vector<CRecordItem> recordItemsOf(std::vector<std::string>&& texts) {
    std::vector<CRecordItem> items;
    items.reserve(texts.size());
    for (std::string& text : texts) {
        items.emplace_back(text, 1, 0);
        text = std::string();
    }
    texts = std::vector<std::string>();
    return items;
}

std::string exportMessageText(std::string_view subject, std::string_view body) {
    std::string text;
    if (!subject.empty()) {
        text.reserve(kSubjectKey.size() + subject.size() + kCrLf.size() + body.size());
        text += kSubjectKey;
        text += subject;
        text += kCrLf;
    }
    text += body;
    return text;
}

MessageImport parseMessageText(std::string_view text) {
    MessageImport result;
    if (takeKeyword(text, kSubjectKey)) {
        result.hasSubject = true;
        result.subject = std::string(takeLine(text));
        result.body = std::string(text);
    } else {
        result.body = std::string(text);
    }
    return result;
}
