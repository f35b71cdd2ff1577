/*
 * Holds one process-wide prompt behind a mutex, so that one thread can install it while another
 * asks; askSendException falls back to the profile setting when it is empty.
 */
#include "core/mailing/send_exception_prompt.h"

#include "core/platform/message_box.h"
#include "core/platform/profile_table.h"

#include <mutex>

namespace {

std::mutex& promptLock() {
    static std::mutex lock;
    return lock;
}

SendExceptionPrompt& installed() {
    static SendExceptionPrompt prompt;
    return prompt;
}

} // namespace

SendExceptionPrompt setSendExceptionPrompt(SendExceptionPrompt prompt) {
    std::lock_guard guard(promptLock());
    SendExceptionPrompt previous = std::move(installed());
    installed() = std::move(prompt);
    return previous;
}

int askSendException(const std::string& address, const std::string& why) {
    SendExceptionPrompt prompt;
    {
        // Copied under the lock but called after it is released: a prompt may take long or install
        // another one without blocking on this mutex.
        std::lock_guard guard(promptLock());
        prompt = installed();
    }
    if (prompt)
        return prompt(address, why);
    return GetProfileInt(profile::ExceptionDialogDefault) == 0 ? IDOK : IDCANCEL;
}
