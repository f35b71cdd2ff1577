#pragma once
// Building a send from a mailing, the same for the mailing window's Send command and the console
// sender (through SendRun, mailing/send_run.h): the job's host, the mail settings and password
// taken now, the profile's retry count and pause, the merge settings and the sending flag, then the
// worker started with a completion callback.
//
//     WindowSendHost host(frameHwnd, messageView.hwnd(), recordList.hwnd());
//     SendHostLink link(host);
//     MergeSettings merge{subject, body, emailField, separator, fieldList, GetCharsPerLine(),
//                         mailingFolder(path)};
//     MailSettings mail = currentMailSettings();
//     SmtpSettings smtp{mail, storedSmtpPassword(mail)};   // on the UI thread
//     std::thread worker = startSendWorker(
//         buildSendJob(link.ref(), std::move(merge), std::move(smtp), doc.sendingFlag()),
//         [](const SendReport& report) { ... });
//
// No widgets: the window fills MergeSettings from its views, the console from the file
// (mergeSettingsOf).
#include "core/mailing/bvl_file.h"
#include "core/mailing/record_merge.h"
#include "core/mailing/send_job.h"

#include <atomic>
#include <memory>
#include <optional>

// Values given for this run only (the console's --retries, --pause, --rate, --per-connection and
// --log); the profile's otherwise.
struct SendOverrides {
    std::optional<int> retryCount;
    std::optional<int> sleepTime;
    std::optional<int> messagesPerMinute;
    std::optional<std::string> logPath; // the file itself (empty: no log), not a profile name
    std::optional<int> messagesPerConnection;
};

// The job for one run: the host; the SMTP settings; "Retry Count" (default 3), "Sleep Time"
// (default 10), "Messages per minute" (default 0) and "Messages per connection" (default 100) of
// "Send Options" and the send log named by "Log File", "File Name" (sendLogPath), each written
// back unchanged unless this run overrides it; the texts, the e-mail field, the separator, the
// field names and the line width of merge; the sending flag, set to 1 (a new one when none is
// given); and a report to fill in. The caller adds what only it knows: the mailing's name and its
// active records (countSendableRecords).
std::unique_ptr<SendJob> buildSendJob(const SendHostRef& host, MergeSettings merge,
                                      SmtpSettings smtp,
                                      std::shared_ptr<std::atomic<int>> sending = nullptr,
                                      const SendOverrides& overrides = {});

// The merge settings of a mailing file as its window has them once the file is open: subject,
// body, the separator (the profile's "CSV" "FieldSeparator" when the mailing has none), the
// non-empty field names in order, the e-mail field when it still names one of them ("(none)"
// otherwise), the CharsPerLine setting, and the folder of mailingPath for the file inserts.
MergeSettings mergeSettingsOf(const BvlMailing& mailing, const std::string& mailingPath);

// The folder that holds the mailing file, as an absolute path; empty for an empty path.
std::string mailingFolder(const std::string& mailingPath);
