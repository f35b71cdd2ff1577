#pragma once
// Whether the configuration folder may be trusted before a send reads from it where the mail goes
// (the server, the CA file, the sender) and where the send log is written. A folder or a settings
// file that another user owns or may change could send the user's password to a server of that
// user's choosing, so a send checks first, as ssh checks its own files:
//
//     if (Status trusted = checkConfigTrust(); !trusted)
//         ... tell the user trusted.error() and send nothing
//
// The folder (configDir()) and each of the two settings files that exists (the profile and the
// registry store) must belong to the user or to root and must not be writable by others, nor by
// a group that holds anyone but its owner. The message names the file and the command that mends
// it.
#include "core/platform/result.h"

#include <string>

Status checkConfigTrust();

// The same check for one folder or file; a path that does not exist passes.
Status checkTrustedConfigPath(const std::string& path, bool folder);

// path quoted for a shell command line where it needs it.
std::string shellQuoted(const std::string& path);
