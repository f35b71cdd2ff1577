/*
 * Examines a mailing before any message goes out and turns the findings into text. checkSend takes
 * the raw recipient text of each active record, tests it with addressProblem, and gathers the
 * results with the template errors and missing attachments in one SendCheck. The format functions
 * then render parts of that result, one line per finding, and return an empty string when there is
 * nothing to tell. The record list is only read.
 */
#include "core/mailing/send_check.h"

#include "core/mailing/record_extras.h"
#include "core/platform/byte_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/records/record_list.h"

std::optional<std::string> addressProblem(std::string_view recipients) {
    bool any = false;
    std::string_view rest = recipients;
    for (;;) {
        // Without a further comma, find gives npos and substr takes the whole rest, so the last
        // address goes through the same tests as the others.
        const std::size_t comma = rest.find(',');
        const std::string_view address = trimmedBlanks(rest.substr(0, comma));
        if (!address.empty()) {
            any = true;
            if (address.find_first_of(" \t") != std::string_view::npos)
                return LoadString(IDS_ADDRESS_BLANKS);
            const std::size_t at = address.find('@');
            // Only the first "@" counts: "@x" fails with at 0, "ab@" with at 2, because 2 + 1 is
            // its size.
            if (at == std::string_view::npos || at == 0 || at + 1 == address.size())
                return LoadString(IDS_ADDRESS_NO_AT);
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (!any)
        return LoadString(IDS_ADDRESS_EMPTY);
    return std::nullopt;
}

std::vector<TemplateIssue> SendCheck::unreadableFiles() const {
    std::vector<TemplateIssue> files;
    // The other issues stay in templateIssues alone, so an empty result here does not mean that
    // ok() holds.
    for (const TemplateIssue& issue : templateIssues)
        if (issue.error.messageId == IDS_FILE_INSERT_UNREADABLE)
            files.push_back(issue);
    return files;
}

SendCheck checkSend(const MergeSettings& settings, const RecordList& records,
                    const MessageOptions& options) {
    SendCheck check;
    RecordMerger merger(settings);
    check.templateIssues = merger.checkTemplates();
    std::vector<std::string> lines;
    for (int i = 0; i < records.GetCount(); ++i) {
        const CRecordItem& record = records.GetRecord(i);
        // Skipped records do not count as active, but i still advances, so the index kept in
        // invalidRecords is a place in the whole list.
        if (record.m_active == 0 || record.m_text.empty())
            continue;
        ++check.active;
        // Collected before the address test, so the attachments of records with an invalid address
        // are looked up too.
        if (!options.attachmentField.empty())
            lines.push_back(record.m_text.str());
        std::string recipients = merger.rawRecipient(record.m_text.str());
        if (std::optional<std::string> reason = addressProblem(recipients))
            check.invalidRecords.push_back({i, std::move(recipients), std::move(*reason)});
        else
            ++check.sendable;
    }
    if (options.used()) {
        RecordExtras extras(options, settings.fileFolder, settings.fieldList, settings.separator);
        check.missingCommonAttachments = extras.missingCommonAttachments();
        check.missingRecordAttachments = extras.missingRecordAttachments(lines);
    }
    return check;
}

std::string formatMissingAttachments(const SendCheck& check) {
    if (check.missingCommonAttachments.empty() && check.missingRecordAttachments.empty())
        return {};
    std::string text = LoadString(IDS_MISSING_ATTACHMENTS) + "\n";
    for (const auto* list : {&check.missingCommonAttachments, &check.missingRecordAttachments})
        for (const std::string& missing : *list)
            text += "  " + missing + "\n";
    return text;
}

std::string formatInvalidRecords(const SendCheck& check, std::size_t limit, int firstNumber) {
    const std::size_t count = check.invalidRecords.size();
    if (count == 0)
        return {};
    std::string text = formatString(LoadString(IDS_INVALID_RECORDS).c_str(), count,
                                    static_cast<std::size_t>(check.active));
    text += '\n';
    // With 7 invalid records, a limit of 5 shows 5 and the closing line says 2 more; a limit of 0
    // shows all 7 and adds no such line.
    const std::size_t shown = limit == 0 ? count : std::min(limit, count);
    for (std::size_t i = 0; i < shown; ++i) {
        const InvalidRecord& r = check.invalidRecords[i];
        text += formatString(LoadString(IDS_INVALID_RECORD_LINE).c_str(), r.index + firstNumber,
                             r.recipients.c_str(), r.reason.c_str());
        text += '\n';
    }
    if (shown < count) {
        text += formatString(LoadString(IDS_INVALID_RECORDS_MORE).c_str(), count - shown);
        text += '\n';
    }
    return text;
}

std::string formatTemplateIssues(const std::vector<TemplateIssue>& issues) {
    std::string text;
    for (const TemplateIssue& issue : issues) {
        text += LoadString(issue.inSubject ? IDS_CHECK_IN_SUBJECT : IDS_CHECK_IN_BODY);
        text += issue.error.text;
        text += '\n';
    }
    return text;
}
