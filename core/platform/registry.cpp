/*
 * Stores named string values in one INI file through QSettings. A key object holds only its path:
 * open, create, queryString and setString each take the shared mutex and build their own
 * QSettings, which is destroyed before the lock is released. create writes nothing itself; a new
 * key appears in the file once setString stores a value under it.
 */
#include "core/platform/registry.h"

#include "core/platform/profile.h"

#include <QSettings>

#include <mutex>

namespace {

std::mutex& registryLock() {
    // Not recursive: a method that holds it must not call another that takes it.
    static std::mutex lock;
    return lock;
}

// Backslashes separate key names; QSettings groups use "/".
QString group(const std::string& path) {
    return QString::fromStdString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

std::string registryPath() {
    return configDir() + "/Registry.ini";
}

std::optional<RegistryKey> RegistryKey::open(const std::string& path) {
    std::lock_guard guard(registryLock());
    QSettings store(QString::fromStdString(registryPath()), QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return std::nullopt;
    // A key exists once a value was written under it.
    store.beginGroup(group(path));
    // Subkeys count too: a value stored under A\B lets A open as well.
    const bool exists = !store.childKeys().isEmpty() || !store.childGroups().isEmpty();
    store.endGroup();
    if (!exists)
        return std::nullopt;
    return RegistryKey(path);
}

std::optional<RegistryKey> RegistryKey::create(const std::string& path) {
    std::lock_guard guard(registryLock());
    const QString file = QString::fromStdString(registryPath());
    QSettings store(file, QSettings::IniFormat);
    if (store.status() != QSettings::NoError || !store.isWritable())
        return std::nullopt;
    return RegistryKey(path);
}

bool RegistryKey::queryString(const std::string& name, std::string& out,
                              std::size_t bufferSize) const {
    std::lock_guard guard(registryLock());
    QSettings store(QString::fromStdString(registryPath()), QSettings::IniFormat);
    const QVariant value =
        store.value(group(m_path) + QLatin1Char('/') + QString::fromStdString(name));
    if (!value.isValid())
        return false;
    std::string text = value.toString().toStdString();
    // With bufferSize 8, 7 bytes fit and 8 are refused; with 0 even an empty value is.
    if (text.size() + 1 > bufferSize)
        return false;
    out = std::move(text);
    return true;
}

bool RegistryKey::setString(const std::string& name, const std::string& value) {
    std::lock_guard guard(registryLock());
    QSettings store(QString::fromStdString(registryPath()), QSettings::IniFormat);
    if (!store.isWritable())
        return false;
    store.setValue(group(m_path) + QLatin1Char('/') + QString::fromStdString(name),
                   QString::fromStdString(value));
    // Writes to the file now, so that status() covers this write; left to the destructor, a
    // failure would come too late to return.
    store.sync();
    return store.status() == QSettings::NoError;
}
