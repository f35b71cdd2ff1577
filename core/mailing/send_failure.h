#pragma once
// What a failed delivery attempt means for a send run: the one rule the send worker follows, for
// the mailing window and the console sender alike.
//
//     switch (failureScopeOf(result)) {
//     case FailureScope::Attempt: ... pause, try this record again
//     case FailureScope::Record:  ... this record fails now (no attempt could succeed)
//     case FailureScope::Run:     ... try again; if every attempt fails, stop the run
//     case FailureScope::RunNow:  ... stop the run at once
//     }
//
// A failure that does not depend on the recipient (no connection, no such host, a time-out, a
// TLS handshake that fails, a greeting or EHLO refused, the sender refused at MAIL, a login
// refused for now with 454) would meet every other record too: once this record's attempts are
// used up the run stops, and this record and the rest stay active and unmarked for the next Send.
// A refused login (535) or a certificate that fails verification stops at once: repeated bad
// logins lock accounts. A permanent refusal (5xx) of this message or its recipient is not worth
// another attempt; a temporary one (4xx) or a dropped connection is.
#include "core/smtp/smtp_result.h"

enum class FailureScope { Attempt, Record, Run, RunNow };

FailureScope failureScopeOf(const SmtpResult& result);
