#pragma once
// A small registry store standing in for the system registry: keys named by a path such as
// "HKEY_LOCAL_MACHINE\SOFTWARE\KV\Tarnovel", each holding named string values. It lives in
// "Registry.ini" in the configuration folder.
#include <optional>
#include <string>

class RegistryKey {
public:
    // Opens an existing key for reading; nullopt when the key does not exist or cannot be read.
    static std::optional<RegistryKey> open(const std::string& path);
    // Creates the key if needed and opens it for writing; nullopt when the store cannot be
    // written.
    static std::optional<RegistryKey> create(const std::string& path);

    // Reads a string value into out when it exists and holds fewer than bufferSize bytes (room
    // for the terminating NUL); false otherwise, leaving out unchanged.
    bool queryString(const std::string& name, std::string& out, std::size_t bufferSize) const;
    // Sets a string value; false when it cannot be stored.
    [[nodiscard]] bool setString(const std::string& name, const std::string& value);

private:
    explicit RegistryKey(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
};

// Full path of the registry store file.
std::string registryPath();
