#pragma once
// brevolin-cli check, and the same check before a send: the records without a valid address and
// the templates' errors, the unreadable file inserts among them (mailing/send_check.h).
#include "cli/cli_options.h"
#include "core/mailing/bvl_file.h"
#include "core/mailing/send_check.h"

#include <cstdio>
#include <string>

// How many of the records without a valid address a send lists before it refuses.
inline constexpr std::size_t kShownInvalidRecords = 10;

// The check of a loaded mailing (path: its file, for the file inserts' folder).
SendCheck checkMailingFile(BvlMailing& mailing, const std::string& path);

// Prints the whole report to out; kExitOk when nothing is wrong, kExitCheckFailed otherwise.
int runCheckCommand(const CliOptions& options, std::FILE* out);

// Before a send: kExitOk when it may go on (with skipInvalid, the records without a valid address
// are left out, which it says); else prints why not and returns kExitCheckFailed. A file insert
// that cannot be read always refuses: every message would lack its text.
int refuseUncheckedSend(const SendCheck& check, bool skipInvalid, std::FILE* out);
