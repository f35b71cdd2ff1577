#pragma once
// The mail settings: the SMTP server and the sender address, and beside them how the connection
// is secured, the user name to log in with and an extra CA file. They live in the registry store
// (key kMailSettingsKey) and nowhere else: a caller reads them into a MailSettings of its own, and
// a send takes a copy (SmtpSettings) when it starts, so a change in Send Options during a run
// never reaches that run. The password is not among them: it comes from the password store
// (smtp/password_store.h) and travels in SmtpSettings only.
//
//     MailSettings settings;
//     if (ReadMailSettings(settings) != kMailSettingsOk) ... missing or unreadable
//     SmtpSettings smtp{settings, storedSmtpPassword(settings)};
#include "core/platform/result.h"
#include "core/platform/secret_memory.h"

#include <optional>
#include <string>

inline constexpr const char* kMailSettingsKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\KV\\Tarnovel";
inline constexpr const char* kServerValueName = "SMTP server";
inline constexpr const char* kSenderValueName = "Sender";
inline constexpr const char* kSecurityValueName = "Security";
inline constexpr const char* kUserNameValueName = "User name";
inline constexpr const char* kCaFileValueName = "CA file";
// Each setting holds at most 255 characters.
inline constexpr std::size_t kMailSettingBufferSize = 256;
// The CA file is a path and may be longer.
inline constexpr std::size_t kMailSettingPathBufferSize = 4096;

// Results of ReadMailSettings and WriteMailSettings.
inline constexpr int kMailSettingsOk = 0;
inline constexpr int kMailSettingsCannotCreateKey = 10;
inline constexpr int kMailSettingsCannotSetValue = 11;
inline constexpr int kMailSettingsCannotRead = 12;

// How the connection to the server is secured.
enum class MailSecurity {
    None,     // plain SMTP, as a local relay speaks it
    StartTls, // plain at first, then STARTTLS, which the server must offer
    Tls,      // TLS from the first byte (the submission port 465)
};

// "none", "starttls", "tls": the registry value and the command line's words.
const char* mailSecurityName(MailSecurity security);
// The security for one of those words; nullopt for any other text.
std::optional<MailSecurity> mailSecurityFromName(const std::string& name);

struct MailSettings {
    MailSettings() = default;
    MailSettings(std::string serverText, std::string senderText)
        : server(std::move(serverText)), sender(std::move(senderText)) {}

    std::string server; // host name or address, optionally "host:port"
    std::string sender; // used in MAIL From, From and Sender
    MailSecurity security = MailSecurity::None;
    std::string userName; // empty: no login
    std::string caFile;   // empty: the system's trusted certificates alone
};

// What one send connects with: the mail settings as they were when the send started and the
// password for the login (empty when there is none). Never written anywhere, never logged; every
// copy overwrites its password when it goes (platform/secret_memory.h), so none lingers in freed
// memory.
struct SmtpSettings {
    SmtpSettings() = default;
    SmtpSettings(MailSettings mailSettings, std::string loginPassword)
        : mail(std::move(mailSettings)), password(std::move(loginPassword)) {}
    SmtpSettings(const SmtpSettings&) = default;
    SmtpSettings(SmtpSettings&&) = default;
    SmtpSettings& operator=(const SmtpSettings& other) {
        if (this != &other) {
            wipeSecret(password);
            mail = other.mail;
            password = other.password;
        }
        return *this;
    }
    SmtpSettings& operator=(SmtpSettings&& other) {
        wipeSecret(password);
        mail = std::move(other.mail);
        password.swap(other.password);
        return *this;
    }
    ~SmtpSettings() { wipeSecret(password); }

    MailSettings mail;
    std::string password;
};

// Reads "SMTP server", then "Sender" into settings. 0, or 12 when the key cannot be opened or a
// value is missing or longer than 255 characters; a value read before the failure is stored, the
// other keeps what settings held. "Security", "User name" and "CA file" are read when the key
// opens; each that is missing or unreadable reads as its default (none, empty) without changing
// the result.
int ReadMailSettings(MailSettings& settings);
// The settings as the store holds them now; what cannot be read is empty.
MailSettings currentMailSettings();

// Creates or opens the key and sets "SMTP server", then "Sender". 0; 10 when the key cannot be
// created or opened; 11 when a value cannot be set ("Sender" is not written after a failure of
// "SMTP server").
[[nodiscard]] int WriteMailSettings(const std::string& server, const std::string& sender);
// Writes all five settings: the server and sender as above, then "Security", "User name" and
// "CA file". Same results; a failing value stops the writing there.
[[nodiscard]] int WriteMailSettings(const MailSettings& settings);
// WriteMailSettings for a caller that tells the user: a failure names the store's file.
[[nodiscard]] Status saveMailSettings(const MailSettings& settings);
