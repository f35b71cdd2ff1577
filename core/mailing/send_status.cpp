/*
 * Keeps the outcome of send attempts in a text file beside the mailing and turns it into two
 * export columns. During a run, SendStatusFile appends a line per attempt; later readSendStatus
 * folds those lines into a table by address, and sendStatusColumns looks up each exported record
 * in it. Writer and reader share the first line, the result words and the tab layout, so a change
 * to one side has to be made on the other. A write failure is remembered, not thrown, and the send
 * goes on.
 */
#include "core/mailing/send_status.h"

#include "core/platform/file_replace.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kFirstLine = "Brevolin send status 1";
constexpr std::string_view kSent = "sent";
constexpr std::string_view kFailed = "failed";
constexpr std::string_view kNotSent = "not sent";

// Tabs and line ends are the file's delimiters, so one inside a server reply would shift the
// fields or start a false line. Each becomes one space: "no\r\nuser" turns into "no", two spaces,
// "user".
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    return out;
}

} // namespace

std::string sendStatusPath(const std::string& mailingPath) {
    return mailingPath.empty() ? std::string() : mailingPath + ".status";
}

SendStatusFile::SendStatusFile(std::string path) : m_path(std::move(path)) {}

SendStatusFile::~SendStatusFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The first failure is final for this object: m_failed makes later calls return at once, so a bad
// path is not tried again for every recipient.
void SendStatusFile::recordResult(std::string_view address, const SmtpResult& result) {
    if (m_path.empty() || m_failed)
        return;
    // Opening waits for the first result, so a run that attempts nothing creates no file.
    // O_NONBLOCK keeps the open from hanging on a FIFO without a reader; the F_SETFL below drops
    // it again for the writes.
    if (m_fd < 0) {
        // As for the send log: only ever the file of that name itself, never through a link, a
        // FIFO or into another user's file.
        m_fd = ::open(m_path.c_str(),
                      O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        struct stat st {};
        // The checks use the open descriptor, not the path, so the file examined is the one
        // written to even if the name is changed meanwhile.
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid()) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = -1;
            m_failed = true;
            return;
        }
        ::fcntl(m_fd, F_SETFL, O_APPEND);
        // A new file starts with the line that names it.
        if (st.st_size == 0 && !writeAll(m_fd, std::string(kFirstLine) + "\n")) {
            // The descriptor stays open here and is closed by the destructor.
            m_failed = true;
            return;
        }
    }
    // One write per line, so that a killed run leaves whole lines only.
    const std::string line = std::string(result ? kSent : kFailed) + "\t" + oneLine(address) +
                             "\t" + oneLine(statusReason(result)) + "\n";
    if (!writeAll(m_fd, line))
        m_failed = true;
}

std::string sendStatusWarning(const std::string& path) {
    return formatString(LoadString(IDS_SEND_STATUS_NOT_WRITTEN).c_str(), path.c_str());
}

Result<SendStatusTable> readSendStatus(const std::string& path) {
    using Out = Result<SendStatusTable>;
    SendStatusTable table;
    if (path.empty())
        return table;
    const auto refuse = [&](const std::string& reason) {
        return Out::failure(
            formatString(LoadString(IDS_STATUS_UNREADABLE).c_str(), path.c_str(), reason.c_str()));
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is a normal state, unlike the other open errors, which are reported so
        // that they don't pass for "nothing sent".
        if (errno == ENOENT)
            return table; // nothing sent yet
        return refuse(errno == ELOOP ? LoadString(IDS_FILE_IS_LINK) : std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(LoadString(IDS_FILE_NOT_REGULAR));
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The text is taken before close, which may change errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return refuse(reason);
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);

    std::string_view rest = bytes;
    // An empty file has no complete first line and is refused as well, while one holding just that
    // line gives an empty table.
    const size_t firstEnd = rest.find('\n');
    if (firstEnd == std::string_view::npos || rest.substr(0, firstEnd) != kFirstLine)
        return Out::failure(formatString(LoadString(IDS_STATUS_NOT_STATUS).c_str(), path.c_str()));
    rest.remove_prefix(firstEnd + 1);
    // A last line without its LF was cut off by a crash: it says nothing for sure.
    for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const size_t tab = line.find('\t');
        // Without the npos test, tab + 1 would wrap to 0 and search the line from its start. With
        // it, tab2 is npos when either tab is missing.
        const size_t tab2 = tab == std::string_view::npos ? tab : line.find('\t', tab + 1);
        if (tab2 == std::string_view::npos)
            continue;
        const std::string_view result = line.substr(0, tab);
        // An unknown result word skips its line and the rest is still read.
        if (result != kSent && result != kFailed)
            continue;
        table[std::string(line.substr(tab + 1, tab2 - tab - 1))] = {
            result == kSent, std::string(line.substr(tab2 + 1))};
    }
    return table;
}

std::string statusReason(const SmtpResult& result) {
    // Both texts appear only for a failure; a success that has a reply shows just the reply.
    if (!result.reply.empty() && !result.reason.empty() && !result.ok())
        return result.reply + " (" + result.reason + ")";
    if (!result.reply.empty())
        return result.reply;
    if (!result.reason.empty())
        return result.reason;
    if (result.ok())
        return {};
    return formatString(LoadString(IDS_STATUS_NO_REPLY).c_str(), smtpPhaseName(result.phase));
}

CsvExtraColumns sendStatusColumns(const SendStatusTable& table, const MergeSettings& merge) {
    // The merger and a copy of the table are held by shared pointers in the closure, so the
    // columns stay usable after both arguments are gone.
    auto merger = std::make_shared<RecordMerger>(merge);
    auto statuses = std::make_shared<const SendStatusTable>(table);
    CsvExtraColumns columns;
    columns.headings = {"Status", "Reason"};
    columns.values = [merger, statuses](const CRecordItem& record) {
        // The lookup is by address, so records with the same address show the same result, and a
        // line in the table outranks the record's own mark.
        const auto it = statuses->find(merger->recipient(record.m_text.str()));
        if (it != statuses->end())
            return std::vector<std::string>{std::string(it->second.sent ? kSent : kFailed),
                                            it->second.reason};
        return std::vector<std::string>{std::string(record.m_marked ? kSent : kNotSent), {}};
    };
    return columns;
}
