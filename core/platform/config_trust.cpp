/*
 * Checks owner and write permission of the configuration folder and files, and words the refusal.
 * checkConfigTrust passes each path to checkTrustedConfigPath, which uses groupIsOwnerAlone to
 * judge group write access and shellQuoted to prepare the path for the message.
 */
#include "core/platform/config_trust.h"

#include "core/platform/profile.h"
#include "core/platform/registry.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string userName() {
    // Falls back to the numeric id when the account has no entry or an empty name.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    return std::to_string(::geteuid());
}

// A group that holds its owner alone (the user's own group, as most systems give each user) may
// write where its owner may; ssh takes the same view.
bool groupIsOwnerAlone(const struct stat& st) {
    const passwd* pw = ::getpwuid(st.st_uid);
    if (!pw || !pw->pw_name)
        return false;
    // Copied because getpwuid returns static storage that a later lookup may overwrite.
    const std::string owner = pw->pw_name;
    const gid_t ownerGroup = pw->pw_gid;
    const group* gr = ::getgrgid(st.st_gid);
    if (!gr)
        return false;
    // A user's primary group often does not list that user, so an empty member list counts only if
    // this is the owner's primary group.
    if (gr->gr_mem == nullptr || gr->gr_mem[0] == nullptr)
        return gr->gr_gid == ownerGroup;
    return gr->gr_mem[1] == nullptr && owner == gr->gr_mem[0];
}

} // namespace

// An empty path becomes '' and "it's" becomes 'it'\''s': the quote is closed, an escaped one
// added, and the quoting reopened.
std::string shellQuoted(const std::string& path) {
    bool plain = !path.empty();
    for (const char c : path)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' ||
              c == '@' || c == '%'))
            plain = false;
    if (plain)
        return path;
    std::string out = "'";
    for (const char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Status checkTrustedConfigPath(const std::string& path, bool folder) {
    struct stat st {};
    // A link is judged by what it points to, which is what a read would get.
    if (::stat(path.c_str(), &st) != 0)
        return Status::success();
    const std::string quoted = shellQuoted(path);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return Status::failure(formatString(
            LoadString(folder ? IDS_CONFIG_FOLDER_FOREIGN : IDS_CONFIG_FILE_FOREIGN).c_str(),
            path.c_str(), static_cast<unsigned>(st.st_uid), userName().c_str(), quoted.c_str()));
    const bool groupMayWrite = (st.st_mode & S_IWGRP) != 0 && !groupIsOwnerAlone(st);
    // Mode 0664 passes when the group is the owner's alone; 0666 fails regardless.
    if ((st.st_mode & S_IWOTH) != 0 || groupMayWrite)
        return Status::failure(
            formatString(LoadString(folder ? IDS_CONFIG_FOLDER_OPEN : IDS_CONFIG_FILE_OPEN).c_str(),
                         path.c_str(), static_cast<unsigned>(st.st_mode & 07777), quoted.c_str()));
    return Status::success();
}

// The first failure is returned, so the folder is reported before the files in it.
Status checkConfigTrust() {
    if (Status s = checkTrustedConfigPath(configDir(), true); !s)
        return s;
    if (Status s = checkTrustedConfigPath(profilePath(), false); !s)
        return s;
    return checkTrustedConfigPath(registryPath(), false);
}
