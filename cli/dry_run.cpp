/*
 * Keeps the messages of a trial send in files instead of sending them, either one file each or all
 * in one mbox. An opening function first makes sure that nothing would be overwritten, then
 * returns an output object whose delivery function the send calls once per message. Both forms
 * check the recipients and build the text with dryRunMessageText; the folder form writes it at
 * once, while the mbox form gathers it in a buffer. finish must therefore be called at the end,
 * since the destructor closes the mbox without writing what is still buffered.
 */
#include "cli/dry_run.h"

#include "core/platform/file_replace.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/smtp/smtp_client.h"
#include "core/smtp/smtp_session.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A message that could not be written out; the line that says why is already on the console.
SmtpResult writeFailed() {
    return SmtpResult::failure(SmtpPhase::Data, 0, {});
}

// Opens, writes and closes a file within each delivery call, so nothing is pending between calls
// and finish has nothing to report.
class FolderOutput final : public DryRunOutput {
public:
    FolderOutput(std::string dir, std::string sender)
        : m_dir(std::move(dir)), m_sender(std::move(sender)) {}

    DeliverFunction delivery(std::FILE* out) override {
        return [this, out](const std::string& to, const std::string& subject,
                           const std::string& body, const MessageExtras& extras) -> SmtpResult {
            // Checked before the counter moves, so a refused message leaves no gap in the file
            // numbers. A failed write does use up its number.
            if (SmtpResult refused = checkRecipients(to, extras.moreRecipients); !refused) {
                std::fprintf(out, "brevolin-cli: %s\n", refused.reason.c_str());
                return refused;
            }
            char name[32];
            // The first message gives "/00001.eml". Past 99999 the number simply grows wider, and
            // 32 bytes hold any int.
            std::snprintf(name, sizeof name, "/%05d.eml", ++m_count);
            const std::string path = m_dir + name;
            const std::string text = dryRunMessageText(m_sender, to, subject, body, extras);
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            bool ok = fd >= 0 && writeAll(fd, text);
            // Some file systems report a failed write only on close, so a failing close counts as
            // a message not written.
            if (fd >= 0 && ::close(fd) != 0)
                ok = false;
            if (!ok) {
                std::fprintf(
                    out, "brevolin-cli: %s\n",
                    formatString(LoadString(IDS_CLI_DRY_RUN_NOT_WRITTEN).c_str(), path.c_str())
                        .c_str());
                return writeFailed();
            }
            return SmtpResult::success();
        };
    }

    bool finish(std::string&) override { return true; }

private:
    std::string m_dir;
    std::string m_sender;
    int m_count = 0;
};

// Owns the descriptor it is given. Once a write fails, m_failed stays set and m_errno keeps the
// reason for finish.
class MboxOutput final : public DryRunOutput {
public:
    MboxOutput(std::string file, int fd, std::string sender)
        : m_file(std::move(file)), m_fd(fd), m_sender(std::move(sender)) {
        // Room for the flush threshold plus 64 KB, so that the message that crosses the threshold
        // rarely makes the string grow.
        m_buffer.reserve(kBufferSize + 64 * 1024);
    }
    ~MboxOutput() override {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    DeliverFunction delivery(std::FILE* out) override {
        return [this, out](const std::string& to, const std::string& subject,
                           const std::string& body, const MessageExtras& extras) -> SmtpResult {
            // The failure was printed when it happened; later messages fail without repeating it.
            if (m_failed)
                return writeFailed();
            if (SmtpResult refused = checkRecipients(to, extras.moreRecipients); !refused) {
                std::fprintf(out, "brevolin-cli: %s\n", refused.reason.c_str());
                return refused;
            }
            appendMboxMessage(m_buffer, m_sender, std::time(nullptr),
                              dryRunMessageText(m_sender, to, subject, body, extras));
            // Success below the threshold means the message is buffered, not yet on disk. A
            // failure here can thus concern earlier messages that were already reported as
            // delivered.
            if (m_buffer.size() >= kBufferSize && !flush()) {
                std::fprintf(out, "brevolin-cli: %s\n",
                             formatString(LoadString(IDS_CLI_CANNOT_WRITE).c_str(), m_file.c_str(),
                                          std::strerror(m_errno))
                                 .c_str());
                return writeFailed();
            }
            return SmtpResult::success();
        };
    }

    bool finish(std::string& error) override {
        // After an earlier failure nothing more is written, as the file may already end in the
        // middle of a message.
        bool ok = !m_failed && flush();
        if (m_fd >= 0) {
            // The close error is recorded only when all went well before, so the first reason is
            // the one told. Setting m_fd to -1 afterwards keeps the destructor from closing the
            // descriptor again.
            if (::close(m_fd) != 0 && ok) {
                m_errno = errno;
                ok = false;
            }
            m_fd = -1;
        }
        if (!ok)
            error = formatString(LoadString(IDS_CLI_CANNOT_WRITE).c_str(), m_file.c_str(),
                                 std::strerror(m_errno));
        return ok;
    }

private:
    static constexpr std::size_t kBufferSize = 1024 * 1024;

    bool flush() {
        if (m_failed)
            return false;
        if (!writeAll(m_fd, m_buffer)) {
            // An errno of 0 would be reported as success, so EIO stands in for it.
            m_errno = errno ? errno : EIO;
            m_failed = true;
            return false;
        }
        m_buffer.clear();
        return true;
    }

    std::string m_file;
    int m_fd;
    std::string m_sender;
    std::string m_buffer;
    bool m_failed = false;
    int m_errno = 0;
};

} // namespace

