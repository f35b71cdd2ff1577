#pragma once
// Passwords in memory. A process that holds a password is not dumpable: no core file is written
// for it and no other process of the user may read its memory (ptrace, /proc/PID/mem). Once a
// password has been in memory, freed copies may linger in the heap, so the process stays so
// until it ends.
//
//     keepSecretsOutOfDumps();            // before the password is read or typed
//     std::string password = ...;
//     ... log in ...
//     wipeSecret(password);               // every copy the program made, once the login is done
#include <string>

// Safe to call from any thread, as often as wanted.
void keepSecretsOutOfDumps();
// Whether the process is kept out of core dumps now.
bool secretsKeptOutOfDumps();

// Overwrites every byte text owns (its whole capacity) in a way the compiler cannot leave out,
// then empties it.
void wipeSecret(std::string& text);
