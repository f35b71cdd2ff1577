#include "core/records/record_csv.h"

#include "core/platform/byte_text.h"
#include "core/platform/string_table.h"
#include "core/records/record_fields.h"
#include "core/records/record_operations.h"
#include "core/records/text_encoding.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCrLf = "\r\n";

char delimiterOf(CsvDialect dialect) {
    switch (dialect) {
    case CsvDialect::Semicolon:
        return ';';
    case CsvDialect::Tab:
        return '\t';
    case CsvDialect::Comma:
        break;
    }
    return ',';
}

size_t skipEmptyLines(std::string_view text, size_t i) {
    while (i < text.size() && (text[i] == '\r' || text[i] == '\n'))
        ++i;
    return i;
}

// The dialect whose delimiter the heading row holds most of outside quotes; the comma wins ties.
CsvDialect detectDialect(std::string_view text) {
    std::array<int64_t, 3> counts{};
    bool quoted = false;
    for (size_t i = skipEmptyLines(text, 0); i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted; // a doubled quote toggles twice
        } else if (!quoted) {
            if (c == '\r' || c == '\n')
                break;
            if (c == ',')
                ++counts[0];
            else if (c == ';')
                ++counts[1];
            else if (c == '\t')
                ++counts[2];
        }
    }
    if (counts[1] > counts[0] && counts[1] >= counts[2])
        return CsvDialect::Semicolon;
    if (counts[2] > counts[0] && counts[2] > counts[1])
        return CsvDialect::Tab;
    return CsvDialect::Comma;
}

// The rows of the file: the heading row's fields, and every other row as a record text with its
// fields joined by the separator.
struct CsvRows {
    std::vector<std::string> headings;
    std::vector<std::string> records;
    // Some field holds the separator, or would make the record cut wrongly: another is needed.
    bool separatorTaken = false;
};

// For a separator of several bytes (a one-byte one is looked for by the scan): true when a field,
// followed by separator in a record, would not end where the first occurrence of the separator
// begins, because it holds the separator or ends in a way that makes an occurrence start early.
bool fieldTakesSeparator(std::string_view field, std::string_view separator, bool last) {
    if (field.find(separator) != std::string_view::npos)
        return true;
    if (last)
        return false;
    const size_t tail = std::min(field.size(), separator.size() - 1);
    std::string window(field.substr(field.size() - tail));
    window += separator;
    return window.find(separator) != tail;
}

// Spreadsheets may name the delimiter on a first line of its own, "sep=;", which they do not show
// as a row. Taken (and removed from text) for the three delimiters this reader knows.
std::optional<CsvDialect> takeDelimiterLine(std::string_view& text) {
    constexpr std::string_view key = "sep=";
    if (text.size() < key.size() + 1 || !equalsIgnoringCase(text.substr(0, key.size()), key))
        return std::nullopt;
    const size_t end = key.size() + 1;
    if (end < text.size() && text[end] != '\r' && text[end] != '\n')
        return std::nullopt;
    std::optional<CsvDialect> dialect;
    switch (text[key.size()]) {
    case ',':
        dialect = CsvDialect::Comma;
        break;
    case ';':
        dialect = CsvDialect::Semicolon;
        break;
    case '\t':
        dialect = CsvDialect::Tab;
        break;
    default:
        return std::nullopt;
    }
    size_t next = end;
    if (next < text.size() && text[next] == '\r')
        ++next;
    if (next < text.size() && text[next] == '\n')
        ++next;
    text.remove_prefix(next);
    return dialect;
}

