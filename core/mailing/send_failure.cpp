/*
 * Sorts a failed result by precedence: endsRun outranks recipient independence, and the reply code
 * is consulted last.
 */
#include "core/mailing/send_failure.h"

FailureScope failureScopeOf(const SmtpResult& result) {
    if (result.endsRun)
        return FailureScope::RunNow;
    if (!result.recipientDependent)
        return FailureScope::Run;
    if (result.code >= 500 && result.code <= 599)
        return FailureScope::Record;
    return FailureScope::Attempt;
}
