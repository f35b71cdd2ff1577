/*
 * Holds one process-wide password behind a mutex and hands out copies.
 */
#include "core/smtp/smtp_password.h"

#include "core/platform/secret_memory.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::string g_password;

} // namespace

void SetSmtpPassword(std::string password) {
    if (!password.empty())
        KeepSecretsOutOfDumps();
    std::lock_guard guard(g_lock);
    // Wiped before the swap, because the parameter then frees the old buffer.
    WipeSecret(g_password);
    g_password.swap(password);
}

std::string SmtpPassword() {
    std::lock_guard guard(g_lock);
    return g_password;
}