// Cuts the text into rows and fields, joining each record's fields with separator and counting
// what is out of the ordinary as it goes.
CsvRows readRows(std::string_view text, char delimiter, std::string_view separator,
                 CsvImportReport& report) {
    CsvRows rows;
    rows.records.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::array<bool, 256> stops{};
    stops[static_cast<unsigned char>(delimiter)] = true;
    stops['\r'] = stops['\n'] = true;
    std::array<bool, 256> quotedStops{};
    quotedStops['"'] = quotedStops['\r'] = quotedStops['\n'] = true;
    // A one-byte separator is looked for by the scan itself, at no cost per byte; a longer one
    // field by field.
    const bool oneByte = separator.size() == 1;
    const auto separatorByte = static_cast<unsigned char>(oneByte ? separator[0] : 0);
    const bool separatorStops = oneByte && !stops[separatorByte];
    const bool separatorStopsQuoted = oneByte && !quotedStops[separatorByte];
    if (separatorStops)
        stops[separatorByte] = true;
    if (separatorStopsQuoted)
        quotedStops[separatorByte] = true;
    auto scan = [&](size_t i, const std::array<bool, 256>& until, bool separatorStopsHere) {
        for (;;) {
            while (i < text.size() && !until[static_cast<unsigned char>(text[i])])
                ++i;
            if (!separatorStopsHere || i == text.size() ||
                static_cast<unsigned char>(text[i]) != separatorByte)
                return i;
            rows.separatorTaken = true;
            ++i;
        }
    };
    // The bytes the reader puts in a field itself (a quote for a doubled one, a blank for a line
    // break) may be the separator too.
    auto addByte = [&](std::string& out, char c) {
        out += c;
        if (oneByte && static_cast<unsigned char>(c) == separatorByte)
            rows.separatorTaken = true;
    };
    auto skipLineEnd = [&](size_t i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            return i + 2;
        return i + 1;
    };

    const size_t n = text.size();
    size_t i = 0;
    int64_t row = 0;
    int64_t headingCount = -1;
    std::string heading, record;
    while (i < n) {
        ++row;
        if (text[i] == '\r' || text[i] == '\n') {
            report.emptyLines.add(row);
            i = skipLineEnd(i);
            continue;
        }
        const bool isHeading = headingCount < 0;
        // Built in one reused buffer, so each record is allocated once at its size.
        std::string& out = isHeading ? heading : record;
        out.clear();
        int64_t fields = 0;
        for (;;) {
            if (isHeading)
                out.clear();
            else if (fields > 0)
                out += separator;
            const size_t fieldStart = out.size();
            if (i < n && text[i] == '"') {
                bool joined = false;
                ++i;
                for (;;) {
                    const size_t stop = scan(i, quotedStops, separatorStopsQuoted);
                    out.append(text.data() + i, stop - i);
                    if (stop == n) {
                        if (report.unclosedQuoteRow == 0)
                            report.unclosedQuoteRow = row;
                        i = n;
                        break;
                    }
                    if (text[stop] == '"') {
                        if (stop + 1 < n && text[stop + 1] == '"') {
                            addByte(out, '"');
                            i = stop + 2;
                            continue;
                        }
                        i = stop + 1;
                        break;
                    }
                    // A record is one line: the break inside the field becomes a blank.
                    addByte(out, ' ');
                    joined = true;
                    i = skipLineEnd(stop);
                }
                if (joined)
                    report.joinedBreaks.add(row);
            }
            // Unquoted text, or what follows a closing quote before the delimiter, is taken as
            // it stands (a stray quote included), as spreadsheets do.
            const size_t stop = scan(i, stops, separatorStops);
            out.append(text.data() + i, stop - i);
            i = stop;
            ++fields;
            const bool last = !(i < n && text[i] == delimiter);
            if (isHeading)
                rows.headings.push_back(out);
            else if (!oneByte && !rows.separatorTaken)
                rows.separatorTaken =
                    fieldTakesSeparator(std::string_view(out).substr(fieldStart), separator, last);
            if (!last) {
                ++i;
                continue;
            }
            if (i < n)
                i = skipLineEnd(i);
            break;
        }
        if (isHeading) {
            headingCount = fields;
            continue;
        }
        // A row of empty cells (",,,,") is how spreadsheets write an empty row: it names nobody.
        if (isBlankRecord(record, separator)) {
            report.emptyLines.add(row);
            continue;
        }
        rows.records.emplace_back(record);
        if (fields < headingCount)
            report.shortRows.add(row);
        else if (fields > headingCount)
            report.longRows.add(row);
    }
    report.headingCount = headingCount < 0 ? 0 : headingCount;
    return rows;
}

