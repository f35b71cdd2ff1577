#pragma once
// Where the login password is kept between runs: the desktop's key store where one runs, else a
// file in the configuration folder that only the user can read. Never the profile, the registry
// store or a mailing.
//
//   PasswordStore& store = passwordStore();
//   store.write(passwordAccount(settings), "secret");      // where it went: key store or file
//   std::optional<std::string> pw = store.read(passwordAccount(settings));
//
// The installed store is the file store unless a front end installs another one at start-up
// (the window installs the desktop key store); tests keep the file store, which lives in the
// folder BREVOLIN_CONFIG_DIR names. Stores are used from one thread, the user-interface thread.
#include "core/smtp/mail_settings.h"

#include <memory>
#include <optional>
#include <string>

class PasswordStore {
public:
    enum class Place { KeyStore, File, Failed };

    virtual ~PasswordStore() = default;
    // The password kept for account; nullopt when none is.
    virtual std::optional<std::string> read(const std::string& account) = 0;
    // Keeps the password for account, replacing any earlier one; where it went.
    [[nodiscard]] virtual Place write(const std::string& account, const std::string& password) = 0;
    // Forgets the password for account; false when it could not be removed.
    [[nodiscard]] virtual bool remove(const std::string& account) = 0;
    // Whether a desktop key store takes passwords (false: they go to the file).
    virtual bool keyStoreRuns() = 0;
};

// The file fallback: configDir()/Passwords, mode 0600, one "account TAB base64" line each. The
// file is written anew through a private temporary file, so it is never readable by others.
class FilePasswordStore : public PasswordStore {
public:
    std::optional<std::string> read(const std::string& account) override;
    [[nodiscard]] Place write(const std::string& account, const std::string& password) override;
    [[nodiscard]] bool remove(const std::string& account) override;
    bool keyStoreRuns() override { return false; }

    static std::string path();
};

// The installed store.
PasswordStore& passwordStore();
void installPasswordStore(std::unique_ptr<PasswordStore> store);

// The account a password belongs to: user name and server, "ann@smtp.example.test:587".
std::string passwordAccount(const std::string& userName, const std::string& server);

// The password kept for the settings' user and server, or an empty one when there is no user
// name or none is kept. Called on the user-interface thread when a send starts (the key store may
// want that thread); the send carries it in its SmtpSettings.
std::string storedSmtpPassword(const MailSettings& settings);
