#pragma once
// The mail settings: the SMTP server and the sender address, and beside them how the connection
// is secured, the user name to log in with and an extra CA file. They live in the registry store
// (key kMailSettingsKey) and, once read, in one process-wide set of buffers that the user-interface
// thread and a running send share. The buffers are guarded by a lock: every access below is safe
// from any thread. The password is not among them: see smtp/smtp_password.h.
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
const char* MailSecurityName(MailSecurity security);
// The security for one of those words; nullopt for any other text.
std::optional<MailSecurity> MailSecurityFromName(const std::string& name);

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

// Reads "SMTP server", then "Sender" into the buffers. 0, or 12 when the key cannot be opened or
// a value is missing or longer than 255 characters; a value read before the failure stays in its
// buffer, the other keeps what it held. "Security", "User name" and "CA file" are read when the
// key opens; each that is missing or unreadable reads as its default (none, empty) without
// changing the result. While an override is in force (SetMailSettings) the
// registry is still checked and the result returned, but the buffers are left alone.
int ReadMailSettings();

// Creates or opens the key and sets "SMTP server", then "Sender". 0; 10 when the key cannot be
// created or opened; 11 when a value cannot be set ("Sender" is not written after a failure of
// "SMTP server"). The buffers are not touched: the next ReadMailSettings picks the values up.
int WriteMailSettings(const std::string& server, const std::string& sender);
// Writes all five settings: the server and sender as above, then "Security", "User name" and
// "CA file". Same results; a failing value stops the writing there.
int WriteMailSettings(const MailSettings& settings);

// A copy of the buffers.
MailSettings GetMailSettings();

// Puts settings into the buffers without touching the registry, and keeps them there: later
// reads of the registry (the one at the start of every SendMail included) do not overwrite them.
// For front ends that take the server and sender from their command line.
void SetMailSettings(const MailSettings& settings);
// Ends an override; the next ReadMailSettings fills the buffers from the registry again.
void ClearMailSettingsOverride();
