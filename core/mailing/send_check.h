#pragma once
// What a send can find out before its first message, without a server: the records that have no
// valid address, the file inserts that cannot be read and the templates' other errors. The
// mailing window asks before it sends around such records, the console sender refuses unless
// told to leave them out, and `brevolin-cli check` prints the whole report.
//
//     SendCheck check = checkSend(mergeSettings, recordList);
//     if (!check.unreadableFiles().empty()) ... nothing can be sent as it should
//     if (!check.invalidRecords.empty())
//         showBox(formatInvalidRecords(check, 5) + ...);   // count and the first few
//     job->skipInvalidRecipients = true;                   // the worker leaves them out
//
// Linear in the records; the templates are merged once, with every field empty.
#include "core/mailing/message_options.h"
#include "core/mailing/record_merge.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RecordList;

// Why a recipient text, as the record holds it, is no address to send to; none when it is one.
// The text may name several addresses, cut at commas; each must have something on both sides of
// an "@" and no blank or tab inside (the blanks a send removes would join two words into another
// address). Blanks around an address do not count.
std::optional<std::string> addressProblem(std::string_view recipients);

struct InvalidRecord {
    int index = 0;          // in list order, from 0
    std::string recipients; // as the record holds them
    std::string reason;
};

struct SendCheck {
    // The records a send would walk (active, with text), and those of them that can be sent.
    int active = 0;
    int sendable = 0;
    std::vector<InvalidRecord> invalidRecords;
    // The templates' errors, the unreadable file inserts among them.
    std::vector<TemplateIssue> templateIssues;
    // The attachments of the message options that cannot be read, each with its reason: a file
    // for every message stops the send before the first one; a record's own fails its record.
    std::vector<std::string> missingCommonAttachments;
    std::vector<std::string> missingRecordAttachments;

    std::vector<TemplateIssue> unreadableFiles() const;
    bool ok() const {
        return invalidRecords.empty() && templateIssues.empty() &&
               missingCommonAttachments.empty() && missingRecordAttachments.empty();
    }
};

// Checks the templates (RecordMerger::checkTemplates), the recipient of every record a send
// would walk, and the attachments the message options name for them.
SendCheck checkSend(const MergeSettings& settings, const RecordList& records,
                    const MessageOptions& options = {});

// "These files cannot be attached:" and one line for each of both lists; empty when none.
std::string formatMissingAttachments(const SendCheck& check);

// "2 of the 5 active records have no valid address:" and one line for each of the first limit
// of them (all for a limit of 0), "  record 3: 'c y@x.test' (blanks inside the address)", with
// "  ... and 4 more" after the last one shown; lines end in "\n". Records are numbered from
// firstNumber: 1 for the window's rows, 0 as brevolin-cli preview --record counts.
std::string formatInvalidRecords(const SendCheck& check, std::size_t limit, int firstNumber = 1);
// One line for each issue: "Body: " or "Subject: " and its message.
std::string formatTemplateIssues(const std::vector<TemplateIssue>& issues);