// The first character of the list, then of the other ASCII punctuation, that no field holds; empty
// when every one is taken. The record texts hold the data and the separator they were joined
// with, which was taken anyway; a heading is a field too, as an exported header names the fields
// with the separator between them.
using SeenBytes = std::array<bool, 256>;

void seeBytes(SeenBytes& seen, std::string_view text) {
    for (char c : text)
        seen[static_cast<unsigned char>(c)] = true;
}

std::string freeSeparatorOf(const SeenBytes& seen);

std::string freeSeparator(const CsvRows& rows) {
    SeenBytes seen{};
    for (const std::string& heading : rows.headings)
        seeBytes(seen, heading);
    for (const std::string& record : rows.records)
        seeBytes(seen, record);
    return freeSeparatorOf(seen);
}

std::string freeSeparatorOf(const SeenBytes& seen) {
    std::string candidates = ";\t|^~";
    for (int c = 33; c < 127; ++c) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum && candidates.find(static_cast<char>(c)) == std::string::npos)
            candidates += static_cast<char>(c);
    }
    for (char c : candidates) {
        if (!seen[static_cast<unsigned char>(c)])
            return std::string(1, c);
    }
    return {};
}

bool headingsTakeSeparator(const std::vector<std::string>& headings, std::string_view separator) {
    for (const std::string& heading : headings) {
        if (heading.find(separator) != std::string::npos)
            return true;
    }
    return false;
}

// The headings as field names: blanks around them dropped, an empty one named after its column.
// Byte-order marks at the start of the first heading (after empty lines, or after the file's own
// mark) are dropped too: kept, one would read as the file's mark once the heading row is written
// first.
std::vector<std::string> headingNames(const std::vector<std::string>& headings,
                                      CsvImportReport& report) {
    std::vector<std::string> names;
    const size_t count = headings.size();
    names.reserve(count);
    for (const std::string& heading : headings) {
        std::string_view name = trimmedBlanks(heading);
        while (names.empty() && name.starts_with(kByteOrderMark))
            name = trimmedBlanks(name.substr(kByteOrderMark.size()));
        names.emplace_back(name);
    }
    for (size_t f = 0; f < count; ++f) {
        std::string name = fieldNameOfHeading(names[f]);
        if (name == names[f])
            continue;
        while (FindFieldIndex(names, name) >= 0)
            name += "_";
        report.renamedHeadings.emplace_back(std::move(names[f]), name);
        names[f] = std::move(name);
    }
    for (size_t f = 0; f < count; ++f) {
        if (!names[f].empty())
            continue;
        std::string name = "Field" + std::to_string(f + 1);
        while (FindFieldIndex(names, name) >= 0)
            name += "_";
        names[f] = name;
        if (report.namedHeadings.count == 0)
            report.firstNamedHeading = name;
        report.namedHeadings.add(static_cast<int64_t>(f + 1));
    }
    return names;
}

bool looksLikeAddress(std::string_view value) {
    const size_t at = value.find('@');
    if (at == 0 || at == std::string_view::npos ||
        value.find('@', at + 1) != std::string_view::npos)
        return false;
    for (char c : value) {
        if (isBlank(c) || c == ',' || c == ';' || c == '<' || c == '>' || c == '"')
            return false;
    }
    const std::string_view domain = value.substr(at + 1);
    const size_t dot = domain.find('.');
    return dot != std::string_view::npos && dot > 0 && domain.back() != '.';
}

// A column is taken for the e-mail field when most of its non-empty values look like
// addresses; a heading that reads email, e-mail, mail or address only puts its column first.
struct EmailChoice {
    std::string field;
    std::string reason;     // why this field, or why none
    std::string passedOver; // a heading that names addresses but whose values are not
};

