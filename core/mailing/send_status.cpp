#include "core/mailing/send_status.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <QFile>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::string_view kFirstLine = "Brevolin send status 1";
constexpr std::string_view kSent = "sent";
constexpr std::string_view kFailed = "failed";
constexpr std::string_view kNotSent = "not sent";

std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    return out;
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string SendStatusPath(const std::string& mailingPath) {
    return mailingPath.empty() ? std::string() : mailingPath + ".status";
}

CSendStatusFile::CSendStatusFile(std::string path) : m_path(std::move(path)) {}

CSendStatusFile::~CSendStatusFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void CSendStatusFile::Record(std::string_view address, const SmtpResult& result) {
    if (m_path.empty() || m_failed)
        return;
    if (m_fd < 0) {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_failed = true;
            return;
        }
        // A new file starts with the line that names it.
        if (::lseek(m_fd, 0, SEEK_END) == 0 && !WriteAll(m_fd, std::string(kFirstLine) + "\n")) {
            m_failed = true;
            return;
        }
    }
    // One write per line, so that a killed run leaves whole lines only.
    const std::string line = std::string(result ? kSent : kFailed) + "\t" + OneLine(address) +
                             "\t" + OneLine(StatusReason(result)) + "\n";
    if (!WriteAll(m_fd, line))
        m_failed = true;
}

Result<SendStatusTable> ReadSendStatus(const std::string& path) {
    SendStatusTable table;
    QFile file(QString::fromStdString(path));
    if (!file.exists())
        return table;
    if (!file.open(QIODevice::ReadOnly))
        return Result<SendStatusTable>::failure(
            FormatString(LoadString(IDS_STATUS_UNREADABLE).c_str(), path.c_str(),
                         file.errorString().toUtf8().constData()));
    const QByteArray first = file.readLine().trimmed();
    if (first.toStdString() != kFirstLine)
        return Result<SendStatusTable>::failure(
            FormatString(LoadString(IDS_STATUS_NOT_STATUS).c_str(), path.c_str()));
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        // A line cut off by a crash has no LF: it says nothing for sure.
        if (!raw.endsWith('\n'))
            break;
        const std::string line = raw.chopped(1).toStdString();
        const size_t tab = line.find('\t');
        const size_t tab2 = tab == std::string::npos ? tab : line.find('\t', tab + 1);
        if (tab2 == std::string::npos)
            continue;
        const std::string_view result = std::string_view(line).substr(0, tab);
        if (result != kSent && result != kFailed)
            continue;
        table[line.substr(tab + 1, tab2 - tab - 1)] = {result == kSent, line.substr(tab2 + 1)};
    }
    if (file.error() != QFileDevice::NoError)
        return Result<SendStatusTable>::failure(
            FormatString(LoadString(IDS_STATUS_UNREADABLE).c_str(), path.c_str(),
                         file.errorString().toUtf8().constData()));
    return table;
}

std::string StatusReason(const SmtpResult& result) {
    if (!result.reply.empty() && !result.reason.empty() && !result.ok())
        return result.reply + " (" + result.reason + ")";
    if (!result.reply.empty())
        return result.reply;
    if (!result.reason.empty())
        return result.reason;
    if (result.ok())
        return {};
    return FormatString(LoadString(IDS_STATUS_NO_REPLY).c_str(), SmtpPhaseName(result.phase));
}

CsvExtraColumns SendStatusColumns(const SendStatusTable& table, const MergeSettings& merge) {
    auto merger = std::make_shared<CRecordMerger>(merge);
    auto statuses = std::make_shared<const SendStatusTable>(table);
    CsvExtraColumns columns;
    columns.headings = {"Status", "Reason"};
    columns.values = [merger, statuses](const CRecordItem& record) {
        const auto it = statuses->find(merger->Recipient(record.m_text));
        if (it != statuses->end())
            return std::vector<std::string>{std::string(it->second.sent ? kSent : kFailed),
                                            it->second.reason};
        return std::vector<std::string>{std::string(record.m_marked ? kSent : kNotSent), {}};
    };
    return columns;
}
