#pragma once
// The two commands of brevolin-cli. Each returns the process's exit status.
#include "cli/cli_options.h"

#include <cstdio>

int runSendCommand(const CliOptions& options, std::FILE* out);
int runPreviewCommand(const CliOptions& options, std::FILE* out);

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNotAllSent = 1;    // a record failed, the run was stopped or aborted
inline constexpr int kExitUsage = 2;         // bad command line
inline constexpr int kExitBadMailing = 3;    // the mailing could not be read or written
inline constexpr int kExitSettings = 4;      // no server or sender to send with
inline constexpr int kExitCheckFailed = 5;   // records without an address, a template error
inline constexpr int kExitNothingToSend = 6; // the mailing has no active record
