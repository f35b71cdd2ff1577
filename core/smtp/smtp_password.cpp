#include "core/smtp/smtp_password.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::string g_password;

} // namespace

void SetSmtpPassword(std::string password) {
    std::lock_guard guard(g_lock);
    g_password = std::move(password);
}

std::string SmtpPassword() {
    std::lock_guard guard(g_lock);
    return g_password;
}
