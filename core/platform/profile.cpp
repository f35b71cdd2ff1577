#include "core/platform/profile.h"

#include "core/platform/profile_format.h"
#include "core/platform/profile_table.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// QSettings instances on one file are safe from several threads, but a write followed by a read
// from another thread must see the write: one lock around every access keeps that simple.
std::mutex& profileLock() {
    static std::mutex lock;
    return lock;
}

QString key(const std::string& section, const std::string& entry) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
}

} // namespace

namespace {

// The folder is made once per place: every profile and mail-setting access asks for it, a send
// several times per message. QSettings makes the folder again itself should it vanish later.
void makeFolderOnce(const QString& dir) {
    static std::mutex lock;
    static QString made;
    std::lock_guard guard(lock);
    if (dir == made)
        return;
    if (QDir().mkpath(dir))
        made = dir;
}

} // namespace

std::string configDir() {
    if (const char* dir = std::getenv("BREVOLIN_CONFIG_DIR"); dir && *dir) {
        makeFolderOnce(QString::fromLocal8Bit(dir));
        return dir;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    const QString dir = base + QStringLiteral("/Brevolin");
    makeFolderOnce(dir);
    return dir.toStdString();
}

std::string profilePath() {
    return configDir() + "/Brevolin.ini";
}

namespace {

// The entry's stored value; invalid when the entry is missing.
QVariant readValue(const std::string& section, const std::string& entry) {
    std::lock_guard guard(profileLock());
    QSettings settings(QString::fromStdString(profilePath()), profileFormat());
    return settings.value(key(section, entry));
}

bool writeValue(const std::string& section, const std::string& entry, const QVariant& value) {
    std::lock_guard guard(profileLock());
    const std::string path = profilePath();
    QSettings settings(QString::fromStdString(path), profileFormat());
    const QString name = key(section, entry);
    // A value written back as the file holds it already (a send writes back the settings it
    // reads) leaves the file as it is: no rewrite, no flush to the disk. Only a file that is
    // there and could be written counts: a profile that cannot be written is told as before.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) == 0)
        if (const QVariant stored = settings.value(name);
            stored.isValid() && stored.toString() == value.toString())
            return true;
    settings.setValue(name, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
    const QVariant value = readValue(section, entry);
    if (!value.isValid())
        return defaultValue;
    // Like the system's own profile reader: the number the value starts with, 0 when it starts
    // with none.
    const std::string text = value.toString().toStdString();
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue) {
    const QVariant value = readValue(section, entry);
    return value.isValid() ? value.toString().toStdString() : defaultValue;
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value) {
    return writeValue(section, entry, value);
}

bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value) {
    return writeValue(section, entry, QString::fromStdString(value));
}

int GetProfileInt(const IntSetting& s) {
    return GetProfileInt(s.section, s.entry, s.defaultValue);
}

std::string GetProfileString(const StringSetting& s) {
    return GetProfileString(s.section, s.entry, s.defaultValue);
}

bool WriteProfileInt(const IntSetting& s, int value) {
    return WriteProfileInt(s.section, s.entry, value);
}

bool WriteProfileString(const StringSetting& s, const std::string& value) {
    return WriteProfileString(s.section, s.entry, value);
}

void keepProfileString(const std::string& section, const std::string& entry,
                       const std::string& value) {
    static_cast<void>(WriteProfileString(section, entry, value));
}

void keepProfileInt(const IntSetting& s, int value) {
    static_cast<void>(WriteProfileInt(s, value));
}

void keepProfileString(const StringSetting& s, const std::string& value) {
    keepProfileString(s.section, s.entry, value);
}

namespace {

Status saved(bool written) {
    if (written)
        return Status::success();
    return Status::failure(
        formatString(LoadString(IDS_PROFILE_NOT_SAVED).c_str(), profilePath().c_str()));
}

} // namespace

Status saveProfileInt(const IntSetting& s, int value) {
    return saved(WriteProfileInt(s, value));
}

Status saveProfileString(const StringSetting& s, const std::string& value) {
    return saved(WriteProfileString(s, value));
}
