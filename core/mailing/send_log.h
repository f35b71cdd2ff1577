#pragma once
// The send log: one plain-text line per event of a send run, appended to the log file that the
// Options dialog names ("Log File"/"File Name"; a name without a folder lives in the program's
// configuration folder). Lines are tab-separated "key=value" fields after the time and the
// event, so that grep, cut and awk read them:
//
//     2026-12-22 23:59:01 +0000  start    mailing=/home/ann/list.bvl  active=3  server=relay:25
//     2026-12-22 23:59:01 +0000  attempt  to=ann@x.test  try=1/3  result=sent  reply=250 Ok
//     2026-12-22 23:59:02 +0000  attempt  to=bob@x.test  try=1/3  result=failed  reply=550 ...
//     2026-12-22 23:59:02 +0000  merge-errors  to=cy@x.test  count=50  first=Wrong field ...
//     2026-12-22 23:59:02 +0000  end      sent=1  failed=1  ended=finished
//     2026-12-23 08:10:00 +0000  test     mailing=/home/ann/list.bvl  record=0  to=ann@x.test
//                                         result=sent  reply=250 Ok
//
// Each line is written with one append as soon as it is known, so a run that is killed leaves
// every line it wrote whole. Values are made single-line (CR, LF and TAB become blanks) and their
// other control characters are shown as escapes (platform/visible_text.h), so each attempt stays
// one line and nothing in the log acts on a terminal. Nothing secret and no message text is ever
// logged: only addresses, counts, the server's name and its reply lines.
//
// The log is the file of its name itself: a symbolic link there, anything but a regular file, or
// a file that belongs to another user is refused (and warned about) instead of written through.
//
// A log that cannot be opened or written reports that once (Warning()) and from then on writes
// nothing; it never stops a send.
#include <string>
#include <string_view>

// The file a log name stands for: an absolute name as it is, any other beside the profile.
std::string sendLogPath(const std::string& name);

// What the user is told, once, when the log at path cannot be written; with the reason where one
// is known ("it is a symbolic link", "No space left on device").
std::string sendLogWarning(const std::string& path);
std::string sendLogWarning(const std::string& path, const std::string& reason);

class SendLog {
public:
    // An empty path logs nothing and warns nothing.
    explicit SendLog(std::string path);
    ~SendLog();
    SendLog(const SendLog&) = delete;
    SendLog& operator=(const SendLog&) = delete;

    void runStarted(std::string_view mailing, int activeRecords, std::string_view server);
    // attempt counts from 1 up to attempts; reply is the server's last reply line, empty when
    // none came (no connection, a dropped line); why, when given, adds what the client could tell
    // about a failure beyond the reply (a certificate that failed verification...) as "why=".
    void attemptEnded(std::string_view recipient, int attempt, int attempts, bool sent,
                      std::string_view reply, std::string_view why = {});
    // Merge errors met again while the message for recipient was merged, whose boxes were shown
    // earlier in the run: how many, and the text of the first.
    void mergeErrorsAgain(std::string_view recipient, int count, std::string_view first);
    // how: finished, stopped, aborted, template-error, no-mutex.
    void runEnded(int sent, int failed, std::string_view how);
    // A test message (mailing/test_send.h), outside any run: one "test" line with the mailing,
    // the record it was merged with, the address and what came of it.
    void testMessage(std::string_view mailing, long long record, std::string_view recipient,
                     bool sent, std::string_view reply, std::string_view why = {});

    // Once, after the first line that could not be written: what to tell the user. Empty
    // before that and after it was taken.
    std::string takeWarning();
    // True once a line could not be written.
    bool failed() const { return m_failed; }
    // Why, once failed(): the system's reason or the refusal; may be empty.
    const std::string& reason() const { return m_reason; }
    const std::string& path() const { return m_path; }

private:
    void writeLine(std::string_view event, std::string fields);
    bool open();

    std::string m_path;
    int m_fd = -1;
    bool m_failed = false;
    bool m_warned = false;
    std::string m_reason;
};
