#pragma once
// The two mail settings, the SMTP server and the sender address. They live in the registry store
// (key kMailSettingsKey, values "SMTP server" and "Sender") and, once read, in one process-wide
// pair of buffers that the user-interface thread and a running send share. The buffers are
// guarded by a lock: every access below is safe from any thread.
#include <string>

inline constexpr const char* kMailSettingsKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\KV\\Tarnovel";
inline constexpr const char* kServerValueName = "SMTP server";
inline constexpr const char* kSenderValueName = "Sender";
// Each setting holds at most 255 characters.
inline constexpr std::size_t kMailSettingBufferSize = 256;

// Results of ReadMailSettings and WriteMailSettings.
inline constexpr int kMailSettingsOk = 0;
inline constexpr int kMailSettingsCannotCreateKey = 10;
inline constexpr int kMailSettingsCannotSetValue = 11;
inline constexpr int kMailSettingsCannotRead = 12;

struct MailSettings {
    std::string server; // host name or address, optionally "host:port"
    std::string sender; // used in MAIL From, From and Sender
};

// Reads "SMTP server", then "Sender" into the buffers. 0, or 12 when the key cannot be opened or
// a value is missing or longer than 255 characters; a value read before the failure stays in its
// buffer, the other keeps what it held. While an override is in force (SetMailSettings) the
// registry is still checked and the result returned, but the buffers are left alone.
int ReadMailSettings();

// Creates or opens the key and sets "SMTP server", then "Sender". 0; 10 when the key cannot be
// created or opened; 11 when a value cannot be set ("Sender" is not written after a failure of
// "SMTP server"). The buffers are not touched: the next ReadMailSettings picks the values up.
int WriteMailSettings(const std::string& server, const std::string& sender);

// A copy of the buffers.
MailSettings GetMailSettings();

// Puts settings into the buffers without touching the registry, and keeps them there: later
// reads of the registry (the one at the start of every SendMail included) do not overwrite them.
// For front ends that take the server and sender from their command line.
void SetMailSettings(const MailSettings& settings);
// Ends an override; the next ReadMailSettings fills the buffers from the registry again.
void ClearMailSettingsOverride();
