#include "core/mailing/send_log.h"

#include "core/platform/profile.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One line's value: line breaks and tabs would split a record or a field.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    return out;
}

std::string Field(std::string_view key, std::string_view value) {
    return std::string("\t") + std::string(key) + "=" + OneLine(value);
}

std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return text;
}

} // namespace

std::string SendLogPath(const std::string& name) {
    if (name.empty() || name.front() == '/')
        return name;
    return ConfigDir() + "/" + name;
}

std::string SendLogWarning(const std::string& path) {
    return "The send log " + path + " cannot be written; the send goes on without it.";
}

CSendLog::CSendLog(std::string path) : m_path(std::move(path)) {}

CSendLog::~CSendLog() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void CSendLog::RunStarted(std::string_view mailing, int activeRecords, std::string_view server) {
    writeLine("start", Field("mailing", mailing) + Field("active", std::to_string(activeRecords)) +
                           Field("server", server));
}

void CSendLog::Attempt(std::string_view recipient, int attempt, int attempts, bool sent,
                       std::string_view reply, std::string_view why) {
    writeLine("attempt",
              Field("to", recipient) +
                  Field("try", std::to_string(attempt) + "/" + std::to_string(attempts)) +
                  Field("result", sent ? "sent" : "failed") + Field("reply", reply) +
                  (why.empty() ? std::string() : Field("why", why)));
}

void CSendLog::RunEnded(int sent, int failed, std::string_view how) {
    writeLine("end", Field("sent", std::to_string(sent)) + Field("failed", std::to_string(failed)) +
                         Field("ended", how));
}

void CSendLog::TestMessage(std::string_view mailing, long long record, std::string_view recipient,
                           bool sent, std::string_view reply, std::string_view why) {
    writeLine("test", Field("mailing", mailing) + Field("record", std::to_string(record)) +
                          Field("to", recipient) + Field("result", sent ? "sent" : "failed") +
                          Field("reply", reply) +
                          (why.empty() ? std::string() : Field("why", why)));
}

std::string CSendLog::TakeWarning() {
    if (!m_failed || m_warned)
        return {};
    m_warned = true;
    return SendLogWarning(m_path);
}

void CSendLog::writeLine(std::string_view event, std::string fields) {
    if (m_path.empty() || m_failed)
        return;
    if (m_fd < 0) {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_failed = true;
            return;
        }
    }
    // One write per line: with O_APPEND the line lands whole at the end, even beside another
    // program appending to the same file, and is in the file once write returns.
    const std::string line = Now() + "\t" + std::string(event) + fields + "\n";
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failed = true;
            return;
        }
        done += static_cast<size_t>(n);
    }
}
