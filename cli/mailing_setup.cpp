#include "cli/mailing_setup.h"

#include "mailing/send_worker.h"
#include "platform/profile_table.h"
#include "records/record_fields.h"

std::optional<BvlMailing> LoadMailingOrReport(const std::string& path, std::FILE* out) {
    BvlReadResult loaded = LoadBvlFile(path);
    if (!loaded.ok) {
        std::fprintf(out, "brevolin-cli: cannot open the mailing '%s': %s\n", path.c_str(),
                     loaded.error.c_str());
        return std::nullopt;
    }
    return std::move(loaded.mailing);
}

MergeSettings MergeSettingsOf(const BvlMailing& mailing) {
    MergeSettings s;
    s.subject = mailing.subject;
    s.body = mailing.body;
    s.separator =
        mailing.separator.empty() ? GetProfileString(profile::FieldSeparator) : mailing.separator;
    // As the window does once the mailing is open: the non-empty names, and the e-mail field only
    // when it still names one of them.
    FieldListRefresh fields = RefreshFieldList(mailing.fields, mailing.emailField);
    s.fieldList = std::move(fields.fieldList);
    s.emailField = std::move(fields.emailField);
    s.charsPerLine = GetCharsPerLine();
    return s;
}
