#pragma once
// The commands of brevolin-cli that change a mailing file, one per record or message command of
// the mailing window, for building and tidying mailings from scripts:
//
//     new MAILING.bvl                                     a new, empty mailing
//     import-records MAILING.bvl FILE                     Import Records
//     export-records MAILING.bvl FILE [--header] [--separator C]
//     import-csv MAILING.bvl FILE [--sheet NAME|N]        Import CSV (CSV, .xlsx, .ods)
//     export-csv MAILING.bvl FILE [--active] [--status]   Export CSV (with the send results)
//     import-message MAILING.bvl FILE                     Import Message
//     export-message MAILING.bvl FILE                     Export Message
//     sort MAILING.bvl FIELD [--descending]               Sort Records
//     discard-deactivated MAILING.bvl                     Discard Deactivated Records
//     discard-blank MAILING.bvl                           Discard Blank Records
//     deduplicate MAILING.bvl                             Deactivate Duplicate Records
//     activate MAILING.bvl [--marked|--unmarked]          Activate All Records
//     deactivate MAILING.bvl [--marked|--unmarked]        Deactivate All Records
//     invert MAILING.bvl [--marked|--unmarked]            Invert All Records
//     clear-records MAILING.bvl                           Clear Records
//
// Each loads the mailing as the window opens it, runs the same records-core operation as the
// window's command, and writes the mailing back atomically when it changed. Messages, warnings
// and errors go to the given stream (standard error), one line each; what a command reports as
// its result (the counts of an import or a discard) goes to standard output. The synopsis and
// text of each command are its entry in cli_help.cpp.
#include <cstdio>
#include <string>
#include <vector>

// True when args[0] names one of these commands.
bool isMailingCommand(const std::string& name);
// Runs the command named by args[0] with the rest of args; returns the exit status.
int runMailingCommand(const std::vector<std::string>& args, std::FILE* out);
