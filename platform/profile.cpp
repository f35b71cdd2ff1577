/*
 * Keeps settings as section and entry pairs in one INI file inside the configuration folder. The
 * getters and setters that take names lock one process-wide mutex, open their own QSettings on
 * ProfilePath and work on a single key; the overloads for IntSetting and StringSetting unpack
 * their argument and forward to them. A missing key yields the default, and a write reports
 * success only after a sync.
 */
#include "platform/profile.h"

#include "platform/profile_table.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>
#include <mutex>

namespace {

// QSettings instances on one file are safe from several threads, but a write followed by a read
// from another thread must see the write: one lock around every access keeps that simple.
std::mutex& profileLock() {
    static std::mutex lock;
    return lock;
}

// QSettings takes the part before the slash as the INI group, so "Window" and "Width" name the
// Width line under [Window].
QString key(const std::string& section, const std::string& entry) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
}

} // namespace

// Creates the folder on the way, so a caller can open files in it at once.
std::string ConfigDir() {
    if (const char* dir = std::getenv("BREVOLIN_CONFIG_DIR"); dir && *dir) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        return dir;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    const QString dir = base + QStringLiteral("/Brevolin");
    QDir().mkpath(dir);
    return dir.toStdString();
}

std::string ProfilePath() {
    return ConfigDir() + "/Brevolin.ini";
}

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
    std::lock_guard guard(profileLock());
    QSettings settings(QString::fromStdString(ProfilePath()), QSettings::IniFormat);
    const QVariant value = settings.value(key(section, entry));
    // Invalid means that the key is absent; an entry stored as empty text is valid and does not
    // fall back to the default.
    if (!value.isValid())
        return defaultValue;
    // Like the system's own profile reader, a value that does not start with a number reads 0.
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (ok)
        return n;
    // toInt refuses text with a tail, while strtol stops at it: "12abc" gives 12.
    const std::string text = value.toString().toStdString();
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue) {
    std::lock_guard guard(profileLock());
    QSettings settings(QString::fromStdString(ProfilePath()), QSettings::IniFormat);
    const QVariant value = settings.value(key(section, entry));
    if (!value.isValid())
        return defaultValue;
    return value.toString().toStdString();
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value) {
    std::lock_guard guard(profileLock());
    QSettings settings(QString::fromStdString(ProfilePath()), QSettings::IniFormat);
    settings.setValue(key(section, entry), value);
    // setValue may only change memory; the sync writes the file, so that status can report a
    // failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool WriteProfileString(const std::string& section, const std::string& entry,
                        const std::string& value) {
    std::lock_guard guard(profileLock());
    QSettings settings(QString::fromStdString(ProfilePath()), QSettings::IniFormat);
    settings.setValue(key(section, entry), QString::fromStdString(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// Takes no lock itself: the function it calls does, and the mutex is not recursive.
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
