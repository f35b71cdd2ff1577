/*
 * Turns the login options into mail settings plus a password. An absent option leaves the caller's
 * setting as it is, and without a user name no password is looked for. The password comes from the
 * first source that applies: the given file, then a non-empty environment variable, then the
 * installed password store. A failure prints a message to the given stream and leaves the password
 * empty.
 */
#include "cli/smtp_login.h"

#include "core/keystore/desktop_password_store.h"
#include "core/platform/secret_memory.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/smtp/password_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> readPasswordFile(const std::string& path, std::string& error) {
    keepSecretsOutOfDumps();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = formatString(LoadString(IDS_CLI_PASSWORD_FILE_UNREADABLE_BECAUSE).c_str(),
                             path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    // The check runs on the open descriptor, so it covers the very file that is read below. Mode
    // 0600 passes; 0640 leaves 040 under the mask and is refused.
    if (::fstat(fd, &info) != 0 || (info.st_mode & 077) != 0) {
        ::close(fd);
        error = formatString(LoadString(IDS_CLI_PASSWORD_FILE_OPEN).c_str(), path.c_str());
        return std::nullopt;
    }
    std::string text;
    // This is the most the loop can append: below 65536 bytes it takes one more read of at most
    // 1024. The string never has to grow, which would leave copies of the password in freed
    // memory.
    text.reserve(64 * 1024 + sizeof(char[1024]));
    char buffer[1024];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 64 * 1024)
        text.append(buffer, static_cast<std::size_t>(n));
    ::explicit_bzero(buffer, sizeof buffer);
    ::close(fd);
    if (n < 0) {
        error = formatString(LoadString(IDS_CLI_PASSWORD_FILE_UNREADABLE).c_str(), path.c_str());
        return std::nullopt;
    }
    const auto end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

bool applyLoginOptions(const CliOptions& options, SmtpSettings& smtp, std::FILE* out) {
    MailSettings& settings = smtp.mail;
    if (options.security)
        settings.security = mailSecurityFromName(*options.security).value_or(MailSecurity::None);
    if (options.user)
        settings.userName = *options.user;
    if (options.caFile)
        settings.caFile = *options.caFile;
    // Cleared before any return, so an older password never stays behind.
    smtp.password.clear();
    if (settings.userName.empty())
        return true;

    std::optional<std::string> password;
    if (options.passwordFile) {
        std::string error;
        password = readPasswordFile(*options.passwordFile, error);
        if (!password) {
            std::fprintf(out, "brevolin-cli: %s\n", error.c_str());
            return false;
        }
    } else if (const char* env = std::getenv("BREVOLIN_SMTP_PASSWORD"); env && *env) {
        password = std::string(env);
    } else {
        // Where Send Options keeps it: the desktop's key store, or the file beside the settings.
        installPasswordStore(makeDesktopPasswordStore());
        // The account is built from user and server, so settings.server must be filled in before
        // this call.
        password = passwordStore().read(passwordAccount(settings.userName, settings.server));
    }
    if (!password || password->empty()) {
        std::fprintf(
            out, "brevolin-cli: %s\n",
            formatString(LoadString(IDS_CLI_NO_PASSWORD).c_str(), settings.userName.c_str())
                .c_str());
        return false;
    }
    smtp.password = std::move(*password);
    return true;
}
