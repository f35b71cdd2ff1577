#pragma once
// The command line of brevolin-cli.
#include <optional>
#include <string>
#include <vector>

struct CliOptions {
    enum class Command { Send, Preview, Check };
    Command command = Command::Send;
    std::string mailing; // the .bvl file

    // send
    std::optional<std::string> server;
    std::optional<std::string> sender;
    std::optional<std::string> security; // "none", "starttls" or "tls"
    std::optional<std::string> user;
    std::optional<std::string> caFile;
    std::optional<std::string> passwordFile;
    std::optional<int> retries;
    std::optional<int> pause;
    std::optional<int> rate;            // messages per minute, 0: no limit
    std::optional<int> perConnection;   // messages per connection and login, from 1
    std::optional<std::string> logFile; // the send log for this run; empty: none
    std::optional<bool> continueOnFailure;
    std::optional<std::string> dryRunDir;
    std::optional<std::string> dryRunMbox;
    bool noSave = false;
    bool skipInvalid = false; // leave out the records without a valid address
    // send --test ADDRESS: one test message instead of the run ("" for the sender address).
    std::optional<std::string> testAddress;

    // preview, and send --test
    std::optional<long long> record;
};

struct CliParse {
    CliOptions options;
    std::string error; // empty when the command line is good
};

// The command line of send or preview (args[0]); --help and help are dealt with before.
CliParse ParseCommandLine(const std::vector<std::string>& args);
