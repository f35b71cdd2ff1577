/*
 * Carries the mail settings between the registry key and a MailSettings struct. Nothing is cached
 * here: a read or a write opens the key itself, and the full write goes through the two-value
 * write first. The security mode is stored as a word, and one pair of functions translates it in
 * both directions.
 */
#include "core/smtp/mail_settings.h"

#include "core/platform/registry.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

int ReadMailSettings(MailSettings& settings) {
    const auto key = RegistryKey::open(kMailSettingsKey);
    if (!key)
        return kMailSettingsCannotRead;
    // The optional values come first because a missing server or sender returns early, which would
    // leave them unread.
    std::string security;
    key->queryString(kSecurityValueName, security, kMailSettingBufferSize);
    settings.security = mailSecurityFromName(security).value_or(MailSecurity::None);
    settings.userName.clear();
    key->queryString(kUserNameValueName, settings.userName, kMailSettingBufferSize);
    settings.caFile.clear();
    key->queryString(kCaFileValueName, settings.caFile, kMailSettingPathBufferSize);
    // Read into a local, so a failed query leaves the caller's server untouched.
    std::string server;
    if (!key->queryString(kServerValueName, server, kMailSettingBufferSize))
        return kMailSettingsCannotRead;
    settings.server = std::move(server);
    std::string sender;
    if (!key->queryString(kSenderValueName, sender, kMailSettingBufferSize))
        return kMailSettingsCannotRead;
    settings.sender = std::move(sender);
    return kMailSettingsOk;
}

MailSettings currentMailSettings() {
    MailSettings settings;
    // The result can be dropped because the struct starts out empty, so a failed read shows as
    // empty fields.
    ReadMailSettings(settings);
    return settings;
}

int WriteMailSettings(const std::string& server, const std::string& sender) {
    auto key = RegistryKey::create(kMailSettingsKey);
    if (!key)
        return kMailSettingsCannotCreateKey;
    if (!key->setString(kServerValueName, server))
        return kMailSettingsCannotSetValue;
    if (!key->setString(kSenderValueName, sender))
        return kMailSettingsCannotSetValue;
    return kMailSettingsOk;
}

int WriteMailSettings(const MailSettings& settings) {
    // Nothing is rolled back: if a later value fails, the server and sender stay written.
    const int rc = WriteMailSettings(settings.server, settings.sender);
    if (rc != kMailSettingsOk)
        return rc;
    auto key = RegistryKey::create(kMailSettingsKey);
    if (!key)
        return kMailSettingsCannotCreateKey;
    if (!key->setString(kSecurityValueName, mailSecurityName(settings.security)) ||
        !key->setString(kUserNameValueName, settings.userName) ||
        !key->setString(kCaFileValueName, settings.caFile))
        return kMailSettingsCannotSetValue;
    return kMailSettingsOk;
}

Status saveMailSettings(const MailSettings& settings) {
    if (WriteMailSettings(settings) == kMailSettingsOk)
        return Status::success();
    return Status::failure(
        formatString(LoadString(IDS_MAIL_SETTINGS_NOT_SAVED).c_str(), registryPath().c_str()));
}

const char* mailSecurityName(MailSecurity security) {
    switch (security) {
    case MailSecurity::StartTls:
        return "starttls";
    case MailSecurity::Tls:
        return "tls";
    case MailSecurity::None:
        break;
    }
    // Also reached by a value outside the enum.
    return "none";
}

std::optional<MailSecurity> mailSecurityFromName(const std::string& name) {
    // A new mode must join this list too, or its stored word gives nullopt and ReadMailSettings
    // falls back to None. The match is exact, so "TLS" is not "tls".
    for (const MailSecurity s : {MailSecurity::None, MailSecurity::StartTls, MailSecurity::Tls})
        if (name == mailSecurityName(s))
            return s;
    return std::nullopt;
}