EmailChoice chooseEmailField(const std::vector<std::string>& records, std::string_view separator,
                             const std::vector<std::string>& names) {
    std::vector<int64_t> filled(names.size()), addresses(names.size());
    for (const std::string& record : records) {
        std::string_view rest = record;
        for (size_t c = 0; c < names.size(); ++c) {
            std::string_view field;
            const bool more = cutAtSeparator(rest, separator, field);
            const std::string_view value = trimmedBlanks(field);
            if (!value.empty()) {
                ++filled[c];
                if (looksLikeAddress(value))
                    ++addresses[c];
            }
            if (!more)
                break;
        }
    }
    // A name taken by an earlier column would lead the merge to that column instead.
    const auto qualifies = [&](size_t c) {
        return addresses[c] > 0 && 2 * addresses[c] > filled[c] &&
               FindFieldIndex(names, names[c]) == static_cast<int>(c);
    };
    const auto counts = [&](UINT id, size_t c) {
        return formatString(LoadString(id).c_str(), names[c].c_str(),
                            static_cast<long long>(addresses[c]),
                            static_cast<long long>(filled[c]));
    };
    EmailChoice choice;
    for (std::string_view key : {"email", "e-mail", "mail", "address"}) {
        for (size_t c = 0; c < names.size(); ++c) {
            if (!equalsIgnoringCase(names[c], key))
                continue;
            if (qualifies(c)) {
                choice.field = names[c];
                choice.reason = counts(IDS_EMAIL_BY_HEADING, c);
                return choice;
            }
            if (choice.passedOver.empty())
                choice.passedOver = counts(IDS_EMAIL_HEADING_PASSED, c);
        }
    }
    for (size_t c = 0; c < names.size(); ++c) {
        if (qualifies(c)) {
            choice.field = names[c];
            choice.reason = counts(IDS_EMAIL_BY_VALUES, c);
            return choice;
        }
    }
    choice.field = noEmailFieldName();
    choice.reason = LoadString(IDS_EMAIL_NONE_FOUND);
    return choice;
}

bool isFieldNameBreaker(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '%' ||
           c == '>' || c == '"';
}

// "Rate %" -> "Rate_", "First Name" -> "First_Name", for the import's message.
std::string renamedHeadingsText(const std::vector<std::pair<std::string, std::string>>& renamed) {
    constexpr size_t kShown = 10;
    std::string list;
    for (size_t i = 0; i < renamed.size() && i < kShown; ++i) {
        if (i > 0)
            list += ", ";
        list += "\"" + renamed[i].first + "\" \xE2\x86\x92 " + renamed[i].second;
    }
    if (renamed.size() > kShown)
        list += ", \xE2\x80\xA6 (" + std::to_string(renamed.size()) + ")";
    return formatString(LoadString(IDS_HEADINGS_RENAMED).c_str(), list.c_str());
}

void addLine(std::string& text, UINT id, int64_t count, int64_t row) {
    if (count == 0)
        return;
    text += '\n';
    text += formatString(LoadString(id).c_str(), static_cast<long long>(count),
                         static_cast<long long>(row));
}

// Fields need quotes around a comma, a quote or a line break; names in the heading row also
// around a semicolon or a TAB, since the reader tells the dialect from that row.
constexpr std::string_view kQuotedInRecords = ",\"\r\n";
constexpr std::string_view kQuotedInHeadings = ",\"\r\n;\t";

void appendCsvField(std::string& text, std::string_view field, std::string_view needsQuotes) {
    if (field.find_first_of(needsQuotes) == std::string_view::npos) {
        text += field;
        return;
    }
    text += '"';
    for (char c : field) {
        if (c == '"')
            text += '"';
        text += c;
    }
    text += '"';
}

} // namespace

std::string fieldNameOfHeading(std::string_view heading) {
    std::string name;
    name.reserve(heading.size());
    for (size_t i = 0; i < heading.size();) {
        if (!isFieldNameBreaker(heading[i])) {
            name += heading[i++];
            continue;
        }
        while (i < heading.size() && isFieldNameBreaker(heading[i]))
            ++i;
        name += '_';
    }
    return name;
}

