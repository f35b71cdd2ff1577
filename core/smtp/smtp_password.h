#pragma once
// The password for the login to the SMTP server, for the current run. The front end puts it here
// before a send (the window from the password store, the command-line sender from its environment
// or a file); SendMail takes it from here. It is never written anywhere and never logged.
#include <string>

void SetSmtpPassword(std::string password);
std::string SmtpPassword();
