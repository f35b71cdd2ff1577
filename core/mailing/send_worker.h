#pragma once
// The send worker: walks the active records of a mailing, merges one message per record, delivers
// it with retries and pauses, shows progress in the status bar, marks and deactivates the records
// it dealt with, asks after a failed record and sums up the run in one message box.
//
// It touches no window: the mailing is reached only through the job's host (mailing/send_host.h),
// whose calls run on the host's own thread while the worker waits. That thread must keep
// processing events during the run, unless the worker runs on it: the console runs the worker
// on its host's thread, so that every call to the host is a direct one.
#include "core/mailing/send_job.h"
#include "core/platform/named_mutex.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

// The worker's function: runs the whole job on the calling thread and deletes it. Returns 0.
unsigned SendThreadProc(SendJob* job);

// Called once a run has ended, on the worker's thread, after the job has been deleted and the
// mail mutex released. A window hands it on to its own thread (queueCall); it must not wait for
// the UI thread to finish something that waits for this worker.
using SendCompletion = std::function<void(const SendReport& report)>;

// Starts SendThreadProc on a thread of its own (the job gets a report if it has none), then calls
// done with the run's report, as the thread's last act. The window detaches the thread; the
// console joins it only once done has reached its own thread (platform/cross_thread.h).
std::thread startSendWorker(std::unique_ptr<SendJob> job, SendCompletion done = {});

// What a run came to, for the text of its last box.
struct RunOutcome {
    bool noActiveRecord = false; // there was nothing to send
    int sent = 0;
    int failed = 0;             // records whose attempts all failed; they stay active
    int skipped = 0;            // records left out for want of a valid address
    bool answeredNo = false;    // the user stopped the run after a failed record
    bool stoppedForAll = false; // a failure every further record would meet stopped the run
    std::string why{};          // why the last failed record failed
    std::string dryRunTarget{}; // where a dry run wrote the messages; empty for a real send
};

// The last box of a run: "Message Sent!" when every active record was delivered; "There is no
// active record to send."; "No message was sent: WHY." when none was; the texts of a run that
// left records out, each followed by how many failed and that Send tries them again; "N messages
// written to DIR" for a dry run.
std::string endOfRunText(const RunOutcome& run);

// "%4d msg. sent %4d msg. failed " followed, for a retry index other than 0, by "%2dst retry",
// "%2dnd retry", "%2drd retry" or "%2dth retry".
std::string FormatProgress(int sent, int failed, int retry);

// Reads "Formatting", "CharsPerLine" (default 60), writes it back and returns it.
int GetCharsPerLine();

// Reads "MailMutex", "Timeout" (default 30000), writes it back and waits that many milliseconds
// for the mail mutex; true when lock holds it.
bool WaitForMailMutex(MutexLock& lock);
