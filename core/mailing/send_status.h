#pragma once
// The result per recipient: what the send runs of a mailing came to for each address, kept in a
// small file beside the mailing ("list.bvl" -> "list.bvl.status"), so that Export CSV... and
// brevolin-cli export-csv --status can put a Status and a Reason column beside the records.
//
//     SendStatusFile status(sendStatusPath(mailingPath));   // the worker, for each attempt
//     status.recordResult("ann@x.test", result);                   // sent, or failed with the
//     reply
//
//     Result<SendStatusTable> table = readSendStatus(sendStatusPath(mailingPath));
//     CsvExtraColumns columns = sendStatusColumns(*table, merge, records);   // for the export
//
// The file: a first line "Brevolin send status 1", then one line per attempt, appended as soon as
// it is known (a run that is killed leaves every line whole): "sent" or "failed", a TAB, the
// address as the run sent to it, a TAB, the reason, all on one line. A later line for an address
// replaces an earlier one, so each address has the result of the most recent attempt that went to
// it: the most recent run that dealt with it. Addresses and server replies only, no message text.
//
// Status of a record: "sent" or "failed" as its address's line says; "sent" for a record that is
// marked delivered with no line (a run before the file was kept); "not sent" otherwise (inactive,
// never reached, or a mailing sent without a file). Reason: the server's reply, or the client's
// reason when there was no reply (no connection, a certificate that failed verification).
#include "core/mailing/record_merge.h"
#include "core/platform/result.h"
#include "core/records/record_csv.h"
#include "core/records/record_list.h"
#include "core/smtp/smtp_result.h"

#include <map>
#include <string>
#include <string_view>

// "list.bvl" -> "list.bvl.status".
std::string sendStatusPath(const std::string& mailingPath);

// What to tell the user once a line of the send status could not be written.
std::string sendStatusWarning(const std::string& path);

class SendStatusFile {
public:
    // An empty path keeps nothing.
    explicit SendStatusFile(std::string path);
    ~SendStatusFile();
    SendStatusFile(const SendStatusFile&) = delete;
    SendStatusFile& operator=(const SendStatusFile&) = delete;

    void recordResult(std::string_view address, const SmtpResult& result);
    // True once a line could not be written (the run goes on without it).
    bool failed() const { return m_failed; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_failed = false;
};

struct RecipientStatus {
    bool sent = false;
    std::string reason;
};

// Address -> the result of the most recent attempt to it.
using SendStatusTable = std::map<std::string, RecipientStatus, std::less<>>;

// The file's table; an empty one when there is no file (nothing was sent yet). Refused when the
// file cannot be read or is not a status file.
Result<SendStatusTable> readSendStatus(const std::string& path);

// What an attempt's result says for the Reason column: the reply, else the client's reason, else
// the phase that failed.
std::string statusReason(const SmtpResult& result);

// The Status and Reason columns of Export CSV for the records of list, each record's address
// found as the merge finds it.
CsvExtraColumns sendStatusColumns(const SendStatusTable& table, const MergeSettings& merge);
