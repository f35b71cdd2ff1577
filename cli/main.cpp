// brevolin-cli: sends or previews a mailing without the window, for scripts and tests.
#include "cli/check_command.h"
#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "cli/mailing_commands.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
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
    case CliOptions::Command::Check:
        return RunCheckCommand(parse.options, stdout);
    }
    return kExitUsage;
}
