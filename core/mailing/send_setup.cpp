/*
 * Gathers what one send needs into a SendJob, and turns a mailing into merge settings.
 * buildSendJob takes the send settings from the profile unless this run overrides them, moves the
 * merge texts in and raises the sending flag, after which the job can go to startSendWorker.
 * mergeSettingsOf fills the MergeSettings from a mailing, with mailingFolder giving the folder for
 * its file inserts.
 */
#include "core/mailing/send_setup.h"

#include "core/mailing/send_log.h"
#include "core/mailing/send_worker.h"
#include "core/platform/profile_table.h"
#include "core/records/record_fields.h"

#include <filesystem>

namespace {

// An override returns before the profile is touched, so a value given for one run does not become
// the stored setting.
int settingForRun(const IntSetting& setting, const std::optional<int>& given) {
    if (given)
        return *given;
    const int value = GetProfileInt(setting);
    keepProfileInt(setting, value);
    return value;
}

std::string logPathForRun(const std::optional<std::string>& given) {
    // Presence counts, not content: an empty path given for the run still wins over the profile.
    if (given)
        return *given;
    const std::string name = GetProfileString(profile::LogFileName);
    keepProfileString(profile::LogFileName, name);
    return sendLogPath(name);
}

} // namespace

std::unique_ptr<SendJob> buildSendJob(const SendHostRef& host, MergeSettings merge,
                                      SmtpSettings smtp, std::shared_ptr<std::atomic<int>> sending,
                                      const SendOverrides& overrides) {
    auto job = std::make_unique<SendJob>();
    job->host = host;
    job->smtp = std::move(smtp);
    job->retryCount = settingForRun(profile::RetryCount, overrides.retryCount);
    job->sleepTime = settingForRun(profile::SleepTime, overrides.sleepTime);
    job->messagesPerMinute = settingForRun(profile::MessagesPerMinute, overrides.messagesPerMinute);
    job->messagesPerConnection =
        settingForRun(profile::MessagesPerConnection, overrides.messagesPerConnection);
    job->logPath = logPathForRun(overrides.logPath);
    job->charsPerLine = merge.charsPerLine;
    job->body = std::move(merge.body);
    job->subject = std::move(merge.subject);
    job->emailField = std::move(merge.emailField);
    job->separator = std::move(merge.separator);
    job->fieldList = std::move(merge.fieldList);
    job->fileFolder = std::move(merge.fileFolder);
    job->sending = sending ? std::move(sending) : std::make_shared<std::atomic<int>>();
    // The worker takes records only while this is non-zero, so it is raised before the thread
    // starts; whoever shares the pointer aborts the run by storing 0.
    job->sending->store(1);
    job->report = std::make_shared<SendReport>();
    return job;
}

std::string mailingFolder(const std::string& mailingPath) {
    if (mailingPath.empty())
        return {};
    std::error_code error;
    // A relative path is resolved against the current directory: "lists/may.bvl" in /home/u gives
    // /home/u/lists. The error_code form reports a failure without throwing, and it becomes an
    // empty folder.
    const std::filesystem::path absolute = std::filesystem::absolute(mailingPath, error);
    return error ? std::string() : absolute.parent_path().string();
}

MergeSettings mergeSettingsOf(const BvlMailing& mailing, const std::string& mailingPath) {
    MergeSettings s;
    s.subject = mailing.subject;
    s.body = mailing.body;
    s.separator =
        mailing.separator.empty() ? GetProfileString(profile::FieldSeparator) : mailing.separator;
    // As the window does once the mailing is open: the non-empty names, and the e-mail field only
    // when it still names one of them.
    FieldListRefresh fields = refreshFieldList(mailing.fields, mailing.emailField);
    s.fieldList = std::move(fields.fieldList);
    s.emailField = std::move(fields.emailField);
    s.charsPerLine = GetCharsPerLine();
    s.formatted = mailing.options.formatted;
    s.fileFolder = mailingFolder(mailingPath);
    return s;
}
