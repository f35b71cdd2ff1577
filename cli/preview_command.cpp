#include "cli/cli_commands.h"
#include "cli/cli_help.h"
#include "cli/console_host.h"
#include "cli/mailing_setup.h"
#include "core/mailing/send_journal.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/platform/visible_text.h"
#include "core/smtp/mail_settings.h"

namespace {

// Terminal lines end in LF: CR LF from the editor and the lone LF of the line wrap alike. What
// the data holds besides (an ESC sequence in a record) is shown, not obeyed.
std::string forTerminal(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return visibleText(out, VisibleBreaks::Keep);
}

void printMessage(std::FILE* out, std::size_t index, const std::string& sender,
                  const MergedMessage& m) {
    std::fprintf(out, "%s\n",
                 formatString(LoadString(IDS_CLI_PREVIEW).c_str(), index,
                              forTerminal(m.subject).c_str(), visibleText(sender).c_str(),
                              visibleText(m.recipient).c_str(), forTerminal(m.body).c_str())
                     .c_str());
}

} // namespace

int runPreviewCommand(const CliOptions& options, std::FILE* out) {
    std::optional<BvlMailing> mailing = loadMailingOrReport(options.mailing, stderr);
    if (!mailing)
        return kExitBadMailing;
    // Records that an interrupted send delivered are previewed as they will be sent: not at all.
    // The preview writes nothing, so it says that the journal applies to this preview alone.
    if (const JournalRecovery r = applySendJournal(options.mailing, *mailing); r.found)
        std::fprintf(stderr, "brevolin-cli: %s\n",
                     formatString(LoadString(IDS_PREVIEW_JOURNAL).c_str(), options.mailing.c_str(),
                                  r.applied, sendJournalPath(options.mailing).c_str())
                         .c_str());
    else if (!r.message.empty())
        std::fprintf(stderr, "brevolin-cli: %s\n", r.message.c_str());
    installConsoleMessageBoxes(stderr);
    const std::string sender = currentMailSettings().sender;

    const auto& records = mailing->records;
    if (options.record && *options.record >= static_cast<long long>(records.size())) {
        return usageError(formatString(LoadString(IDS_CLI_RECORD_OUT_OF_RANGE).c_str(),
                                       *options.record, records.size(),
                                       records.empty() ? std::size_t{0} : records.size() - 1));
    }

    RecordMerger merger(mergeSettingsOf(*mailing, options.mailing));
    // The preview of an empty record shows the templates unmerged, so there is nothing to check.
    const bool onlyAnEmptyRecord = options.record && records[*options.record].m_text.empty();
    if (merger.applies() && !onlyAnEmptyRecord) {
        if (const TemplateFault fault = merger.Validate(); fault.failed) {
            std::fprintf(stderr, "%s\n",
                         templateErrorText(fault.inSubject, fault.position).c_str());
            return kExitBadMailing;
        }
    }

    for (std::size_t i = 0; i < records.size(); ++i) {
        if (options.record ? static_cast<long long>(i) != *options.record
                           : (!records[i].m_active || records[i].m_text.empty()))
            continue;
        // A record without text is shown with the templates as they stand.
        MergedMessage m = records[i].m_text.empty()
                              ? MergedMessage{mailing->subject, mailing->body, "", {}}
                              : merger.Merge(records[i].m_text.str());
        printMessage(out, i, sender, m);
    }
    return kExitOk;
}
