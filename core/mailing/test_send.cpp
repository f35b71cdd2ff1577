/*
 * Prepares, sends and reports a single message outside a mailing run. makeTestMessage does
 * everything that can be refused before any mail leaves: it settles the address, checks the
 * templates, merges the record and reads the attachments. Its result goes to deliverTestMessage,
 * which sends and logs it, and testSendSummary words the outcome from both. The three share no
 * state beyond what the caller passes along.
 */
#include "core/mailing/test_send.h"

#include "core/mailing/record_extras.h"
#include "core/mailing/send_log.h"
#include "core/mailing/send_status.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/smtp/smtp_session.h"

Result<TestMessage> makeTestMessage(const TestSendRequest& request, TemplateFault* fault) {
    const std::string to =
        removeBlanks(request.address.empty() ? request.smtp.mail.sender : request.address);
    if (to.empty())
        return Result<TestMessage>::failure(LoadString(IDS_TEST_NO_ADDRESS));
    RecordMerger merger(request.merge);
    // An empty record is sent with the templates as they stand, as its preview shows it.
    if (merger.applies() && !request.recordText.empty()) {
        if (const TemplateFault found = merger.Validate(); found.failed) {
            if (fault)
                *fault = found;
            // The error text stays empty because the fault describes the problem; callers tell
            // this case apart by fault.failed.
            return Result<TestMessage>::failure(std::string());
        }
    }
    MergedMessage merged =
        request.recordText.empty()
            ? MergedMessage{request.merge.subject, request.merge.body, "",
                            request.merge.formatted ? request.merge.body : std::string()}
            : merger.Merge(request.recordText);
    RecordExtras extras(request.options, request.merge.fileFolder, request.merge.fieldList,
                        request.merge.separator);
    if (const Status loaded = extras.loadCommonAttachments(); !loaded)
        return Result<TestMessage>::failure(loaded.error());
    Result<MessageExtras> built = extras.build(merged, request.recordText);
    if (!built)
        return Result<TestMessage>::failure(built.error());
    // build works from the mailing's own options, so these lists are emptied after it; otherwise
    // the test would reach more than the one address.
    built->cc.clear();
    built->moreRecipients.clear();
    // The body is moved out last, since build and the subject line still need merged before this.
    return TestMessage{to, LoadString(IDS_TEST_SUBJECT_PREFIX) + merged.subject,
                       std::move(merged.body), std::move(*built)};
}

SmtpResult deliverTestMessage(const TestSendRequest& request, const TestMessage& message,
                              bool* logFailed) {
    const SmtpResult result =
        request.deliver ? request.deliver(message.to, message.subject, message.body, message.extras)
                        : deliverMessage(request.smtp, message.to, message.subject, message.body,
                                         message.extras);
    // Success and failure are both logged, and a log that cannot be written leaves the delivery
    // result unchanged.
    SendLog log(request.logPath);
    log.testMessage(request.mailingName, request.recordIndex, message.to, result.ok(), result.reply,
                    result.ok() ? std::string() : result.reason);
    if (logFailed)
        *logFailed = log.failed();
    return result;
}

std::string testSendSummary(const TestMessage& message, const SmtpResult& result) {
    if (result)
        return formatString(LoadString(IDS_TEST_SENT).c_str(), message.to.c_str());
    return formatString(LoadString(IDS_TEST_FAILED).c_str(), message.to.c_str(),
                        statusReason(result).c_str());
}
