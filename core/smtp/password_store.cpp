/*
 * Keeps passwords in a small text file and hands out the one store the program uses. Reading,
 * writing and removing each load the whole file into a sorted map; a change then writes the whole
 * map back, so nothing is cached between calls. The installed store is reached through a pointer
 * guarded by a mutex, which starts out as the file store and can be replaced. The lookup for a
 * send builds its key from user name and server and asks that store.
 */
#include "core/smtp/password_store.h"

#include "core/platform/profile.h"
#include "core/platform/secret_memory.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Entries = std::map<std::string, std::string>;

// An absent file gives an empty map, while one that can't be opened, tightened or read gives
// nullopt. Callers must keep the two apart: saving after a failed read would replace the stored
// entries with almost nothing.
std::optional<Entries> readEntries(const std::string& path) {
    Entries entries;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? std::optional<Entries>(entries) : std::nullopt;
    // A file that others may read is tightened before anything is taken from it.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || (info.st_mode & 077) != 0) {
        if (::fchmod(fd, 0600) != 0) {
            ::close(fd);
            return std::nullopt;
        }
    }
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (n < 0)
        return std::nullopt;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // For "ann@h:587", a tab and "cHc=", the tab is at 9 and the password decodes to "pw". A
        // line without a tab is skipped, so the next save drops it.
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const QByteArray decoded = QByteArray::fromBase64(
            QByteArray::fromStdString(line.substr(tab + 1)), QByteArray::Base64Encoding);
        entries[line.substr(0, tab)] = decoded.toStdString();
    }
    return entries;
}

// Base64 keeps tabs and line breaks in a password from splitting its line.
bool writeEntries(const std::string& path, const Entries& entries) {
    std::string text;
    for (const auto& [account, password] : entries)
        text +=
            account + "\t" + QByteArray::fromStdString(password).toBase64().toStdString() + "\n";
    // The temporary file sits beside the target because rename can't cross file systems.
    std::string temp = path + ".XXXXXX";
    // mkstemp makes the file with mode 0600 before a byte is in it.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write continues from done; a write of zero bytes counts as failure, so the loop
        // can't spin.
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // fsync and close stand before "&& ok" so that both run even after an earlier failure. The
    // data is flushed before the rename makes it the current file.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

// Account names hold no line breaks or tabs, so one line holds one entry.
std::string cleanAccount(const std::string& account) {
    std::string out;
    for (const char c : account)
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

std::mutex g_storeLock;
std::unique_ptr<PasswordStore>& installedStore() {
    static std::unique_ptr<PasswordStore> store = std::make_unique<FilePasswordStore>();
    return store;
}

} // namespace

std::string FilePasswordStore::path() {
    return configDir() + "/Passwords";
}

std::optional<std::string> FilePasswordStore::read(const std::string& account) {
    keepSecretsOutOfDumps();
    const auto entries = readEntries(path());
    if (!entries)
        return std::nullopt;
    const auto it = entries->find(cleanAccount(account));
    if (it == entries->end())
        return std::nullopt;
    return it->second;
}

PasswordStore::Place FilePasswordStore::write(const std::string& account,
                                              const std::string& password) {
    keepSecretsOutOfDumps();
    auto entries = readEntries(path());
    if (!entries)
        return Place::Failed;
    (*entries)[cleanAccount(account)] = password;
    return writeEntries(path(), *entries) ? Place::File : Place::Failed;
}

bool FilePasswordStore::remove(const std::string& account) {
    auto entries = readEntries(path());
    if (!entries)
        return false;
    // An account that isn't there counts as removed, and the file stays untouched.
    if (entries->erase(cleanAccount(account)) == 0)
        return true;
    return writeEntries(path(), *entries);
}

PasswordStore& passwordStore() {
    std::lock_guard guard(g_storeLock);
    return *installedStore();
}

void installPasswordStore(std::unique_ptr<PasswordStore> store) {
    std::lock_guard guard(g_storeLock);
    // Null brings back the file store. The old store is destroyed here, so references
    // passwordStore() gave out earlier must no longer be used.
    installedStore() = store ? std::move(store) : std::make_unique<FilePasswordStore>();
}

std::string passwordAccount(const std::string& userName, const std::string& server) {
    return userName + "@" + server;
}

std::string storedSmtpPassword(const MailSettings& settings) {
    if (settings.userName.empty())
        return {};
    return passwordStore().read(passwordAccount(settings.userName, settings.server)).value_or("");
}