CsvImport parseCsvText(std::string_view bytes, std::string_view currentSeparator) {
    CsvImport result;
    CsvImportReport& report = result.report;
    std::string decoded;
    const ImportTextDecoding decoding = decodeImportText(bytes, decoded);
    if (decoding.refusalId != 0) {
        result.errorId = decoding.refusalId;
        return result;
    }
    report.byteOrderMarkDropped = decoding.byteOrderMarkDropped;
    report.readAsWindows1252 = decoding.readAsWindows1252;

    if (const std::optional<CsvDialect> named = takeDelimiterLine(bytes))
        report.dialect = *named;
    else
        report.dialect = detectDialect(bytes);
    const char delimiter = delimiterOf(report.dialect);
    // The rows are joined with the current separator while they are read; only a file that
    // takes it is read a second time, with a separator it leaves free.
    std::string separator(currentSeparator.empty() ? ";" : currentSeparator);
    CsvImportReport first = report;
    CsvRows rows = readRows(bytes, delimiter, separator, first);
    if (rows.headings.empty()) {
        result.errorId = IDS_CSV_NO_HEADING;
        return result;
    }
    if (rows.separatorTaken || headingsTakeSeparator(rows.headings, separator)) {
        separator = freeSeparator(rows);
        if (separator.empty()) {
            result.errorId = IDS_CSV_NO_SEPARATOR;
            return result;
        }
        rows = CsvRows();
        CsvImportReport second = report;
        rows = readRows(bytes, delimiter, separator, second);
        report = second;
    } else {
        report = first;
    }

    RecordsImport& records = result.records;
    records.separatorRead = separator != currentSeparator;
    records.fieldItems = headingNames(rows.headings, report);
    EmailChoice email = chooseEmailField(rows.records, separator, records.fieldItems);
    records.emailField = std::move(email.field);
    report.emailReason = std::move(email.reason);
    report.emailPassedOver = std::move(email.passedOver);
    records.records = recordItemsOf(std::move(rows.records));
    records.separator = std::move(separator);
    report.recordCount = static_cast<int64_t>(records.records.size());
    return result;
}

std::string csvImportStatus(const CsvImport& csv) {
    const std::string& separator = csv.records.separator;
    const std::string shown = separator == "\t" ? "TAB" : "\"" + separator + "\"";
    const auto count = static_cast<long long>(csv.report.recordCount);
    std::string text =
        csv.report.sheetName.empty()
            ? formatString(LoadString(IDS_CSV_STATUS).c_str(), count, shown.c_str(),
                           csv.records.emailField.c_str())
            : formatString(LoadString(IDS_SHEET_STATUS).c_str(), csv.report.sheetName.c_str(),
                           count, shown.c_str(), csv.records.emailField.c_str());
    if (!csv.report.emailReason.empty())
        text += " " + csv.report.emailReason;
    if (csv.report.readAsWindows1252)
        text += " " + LoadString(IDS_READ_AS_1252);
    return text;
}

