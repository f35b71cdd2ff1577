#include "core/mailing/send_log.h"

#include "core/platform/profile.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One line's value: line breaks and tabs would split a record or a field, and other control
// characters would act on the terminal of whoever reads the log.
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    return visibleText(out);
}

std::string logField(std::string_view key, std::string_view value) {
    return std::string("\t") + std::string(key) + "=" + oneLine(value);
}

// The time stamp of a line; lines written within the same second share it.
const std::string& localTimestamp() {
    thread_local std::time_t last = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != last) {
        std::tm local{};
        ::localtime_r(&now, &local);
        char stamp[64];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local);
        text = stamp;
        last = now;
    }
    return text;
}

} // namespace

std::string sendLogPath(const std::string& name) {
    if (name.empty() || name.front() == '/')
        return name;
    return configDir() + "/" + name;
}

std::string sendLogWarning(const std::string& path) {
    return formatString(LoadString(IDS_SEND_LOG_NOT_WRITTEN).c_str(), path.c_str());
}

std::string sendLogWarning(const std::string& path, const std::string& reason) {
    if (reason.empty())
        return sendLogWarning(path);
    return formatString(LoadString(IDS_SEND_LOG_REFUSED).c_str(), path.c_str(), reason.c_str());
}

SendLog::SendLog(std::string path) : m_path(std::move(path)) {}

SendLog::~SendLog() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void SendLog::runStarted(std::string_view mailing, int activeRecords, std::string_view server) {
    writeLine("start", logField("mailing", mailing) +
                           logField("active", std::to_string(activeRecords)) +
                           logField("server", server));
}

void SendLog::attemptEnded(std::string_view recipient, int attempt, int attempts, bool sent,
                           std::string_view reply, std::string_view why) {
    // A run without a log (a dry run, --log '') makes no line at all.
    if (m_path.empty() || m_failed)
        return;
    writeLine("attempt",
              logField("to", recipient) +
                  logField("try", std::to_string(attempt) + "/" + std::to_string(attempts)) +
                  logField("result", sent ? "sent" : "failed") + logField("reply", reply) +
                  (why.empty() ? std::string() : logField("why", why)));
}

void SendLog::mergeErrorsAgain(std::string_view recipient, int count, std::string_view first) {
    writeLine("merge-errors", logField("to", recipient) + logField("count", std::to_string(count)) +
                                  logField("first", first));
}

void SendLog::runEnded(int sent, int failed, std::string_view how) {
    writeLine("end", logField("sent", std::to_string(sent)) +
                         logField("failed", std::to_string(failed)) + logField("ended", how));
}

void SendLog::testMessage(std::string_view mailing, long long record, std::string_view recipient,
                          bool sent, std::string_view reply, std::string_view why) {
    writeLine("test", logField("mailing", mailing) + logField("record", std::to_string(record)) +
                          logField("to", recipient) + logField("result", sent ? "sent" : "failed") +
                          logField("reply", reply) +
                          (why.empty() ? std::string() : logField("why", why)));
}

std::string SendLog::takeWarning() {
    if (!m_failed || m_warned)
        return {};
    m_warned = true;
    return sendLogWarning(m_path, m_reason);
}

void SendLog::writeLine(std::string_view event, std::string fields) {
    if (m_path.empty() || m_failed)
        return;
    if (m_fd < 0 && !open())
        return;
    // One write per line: with O_APPEND the line lands whole at the end, even beside another
    // program appending to the same file, and is in the file once write returns.
    std::string line;
    line.reserve(64 + event.size() + fields.size());
    line += localTimestamp();
    line += '\t';
    line += event;
    line += fields;
    line += '\n';
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failed = true;
            m_reason = n < 0 ? std::strerror(errno) : std::string();
            return;
        }
        done += static_cast<size_t>(n);
    }
}

bool SendLog::open() {
    // A link at the log's name could point the lines at any file of the user's (or make one
    // anywhere, when it dangles): the log is only ever the file of that name itself. O_NONBLOCK
    // keeps a FIFO planted there from holding the send until someone reads it.
    m_fd = ::open(m_path.c_str(),
                  O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (m_fd < 0) {
        m_failed = true;
        m_reason = errno == ELOOP ? LoadString(IDS_FILE_IS_LINK) : std::strerror(errno);
        return false;
    }
    struct stat st {};
    UINT refusal = 0;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        refusal = IDS_FILE_NOT_REGULAR;
    else if (st.st_uid != ::geteuid())
        refusal = IDS_FILE_FOREIGN;
    if (refusal != 0) {
        ::close(m_fd);
        m_fd = -1;
        m_failed = true;
        m_reason = LoadString(refusal);
        return false;
    }
    ::fcntl(m_fd, F_SETFL, O_APPEND);
    return true;
}
