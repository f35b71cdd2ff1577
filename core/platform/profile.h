#pragma once
// The program's profile, "Brevolin.ini" in the user's configuration folder (or in the folder that
// BREVOLIN_CONFIG_DIR names). Sections and entries hold integers and strings; a read returns the
// default when the entry is missing. Safe to call from any thread.
#include <string>

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue);
[[nodiscard]] bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
[[nodiscard]] bool WriteProfileString(const std::string& section, const std::string& entry,
                                      const std::string& value);
// A value whose loss costs the user nothing typed (the windows' layout, the recent files): a
// failed write is not reported, and the profile keeps what it had.
void keepProfileString(const std::string& section, const std::string& entry,
                       const std::string& value);

// The folder that holds the profile and the registry store.
std::string configDir();
// Full path of the profile file.
std::string profilePath();