std::string csvImportMessage(const CsvImportReport& report) {
    const bool ordinary = report.shortRows.count == 0 && report.longRows.count == 0 &&
                          report.joinedBreaks.count == 0 && report.emptyLines.count == 0 &&
                          report.unclosedQuoteRow == 0 && report.namedHeadings.count == 0 &&
                          report.renamedHeadings.empty() && report.emailPassedOver.empty();
    if (ordinary)
        return {};
    const bool sheet = !report.sheetName.empty();
    std::string text =
        sheet ? formatString(LoadString(IDS_SHEET_IMPORTED).c_str(), report.sheetName.c_str(),
                             static_cast<long long>(report.recordCount))
              : formatString(LoadString(IDS_CSV_IMPORTED).c_str(),
                             static_cast<long long>(report.recordCount));
    addLine(text, IDS_CSV_SHORT_ROWS, report.shortRows.count, report.shortRows.firstRow);
    addLine(text, IDS_CSV_LONG_ROWS, report.longRows.count, report.longRows.firstRow);
    addLine(text, IDS_CSV_JOINED_BREAKS, report.joinedBreaks.count, report.joinedBreaks.firstRow);
    addLine(text, sheet ? IDS_SHEET_EMPTY_ROWS : IDS_CSV_EMPTY_ROWS, report.emptyLines.count,
            report.emptyLines.firstRow);
    if (report.unclosedQuoteRow != 0) {
        text += '\n';
        text += formatString(LoadString(IDS_CSV_UNCLOSED_QUOTE).c_str(),
                             static_cast<long long>(report.unclosedQuoteRow));
    }
    if (report.namedHeadings.count != 0) {
        text += '\n';
        text += formatString(LoadString(IDS_CSV_NAMED_HEADINGS).c_str(),
                             static_cast<long long>(report.namedHeadings.count),
                             report.firstNamedHeading.c_str());
    }
    if (!report.renamedHeadings.empty()) {
        text += '\n';
        text += renamedHeadingsText(report.renamedHeadings);
    }
    if (!report.emailPassedOver.empty()) {
        text += '\n';
        text += report.emailPassedOver;
        text += ' ';
        text += report.emailReason;
    }
    return text;
}

