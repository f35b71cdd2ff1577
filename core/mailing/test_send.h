#pragma once
// A test message: the merged message of one record, "[Test] " before its subject, to one address
// (the sender's own by default), so that the user sees in a mail program what a recipient will
// get before the run. It is no part of a run: no record is marked or deactivated, nothing goes to
// the journal or the send status, the mail mutex is not taken; the send log gets one "test" line.
// The window's "Send Test Message..." and brevolin-cli send --test both come here.
//
//     TestSendRequest request{merge, recordText, index, address, smtp, logPath, mailingName};
//     TemplateFault fault;
//     Result<TestMessage> message = makeTestMessage(request, &fault);    // UI thread: boxes
//     if (!message) { if (fault.failed) caret to fault; else box(message.error()); return; }
//     SmtpResult sent = deliverTestMessage(request, *message);           // blocks: a worker
//     box(testSendSummary(*message, sent));
#include "core/mailing/record_merge.h"
#include "core/mailing/send_job.h"
#include "core/platform/result.h"
#include "core/smtp/mail_settings.h"
#include "core/smtp/smtp_result.h"

#include <string>

struct TestSendRequest {
    MergeSettings merge;
    std::string recordText;
    long long recordIndex = 0; // for the log line, from 0 as brevolin-cli counts records
    std::string address;       // empty: the sender address of smtp
    SmtpSettings smtp;
    std::string logPath; // the send log (sendLogPath applied); empty: none
    std::string mailingName;
    DeliverFunction deliver; // empty: deliverMessage with smtp
    // The mailing's message options: the test message has the HTML part, the attachments and
    // the Reply-To of the real one, but goes to the one address alone, without Cc and Bcc.
    MessageOptions options;
};

struct TestMessage {
    std::string to;
    std::string subject;
    std::string body;
    MessageExtras extras;
};

// Validates the templates (a fault: *fault set, the template's box shown, failure) and merges
// the record; refused when there is no address to send to, or an attachment cannot be read.
Result<TestMessage> makeTestMessage(const TestSendRequest& request, TemplateFault* fault);

// Delivers the message in one SMTP conversation and writes the log's "test" line. *logFailed,
// when given, says whether that line could not be written.
SmtpResult deliverTestMessage(const TestSendRequest& request, const TestMessage& message,
                              bool* logFailed = nullptr);

// "Test message sent to ADDRESS." or why it was not.
std::string testSendSummary(const TestMessage& message, const SmtpResult& result);
