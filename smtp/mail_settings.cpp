/*
 * Moves the mail settings between the registry and one process-wide copy that threads share under
 * a lock. ReadMailSettings fills the copy, GetMailSettings hands out a snapshot, and
 * SetMailSettings replaces it and shields it from later reads until ClearMailSettingsOverride.
 * WriteMailSettings touches only the registry, so its values reach the copy with the next read.
 */
#include "smtp/mail_settings.h"

#include "platform/registry.h"

#include <mutex>

namespace {

struct SharedSettings {
    std::mutex lock;
    MailSettings buffers;
    bool overridden = false;
};

SharedSettings& Shared() {
    static SharedSettings shared;
    return shared;
}

} // namespace

int ReadMailSettings() {
    const auto key = RegistryKey::Open(kMailSettingsKey);
    if (!key)
        return kMailSettingsCannotRead;
    std::string server;
    // Without a server the sender is not even looked up, so its buffer keeps the old value.
    const bool haveServer = key->QueryString(kServerValueName, server, kMailSettingBufferSize);
    std::string sender;
    const bool haveSender =
        haveServer && key->QueryString(kSenderValueName, sender, kMailSettingBufferSize);

    std::string security;
    std::string userName;
    std::string caFile;
    // The results of these three do not count towards the return code, which depends on server and
    // sender alone.
    key->QueryString(kSecurityValueName, security, kMailSettingBufferSize);
    key->QueryString(kUserNameValueName, userName, kMailSettingBufferSize);
    key->QueryString(kCaFileValueName, caFile, kMailSettingPathBufferSize);

    auto& shared = Shared();
    // Locked only after the registry has been read, so other threads are not held up by that.
    std::lock_guard guard(shared.lock);
    if (!shared.overridden) {
        if (haveServer)
            shared.buffers.server = std::move(server);
        if (haveSender)
            shared.buffers.sender = std::move(sender);
        shared.buffers.security = MailSecurityFromName(security).value_or(MailSecurity::None);
        shared.buffers.userName = std::move(userName);
        shared.buffers.caFile = std::move(caFile);
    }
    return haveServer && haveSender ? kMailSettingsOk : kMailSettingsCannotRead;
}

int WriteMailSettings(const std::string& server, const std::string& sender) {
    auto key = RegistryKey::Create(kMailSettingsKey);
    if (!key)
        return kMailSettingsCannotCreateKey;
    if (!key->SetString(kServerValueName, server))
        return kMailSettingsCannotSetValue;
    if (!key->SetString(kSenderValueName, sender))
        return kMailSettingsCannotSetValue;
    return kMailSettingsOk;
}

// Server and sender go first, and a failure there leaves the other three unwritten. Values set
// before a failure stay in the registry.
int WriteMailSettings(const MailSettings& settings) {
    const int rc = WriteMailSettings(settings.server, settings.sender);
    if (rc != kMailSettingsOk)
        return rc;
    auto key = RegistryKey::Create(kMailSettingsKey);
    if (!key)
        return kMailSettingsCannotCreateKey;
    if (!key->SetString(kSecurityValueName, MailSecurityName(settings.security)) ||
        !key->SetString(kUserNameValueName, settings.userName) ||
        !key->SetString(kCaFileValueName, settings.caFile))
        return kMailSettingsCannotSetValue;
    return kMailSettingsOk;
}

const char* MailSecurityName(MailSecurity security) {
    switch (security) {
    case MailSecurity::StartTls:
        return "starttls";
    case MailSecurity::Tls:
        return "tls";
    case MailSecurity::None:
        break;
    }
    return "none";
}

std::optional<MailSecurity> MailSecurityFromName(const std::string& name) {
    // Comparing with MailSecurityName keeps one spelling for both directions. A new mode must join
    // this list, or its stored name would not be recognised.
    for (const MailSecurity s : {MailSecurity::None, MailSecurity::StartTls, MailSecurity::Tls})
        if (name == MailSecurityName(s))
            return s;
    return std::nullopt;
}

MailSettings GetMailSettings() {
    auto& shared = Shared();
    std::lock_guard guard(shared.lock);
    return shared.buffers;
}

void SetMailSettings(const MailSettings& settings) {
    auto& shared = Shared();
    std::lock_guard guard(shared.lock);
    shared.buffers = settings;
    // Set under the same lock as the buffers, so no read of the registry can overwrite them in
    // between.
    shared.overridden = true;
}

void ClearMailSettingsOverride() {
    auto& shared = Shared();
    std::lock_guard guard(shared.lock);
    // The buffers keep the override's values until the next successful read replaces them.
    shared.overridden = false;
}
