// brevolin-cli: sends or previews a mailing without the window, for scripts and tests.
#include "cli/check_command.h"
#include "cli/cli_commands.h"
#include "cli/cli_help.h"
#include "cli/cli_options.h"
#include "cli/mailing_commands.h"
#include "core/platform/secret_memory.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool isHelpOption(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// `help [COMMAND]`; `help --commands` lists the command names for the shell completion.
int runHelp(const std::vector<std::string>& args) {
    if (args.size() == 1) {
        std::fputs(fullHelpText().c_str(), stdout);
        return kExitOk;
    }
    if (args.size() > 2)
        return usageError(
            formatString(LoadString(IDS_CLI_HELP_TAKES_ONE).c_str(), args.size() - 1));
    if (args[1] == "--commands") {
        std::fputs(commandNamesText().c_str(), stdout);
        return kExitOk;
    }
    const CommandHelp* command = findCommandHelp(args[1]);
    if (command == nullptr)
        return usageError(formatString(LoadString(IDS_CLI_NO_SUCH_HELP).c_str(), args[1].c_str()));
    std::fputs(commandHelpText(*command).c_str(), stdout);
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    // A file that outgrows the size limit fails its write with EFBIG, which the command reports,
    // instead of ending the program with the file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    // A password handed over in the environment is in this process's memory from its start.
    if (const char* password = std::getenv("BREVOLIN_SMTP_PASSWORD"); password && *password)
        keepSecretsOutOfDumps();
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usageError(LoadString(IDS_CLI_NO_COMMAND));
    const std::string& first = args[0];
    if (isHelpOption(first)) {
        std::fputs(fullHelpText().c_str(), stdout);
        return kExitOk;
    }
    if (first == "--version") {
        std::fputs(versionText().c_str(), stdout);
        return kExitOk;
    }
    if (first == "help")
        return runHelp(args);
    if (first.size() > 1 && first[0] == '-')
        return usageError(formatString(LoadString(IDS_CLI_COMMAND_FIRST).c_str(), first.c_str()));
    const CommandHelp* command = findCommandHelp(first);
    if (command == nullptr)
        return usageError(formatString(LoadString(IDS_CLI_UNKNOWN_COMMAND).c_str(), first.c_str()));
    // COMMAND --help gives that command's help, wherever it stands before a "--".
    const auto end = std::find(args.begin(), args.end(), "--");
    if (std::find_if(args.begin() + 1, end, isHelpOption) != end) {
        std::fputs(commandHelpText(*command).c_str(), stdout);
        return kExitOk;
    }

    if (isMailingCommand(first))
        return runMailingCommand(args, stderr);
    const CliParse parse = ParseCommandLine(args);
    if (!parse.error.empty())
        return usageError(parse.error);
    switch (parse.options.command) {
    case CliOptions::Command::Send:
        return runSendCommand(parse.options, stderr);
    case CliOptions::Command::Preview:
        return runPreviewCommand(parse.options, stdout);
    case CliOptions::Command::Check:
        return runCheckCommand(parse.options, stdout);
    }
    return kExitUsage;
}
