// brevolin-cli: sends or previews a mailing without the window, for scripts and tests.
#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "cli/mailing_commands.h"
#include "core/platform/secret_memory.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A file that outgrows the size limit fails its write with EFBIG, which the command reports,
    // instead of ending the program with the file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    // A password handed over in the environment is in this process's memory from its start.
    if (const char* password = std::getenv("BREVOLIN_SMTP_PASSWORD"); password && *password)
        KeepSecretsOutOfDumps();
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool help = std::find(args.begin(), args.end(), "--help") != args.end() ||
                      std::find(args.begin(), args.end(), "-h") != args.end();
    if (!help && !args.empty() && IsMailingCommand(args[0]))
        return RunMailingCommand(args, stderr);
    const CliParse parse = ParseCommandLine(args);
    if (!parse.error.empty()) {
        std::fprintf(stderr, "brevolin-cli: %s\n\n%s", parse.error.c_str(), UsageText().c_str());
        return kExitUsage;
    }
    switch (parse.options.command) {
    case CliOptions::Command::Help:
        std::fputs(UsageText().c_str(), stdout);
        return kExitOk;
    case CliOptions::Command::Send:
        return RunSendCommand(parse.options, stderr);
    case CliOptions::Command::Preview:
        return RunPreviewCommand(parse.options, stdout);
    }
    return kExitUsage;
}