std::string dryRunMessageText(const std::string& sender, const std::string& to,
                              const std::string& subject, const std::string& body,
                              const MessageExtras& extras) {
    // The server is not asked: the body goes as a server that takes 8BITMIME and SMTPUTF8 gets
    // it. The envelope is what the RCPT commands would carry: the addresses cut apart as the send
    // cuts them (and checked as it checks them), so no line break of the record's reaches this
    // header line.
    std::string envelope;
    for (const std::string& address : splitRecipients(to))
        envelope += (envelope.empty() ? "" : ", ") + address;
    for (const std::string& address : extras.moreRecipients)
        envelope += (envelope.empty() ? "" : ", ") + address;
    return "X-Envelope-To: " + envelope + "\r\n" +
           composeMessage(sender, to, subject, body, true, extras).text;
}

void appendMboxMessage(std::string& mbox, const std::string& sender, std::time_t when,
                       const std::string& message) {
    // The envelope sender is one word on the "From " line.
    std::string from;
    // Dropping the blanks joins the parts: "a b" becomes "ab". A blank left in would make the rest
    // of the sender read as part of the date.
    for (const char c : sender)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            from += c;
    if (from.empty())
        from = "MAILER-DAEMON";
    std::tm t{};
    ::localtime_r(&when, &t);
    char date[64];
    // %e pads a one-digit day with a space, so the day takes two columns as in the usual mbox
    // date.
    std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", &t);
    mbox += "From " + from + " " + date + "\n";

    // The transfer text ends every line in CR LF: each becomes LF.
    std::size_t pos = 0;
    // For "ab\r\ncd" the first round finds the LF at 3, stops at 2 and appends "ab" and LF; the
    // second finds no LF, takes the rest up to 6 and ends "cd" with an LF too.
    while (pos < message.size()) {
        std::size_t end = message.find('\n', pos);
        const bool lineEnd = end != std::string::npos;
        if (!lineEnd)
            end = message.size();
        std::size_t stop = end;
        // Only a CR right before the LF goes; one elsewhere in the line is kept.
        if (lineEnd && stop > pos && message[stop - 1] == '\r')
            --stop;
        std::size_t quotes = pos;
        while (quotes < stop && message[quotes] == '>')
            ++quotes;
        // "From x" becomes ">From x" and ">From x" becomes ">>From x", so a reader gets the
        // original back by taking one '>' off. The comparison may reach past the line's end, but
        // it then meets a CR or LF and cannot match.
        if (message.compare(quotes, 5, "From ") == 0)
            mbox += '>';
        mbox.append(message, pos, stop - pos);
        mbox += '\n';
        pos = end + 1;
    }
    mbox += '\n';
}

std::unique_ptr<DryRunOutput>
DryRunOutput::openFolder(const std::string& dir, const std::string& sender, OpenError& error) {
    if (!QDir().mkpath(QString::fromStdString(dir))) {
        error = {formatString(LoadString(IDS_CLI_NO_DRY_RUN_FOLDER).c_str(), dir.c_str())};
        return nullptr;
    }
    // The messages of an earlier run would mix with this run's; nothing of the user's is removed.
    if (!QDir(QString::fromStdString(dir)).isEmpty()) {
        error = {formatString(LoadString(IDS_CLI_DRY_RUN_FOLDER_USED).c_str(), dir.c_str()), true};
        return nullptr;
    }
    return std::make_unique<FolderOutput>(dir, sender);
}

std::unique_ptr<DryRunOutput> DryRunOutput::openMbox(const std::string& file,
                                                     const std::string& sender, OpenError& error) {
    // O_EXCL makes the test and the creation one step, so a file that appears in between is not
    // overwritten.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        // An empty file (made ready for the run) may be written; one with anything in it not.
        fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat st {};
        // The open descriptor is examined rather than the path, so the file checked is the one
        // written. Devices and pipes also report size 0, hence the test for a regular file. If the
        // second open failed, fd is negative and the error below covers it.
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)) {
            ::close(fd);
            error = {formatString(LoadString(IDS_CLI_DRY_RUN_FILE_USED).c_str(), file.c_str()),
                     true};
            return nullptr;
        }
    }
    if (fd < 0) {
        error = {formatString(LoadString(IDS_CLI_NO_DRY_RUN_FILE).c_str(), file.c_str(),
                              std::strerror(errno))};
        return nullptr;
    }
    return std::make_unique<MboxOutput>(file, fd, sender);
}
