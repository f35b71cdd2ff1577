#pragma once
// The security, login and CA file options of brevolin-cli send, and where its password comes from.
#include "cli/cli_options.h"
#include "core/smtp/mail_settings.h"

#include <cstdio>

// Puts --security, --user and --ca-file into the settings. When a user name is set, finds the
// password (--password-file, else BREVOLIN_SMTP_PASSWORD, else the password store) and puts it
// beside them. False, after a message on out, when it cannot be had.
bool applyLoginOptions(const CliOptions& options, SmtpSettings& smtp, std::FILE* out);

// The password in a file: its first line, without the line end. nullopt, with the reason in
// error, when the file cannot be read or others may read it.
std::optional<std::string> readPasswordFile(const std::string& path, std::string& error);