CsvImport sheetRowsImport(const std::vector<SheetRow>& rows, std::string_view sheetName,
                          std::string_view currentSeparator) {
    CsvImport result;
    CsvImportReport& report = result.report;
    report.sheetName = sheetName;
    // A record is one line, as in a CSV file: a line break in a cell becomes one blank.
    auto oneLine = [&](const std::string& cell, int64_t row) {
        if (cell.find_first_of("\r\n") == std::string::npos)
            return cell;
        std::string line;
        line.reserve(cell.size());
        for (size_t i = 0; i < cell.size(); ++i) {
            if (cell[i] == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n')
                continue;
            line += cell[i] == '\r' || cell[i] == '\n' ? ' ' : cell[i];
        }
        report.joinedBreaks.add(row);
        return line;
    };

    std::vector<const SheetRow*> kept;
    kept.reserve(rows.size());
    int64_t nextNumber = 1;
    for (const SheetRow& row : rows) {
        if (row.number > nextNumber) {
            // Rows the sheet does not hold at all, counted without a step for each.
            if (report.emptyLines.count == 0)
                report.emptyLines.firstRow = nextNumber;
            report.emptyLines.count += row.number - nextNumber;
        }
        nextNumber = row.number + 1;
        if (isEmptyRow(row.cells)) {
            report.emptyLines.add(row.number);
            continue;
        }
        kept.push_back(&row);
    }
    if (kept.empty()) {
        result.errorId = IDS_SHEET_NO_HEADING;
        return result;
    }

    std::vector<std::string> headings;
    for (const std::string& cell : kept.front()->cells)
        headings.push_back(oneLine(cell, kept.front()->number));
    const size_t width = headings.size();
    std::vector<std::vector<std::string>> fields;
    fields.reserve(kept.size() - 1);
    for (size_t r = 1; r < kept.size(); ++r) {
        const SheetRow& row = *kept[r];
        std::vector<std::string> line;
        line.reserve(std::max(width, row.cells.size()));
        for (const std::string& cell : row.cells)
            line.push_back(oneLine(cell, row.number));
        if (line.size() > width)
            report.longRows.add(row.number);
        line.resize(std::max(width, line.size()));
        fields.push_back(std::move(line));
    }

    // The mailing's separator when no cell takes it, else the first free one, as for CSV.
    std::string separator(currentSeparator.empty() ? ";" : currentSeparator);
    bool taken = headingsTakeSeparator(headings, separator);
    for (size_t r = 0; r < fields.size() && !taken; ++r) {
        for (size_t c = 0; c < fields[r].size() && !taken; ++c)
            taken = fieldTakesSeparator(fields[r][c], separator, c + 1 == fields[r].size());
    }
    if (taken) {
        SeenBytes seen{};
        for (const std::string& heading : headings)
            seeBytes(seen, heading);
        for (const std::vector<std::string>& line : fields) {
            for (const std::string& cell : line)
                seeBytes(seen, cell);
        }
        separator = freeSeparatorOf(seen);
        if (separator.empty()) {
            result.errorId = IDS_CSV_NO_SEPARATOR;
            return result;
        }
    }

    RecordsImport& records = result.records;
    std::vector<std::string> texts;
    texts.reserve(fields.size());
    for (size_t r = 0; r < fields.size(); ++r) {
        std::vector<std::string>& line = fields[r];
        std::string record;
        for (size_t c = 0; c < line.size(); ++c) {
            if (c > 0)
                record += separator;
            record += line[c];
        }
        line = std::vector<std::string>();
        // Cells that hold nothing but blanks name nobody, as an empty CSV row does not.
        if (isBlankRecord(record, separator)) {
            report.emptyLines.add(kept[r + 1]->number);
            continue;
        }
        texts.push_back(std::move(record));
    }
    report.headingCount = static_cast<int64_t>(width);
    records.separatorRead = separator != currentSeparator;
    records.fieldItems = headingNames(headings, report);
    EmailChoice email = chooseEmailField(texts, separator, records.fieldItems);
    records.emailField = std::move(email.field);
    report.emailReason = std::move(email.reason);
    report.emailPassedOver = std::move(email.passedOver);
    records.records = recordItemsOf(std::move(texts));
    records.separator = std::move(separator);
    report.recordCount = static_cast<int64_t>(records.records.size());
    return result;
}

TextResult exportCsvText(const RecordList& list, const std::vector<std::string>& fieldItems,
                         std::string_view separator, bool activeOnly) {
    return exportCsvText(list, fieldItems, separator, activeOnly, CsvExtraColumns());
}

TextResult exportCsvText(const RecordList& list, const std::vector<std::string>& fieldItems,
                         std::string_view separator, bool activeOnly,
                         const CsvExtraColumns& extra) {
    TextResult result;
    if (separator.empty()) {
        result.errorId = IDS_FIELD_DELIMITER_EMPTY;
        return result;
    }
    std::string& text = result.text;
    size_t size = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        size += list.GetRecord(i).m_text.size() + kCrLf.size();
    text.reserve(size + size / 16 + 64);

    bool first = true;
    size_t headings = 0;
    for (const std::string& name : fieldItems) {
        if (name.empty())
            continue;
        if (!first)
            text += ',';
        // A file that began with a ZIP or OLE signature would be refused by the import as a
        // spreadsheet's own file: the first heading is quoted then, which reads back the same.
        if (first && (name.starts_with("PK") || name.starts_with("\xD0\xCF")))
            appendCsvField(text, name, name.substr(0, 1));
        else
            appendCsvField(text, name, kQuotedInHeadings);
        first = false;
        ++headings;
    }
    const bool withExtra = !extra.headings.empty() && extra.values;
    if (withExtra) {
        for (const std::string& name : extra.headings) {
            if (!first)
                text += ',';
            appendCsvField(text, name, kQuotedInHeadings);
            first = false;
        }
    }
    text += kCrLf;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CRecordItem& record = list.GetRecord(i);
        if (record.m_text.empty() || (activeOnly && !record.m_active))
            continue;
        std::string_view rest = record.m_text;
        size_t fields = 0;
        for (std::string_view field;;) {
            const bool more = cutAtSeparator(rest, separator, field);
            appendCsvField(text, field, kQuotedInRecords);
            ++fields;
            if (!more)
                break;
            text += ',';
        }
        if (withExtra) {
            for (; fields < headings; ++fields)
                text += ',';
            for (const std::string& value : extra.values(record)) {
                text += ',';
                appendCsvField(text, value, kQuotedInRecords);
            }
        }
        text += kCrLf;
    }
    return result;
}
