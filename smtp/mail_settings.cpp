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
    const bool haveServer = key->QueryString(kServerValueName, server, kMailSettingBufferSize);
    std::string sender;
    const bool haveSender =
        haveServer && key->QueryString(kSenderValueName, sender, kMailSettingBufferSize);

    auto& shared = Shared();
    std::lock_guard guard(shared.lock);
    if (!shared.overridden) {
        if (haveServer)
            shared.buffers.server = std::move(server);
        if (haveSender)
            shared.buffers.sender = std::move(sender);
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

MailSettings GetMailSettings() {
    auto& shared = Shared();
    std::lock_guard guard(shared.lock);
    return shared.buffers;
}

void SetMailSettings(const MailSettings& settings) {
    auto& shared = Shared();
    std::lock_guard guard(shared.lock);
    shared.buffers = settings;
    shared.overridden = true;
}

void ClearMailSettingsOverride() {
    auto& shared = Shared();
    std::lock_guard guard(shared.lock);
    shared.overridden = false;
}
