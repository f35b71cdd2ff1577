#pragma once
// The scripted socket library of the SMTP fuzz target: every connection reads the same script
// of server bytes, and what the client sends is recorded.
#include <cstddef>
#include <string>

#define SCRIPTED_API __attribute__((visibility("default")))

struct ScriptedSession {
    std::string script;   // what the server says, read byte by byte
    std::size_t read = 0; // bytes of the script handed out so far
    std::string written;  // everything the client sent, in order
    // The script position when the client finished the message text (its "." line), npos
    // while it has not.
    std::size_t readAtDataEnd = std::string::npos;
    bool quitSent = false;
    bool wroteAfterQuit = false;
    int connections = 0;
};

SCRIPTED_API ScriptedSession& ScriptedGensockSession();
