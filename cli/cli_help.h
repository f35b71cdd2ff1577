#pragma once
// The help of brevolin-cli, and its one way of reporting a wrong command line.
//
// The help is two tables in cli_help.cpp: one entry per command (its synopsis and its text, as
// `brevolin-cli help COMMAND` prints it) and one line per exit status. A new command adds its
// entry, a new exit status its line; --help, `help COMMAND`, the manual page (made from --help at
// build time) and the shell completion (which reads the command names from `help --commands`)
// follow from them.
#include <cstdio>
#include <string>

struct CommandHelp {
    const char* name;     // "send"
    const char* synopsis; // "send MAILING.bvl [options]"
    const char* summary;  // one line for the list of commands
    const char* text;     // what it does and its options, lines of at most 79 columns
};

// The entry of the named command; null when there is none.
const CommandHelp* findCommandHelp(const std::string& name);

// The text of --help: the usage, every command with its text, the exit statuses.
std::string fullHelpText();
// The text of `help COMMAND`: the usage of that command, its text and the exit statuses.
std::string commandHelpText(const CommandHelp& command);
// The command names, one a line, for the shell completion.
std::string commandNamesText();
// The line of --version, with the version and the build the About box names.
std::string versionText();

// Reports a wrong command line: "brevolin-cli: MISTAKE" and "Try 'brevolin-cli --help'." on
// err, standard error unless told. Returns the exit status for a usage error.
int usageError(const std::string& mistake, std::FILE* err = stderr);
