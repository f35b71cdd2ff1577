#include "core/smtp/mail_settings.h"

#include "core/platform/registry.h"

#include <mutex>
#include <optional>

#include <sys/stat.h>
#include <time.h>

namespace {

// What identifies one state of the registry store's file: a read of an unchanged file gives
// what the last read gave, so every send attempt does not parse the store again.
struct StoreStamp {
    std::string path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    bool operator==(const StoreStamp&) const = default;
};

StoreStamp StampOf(const std::string& path) {
    StoreStamp stamp;
    stamp.path = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        stamp.exists = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modifiedNs =
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return stamp;
}

// File times tick coarsely: a file changed within the last second may change again without a
// new time or size, so such a stamp is never trusted to mean "unchanged".
bool SettledLongAgo(const StoreStamp& stamp) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return nowNs - stamp.modifiedNs > 1000000000LL;
}

// One read of the store: the values found and the result.
struct StoreRead {
    StoreStamp stamp;
    std::optional<std::string> server;
    std::optional<std::string> sender;
    // Read whenever the key opens; a missing value reads as its default.
    MailSecurity security = MailSecurity::None;
    std::string userName;
    std::string caFile;
    int result = kMailSettingsCannotRead;
};

StoreRead ReadStore(StoreStamp stamp) {
    StoreRead read;
    read.stamp = std::move(stamp);
    const auto key = RegistryKey::Open(kMailSettingsKey);
    if (!key)
        return read;
    std::string security;
    key->QueryString(kSecurityValueName, security, kMailSettingBufferSize);
    read.security = MailSecurityFromName(security).value_or(MailSecurity::None);
    key->QueryString(kUserNameValueName, read.userName, kMailSettingBufferSize);
    key->QueryString(kCaFileValueName, read.caFile, kMailSettingPathBufferSize);
    std::string server;
    if (!key->QueryString(kServerValueName, server, kMailSettingBufferSize))
        return read;
    read.server = std::move(server);
    std::string sender;
    if (!key->QueryString(kSenderValueName, sender, kMailSettingBufferSize))
        return read;
    read.sender = std::move(sender);
    read.result = kMailSettingsOk;
    return read;
}

struct SharedSettings {
    std::mutex lock;
    MailSettings buffers;
    bool overridden = false;
    std::optional<StoreRead> lastRead;
};

SharedSettings& Shared() {
    static SharedSettings shared;
    return shared;
}

} // namespace

int ReadMailSettings() {
    auto& shared = Shared();
    StoreStamp stamp = StampOf(RegistryPath());
    std::optional<StoreRead> read;
    {
        std::lock_guard guard(shared.lock);
        if (shared.lastRead && shared.lastRead->stamp == stamp && SettledLongAgo(stamp))
            read = shared.lastRead;
    }
    if (!read)
        read = ReadStore(std::move(stamp));

    std::lock_guard guard(shared.lock);
    shared.lastRead = read;
    if (!shared.overridden) {
        if (read->server)
            shared.buffers.server = *read->server;
        if (read->sender)
            shared.buffers.sender = *read->sender;
        shared.buffers.security = read->security;
        shared.buffers.userName = read->userName;
        shared.buffers.caFile = read->caFile;
    }
    return read->result;
}

int WriteMailSettings(const std::string& server, const std::string& sender) {
    auto key = RegistryKey::Create(kMailSettingsKey);
    if (!key)
        return kMailSettingsCannotCreateKey;
    // Whatever happens below, the next read looks at the store again.
    {
        auto& shared = Shared();
        std::lock_guard guard(shared.lock);
        shared.lastRead.reset();
    }
    if (!key->SetString(kServerValueName, server))
        return kMailSettingsCannotSetValue;
    if (!key->SetString(kSenderValueName, sender))
        return kMailSettingsCannotSetValue;
    return kMailSettingsOk;
}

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
    shared.overridden = true;
}

void ClearMailSettingsOverride() {
    auto& shared = Shared();
    std::lock_guard guard(shared.lock);
    shared.overridden = false;
}
