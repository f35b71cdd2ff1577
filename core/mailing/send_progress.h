#pragma once
// The progress of a send run, as the status bar's progress bar, the mailing's title and the
// console sender show it: records done (delivered or failed) of the active records counted when
// the run started, and the time left estimated from the pace so far.
//
//     SendProgress p = progressOf(*report, std::chrono::steady_clock::now());
//     if (p.walking) show(p.done, p.total, formatSendProgress(p));   // "3 of 10, 0:42 left"
//
// The worker fills the report (mailing/send_job.h) as it goes; a reader on any thread takes a
// snapshot from its atomics, so showing progress costs the worker nothing.
#include "core/mailing/send_job.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class RecordList;

struct SendProgress {
    bool walking = false; // the worker holds the mail mutex and walks the records
    int done = 0;
    int total = 0; // never below done (records activated during the run count too)
    // The run waits for the user to answer a question or a box: no time runs down meanwhile.
    bool waiting = false;
    std::optional<std::chrono::seconds> timeLeft; // none before the first record is done
};

// The time left when done of total records took walked (from the start of the walk to the
// moment the last one was counted) and since more has passed: each record left takes what one
// took on average so far, and at least the pace limit's spacing; the time since the last record
// counts as spent, up to one record's share (a wait for the user holds the estimate). Rounded up
// to whole seconds, never below 0; none while done is 0.
std::optional<std::chrono::seconds> estimateTimeLeft(int done, int total,
                                                     std::chrono::nanoseconds walked,
                                                     std::chrono::nanoseconds since,
                                                     std::chrono::nanoseconds spacing = {});

SendProgress progressOf(const SendReport& report, std::chrono::steady_clock::time_point now);

// A steady-clock moment as the report keeps it (never 0).
std::int64_t reportTime(std::chrono::steady_clock::time_point when);

// Marks the report as waiting for the user for as long as it lives (the worker puts one around
// each question and box of a run); a null report is left alone.
class SendWaitScope {
public:
    explicit SendWaitScope(SendReport* report);
    ~SendWaitScope();
    SendWaitScope(const SendWaitScope&) = delete;
    SendWaitScope& operator=(const SendWaitScope&) = delete;

private:
    SendReport* m_report;
    std::int64_t m_since = 0;
};

// What the worker calls when it counts a record: the moment, and the waits so far.
void countedAt(SendReport& report, std::chrono::steady_clock::time_point when);

// "0:07", "12:05", "1:02:05".
std::string formatTimeLeft(std::chrono::seconds left);
// "3 of 10" and, once known, ", 0:42 left"; while the run waits for the user, "3 of 10, waiting
// for an answer".
std::string formatSendProgress(const SendProgress& progress);

// What the status bar shows beside the progress while the run goes and after it: that the send
// log cannot be written, else how many merge errors were met again (each one's box is shown once
// per run); empty when neither happened.
std::string sendWarningText(const SendReport& report);

// The records a send would walk: active, with a non-empty text (as WM_NEXT_RECORD hands out).
int countSendableRecords(const RecordList& records);
