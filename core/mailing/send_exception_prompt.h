#pragma once
// The question the send worker asks after every attempt for one record has failed: go on with the
// remaining records (IDOK) or stop the run (IDCANCEL). The window program installs the send
// exception dialog here, a console host its own answer. Safe to call from the worker thread.
#include <functional>
#include <string>

// why: the reason the last attempt failed, shown under the address.
using SendExceptionPrompt = std::function<int(const std::string& address, const std::string& why)>;

// Installs the prompt and returns the previous one. With none installed, the answer is the
// "Exception Dialog Default" setting, given at once.
SendExceptionPrompt setSendExceptionPrompt(SendExceptionPrompt prompt);

// Asks the installed prompt about the failed recipient; IDOK = continue, IDCANCEL = stop.
int askSendException(const std::string& address, const std::string& why = {});
