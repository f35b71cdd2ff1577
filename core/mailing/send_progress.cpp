/*
 * Turns the counters in a SendReport into a progress snapshot, a time-left estimate and the text
 * to display. SendWaitScope adds up the time spent waiting for the user, countedAt notes that sum
 * when a record is counted, and progressOf takes the waits out on both sides of that moment before
 * it calls estimateTimeLeft. Moments are kept as steady-clock nanoseconds in which 0 means unset,
 * which is why reportTime turns a real 0 into 1.
 */
#include "core/mailing/send_progress.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/records/record_list.h"

#include <algorithm>
#include <cstdio>

using std::chrono::nanoseconds;
using std::chrono::seconds;

std::optional<seconds> estimateTimeLeft(int done, int total, nanoseconds walked, nanoseconds since,
                                        nanoseconds spacing) {
    if (done <= 0)
        return std::nullopt;
    const int left = std::max(total - done, 0);
    // With 3 of 10 done in 12 s and no spacing, a record takes 4 s; 1 s into the next one, 7 * 4 -
    // 1 leaves 27 s.
    const nanoseconds perRecord = std::max(walked / done, spacing);
    // The record under way has used up to its share; a longer wait (the user answering the
    // send exception dialog, the pauses of a retry) holds the estimate instead of running it out.
    const nanoseconds spent = std::clamp(since, nanoseconds::zero(), perRecord);
    const nanoseconds rest = perRecord * left - spent;
    // With no record left, rest is zero or negative, so it is raised to zero before rounding up.
    return std::chrono::ceil<seconds>(std::max(rest, nanoseconds::zero()));
}

std::int64_t reportTime(std::chrono::steady_clock::time_point when) {
    const std::int64_t ns =
        std::chrono::duration_cast<nanoseconds>(when.time_since_epoch()).count();
    return ns == 0 ? 1 : ns;
}

SendWaitScope::SendWaitScope(SendReport* report) : m_report(report) {
    if (m_report) {
        m_since = reportTime(std::chrono::steady_clock::now());
        m_report->waitingSince = m_since;
    }
}

SendWaitScope::~SendWaitScope() {
    if (!m_report)
        return;
    // The wait is added before the mark is cleared: progressOf loads waitingSince first, so once
    // it sees this wait over, the sum already includes it.
    m_report->waitedNs += reportTime(std::chrono::steady_clock::now()) - m_since;
    m_report->waitingSince = 0;
}

void countedAt(SendReport& report, std::chrono::steady_clock::time_point when) {
    // Stored before lastCounted, which progressOf loads first, so a newly seen moment never comes
    // with an older wait sum.
    report.waitedAtCount = report.waitedNs.load();
    report.lastCounted = reportTime(when);
}

SendProgress progressOf(const SendReport& report, std::chrono::steady_clock::time_point now) {
    SendProgress p;
    const std::int64_t started = report.walkStarted.load();
    p.walking = started != 0 && report.end.load() == SendReport::End::Running;
    p.done = report.sent.load() + report.failed.load();
    p.total = std::max(report.total.load(), p.done);
    p.waiting = report.waitingSince.load() != 0;
    const std::int64_t counted = report.lastCounted.load();
    if (started != 0 && counted != 0 && !p.waiting) {
        const std::int64_t nowNs = reportTime(now);
        // The user's answers are no part of what a record takes.
        const std::int64_t waitedBefore = report.waitedAtCount.load();
        const std::int64_t waitedSince = report.waitedNs.load() - waitedBefore;
        // If the last record was counted 30 s after the start and 10 s of that were waits, the
        // walk counts as 20 s.
        p.timeLeft =
            estimateTimeLeft(p.done, p.total, nanoseconds(counted - started - waitedBefore),
                             nanoseconds(nowNs - counted - waitedSince),
                             std::chrono::milliseconds(report.paceSpacingMs.load()));
    }
    return p;
}

std::string formatTimeLeft(seconds left) {
    const long long total = std::max<long long>(left.count(), 0);
    char text[48];
    // 3725 s gives "1:02:05" and 725 s gives "12:05"; the leading number is not padded.
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

std::string formatSendProgress(const SendProgress& progress) {
    std::string text =
        formatString(LoadString(IDS_PROGRESS_DONE_OF).c_str(), progress.done, progress.total);
    if (progress.waiting)
        text += LoadString(IDS_SEND_WAITING);
    else if (progress.timeLeft)
        text += formatString(LoadString(IDS_PROGRESS_TIME_LEFT).c_str(),
                             formatTimeLeft(*progress.timeLeft).c_str());
    return text;
}

int countSendableRecords(const RecordList& records) {
    int count = 0;
    for (int i = 0; i < records.GetCount(); ++i) {
        const CRecordItem& r = records.GetRecord(i);
        if (r.m_active != 0 && !r.m_text.empty())
            ++count;
    }
    return count;
}

std::string sendWarningText(const SendReport& report) {
    // A failed log takes precedence, so repeated merge errors are not mentioned then.
    if (report.logFailed)
        return report.logWarning;
    if (const int again = report.mergeErrorsAgain.load(); again > 0)
        return formatString(LoadString(IDS_MERGE_ERRORS_AGAIN).c_str(), again,
                            report.firstMergeErrorAgain.c_str());
    return {};
}
