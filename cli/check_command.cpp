/*
 * Turns the findings of a mailing check into printed text and an exit status, in two ways. The
 * check command loads the mailing, brings in what an interrupted send left behind, runs the check
 * and prints each kind of finding before it decides on the status. The gate before a send takes a
 * finished SendCheck instead and returns at the first kind of finding that stops the run, so the
 * order of its tests decides which reason the user sees.
 */
#include "cli/check_command.h"

#include "cli/cli_commands.h"
#include "cli/console_host.h"
#include "cli/mailing_setup.h"
#include "core/mailing/send_journal.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/records/record_list.h"

SendCheck checkMailingFile(BvlMailing& mailing, const std::string& path) {
    // The records in a list, as a send walks them: the list borrows the mailing's array and gives
    // it back, so they are never held twice.
    RecordList list;
    // mailing.records must not be read from here until takeRecords() puts the records back; this
    // hand-over is why the mailing comes in as a non-const reference.
    list.setLoadBuffer(std::move(mailing.records));
    list.TransferLoadedRecords();
    SendCheck check = checkSend(mergeSettingsOf(mailing, path), list, mailing.options);
    mailing.records = list.takeRecords();
    return check;
}

int runCheckCommand(const CliOptions& options, std::FILE* out) {
    std::optional<BvlMailing> mailing = loadMailingOrReport(options.mailing, stderr);
    if (!mailing)
        return kExitBadMailing;
    // Records that an interrupted send delivered are checked as the next send sees them.
    if (const JournalRecovery r = applySendJournal(options.mailing, *mailing); !r.message.empty())
        std::fprintf(stderr, "brevolin-cli: %s\n", r.message.c_str());
    const SendCheck check = checkMailingFile(*mailing, options.mailing);
    std::fputs(formatTemplateIssues(check.templateIssues).c_str(), out);
    std::fputs(formatInvalidRecords(check, 0, 0).c_str(), out);
    std::fputs(formatMissingAttachments(check).c_str(), out);
    if (check.ok())
        std::fprintf(out, "%s\n",
                     formatString(LoadString(IDS_CLI_CHECK_PASSED).c_str(), check.active).c_str());
    return check.ok() ? kExitOk : kExitCheckFailed;
}

int refuseUncheckedSend(const SendCheck& check, bool skipInvalid, std::FILE* out) {
    const std::vector<TemplateIssue> files = check.unreadableFiles();
    if (!files.empty()) {
        std::fputs(formatTemplateIssues(files).c_str(), out);
        std::fprintf(out, "brevolin-cli: %s\n", LoadString(IDS_FILES_UNREADABLE).c_str());
        return kExitCheckFailed;
    }
    if (!check.missingCommonAttachments.empty()) {
        std::fputs(formatMissingAttachments(check).c_str(), out);
        std::fprintf(out, "brevolin-cli: %s\n", LoadString(IDS_ATTACHMENTS_STOP_SEND).c_str());
        return kExitCheckFailed;
    }
    // Unlike the two refusals above, files missing for single records stop the run only without
    // skipInvalid; with it they are listed and the tests go on.
    if (!check.missingRecordAttachments.empty()) {
        std::fputs(formatMissingAttachments(check).c_str(), out);
        if (!skipInvalid) {
            std::fprintf(out, "brevolin-cli: %s\n", LoadString(IDS_CLI_SKIP_MISSING_FILES).c_str());
            return kExitCheckFailed;
        }
    }
    if (check.invalidRecords.empty())
        return kExitOk;
    std::fputs(formatInvalidRecords(check, kShownInvalidRecords, 0).c_str(), out);
    // Leaving out invalid records helps only while some record remains: with sendable at 0 the
    // send is refused even under skipInvalid.
    if (check.sendable == 0) {
        std::fprintf(out, "brevolin-cli: %s\n", LoadString(IDS_NO_VALID_RECORD).c_str());
        return kExitCheckFailed;
    }
    if (!skipInvalid) {
        std::fprintf(
            out, "brevolin-cli: %s\n",
            formatString(LoadString(IDS_CLI_SKIP_INVALID).c_str(), check.sendable).c_str());
        return kExitCheckFailed;
    }
    std::fprintf(
        out, "brevolin-cli: %s\n",
        formatString(LoadString(IDS_CLI_SENDING_TO_OTHERS).c_str(), check.sendable).c_str());
    // The caller may start sending once this returns, so the notice is pushed out of the stream's
    // buffer first.
    std::fflush(out);
    return kExitOk;
}
