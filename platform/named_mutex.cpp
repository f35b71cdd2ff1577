/*
 * Gives mutual exclusion between processes as well as threads by taking flock on a file named
 * after the mutex. Create checks the name, works out the path and opens the file once to prove
 * that it can. Wait opens a fresh descriptor, polls for the lock until the deadline and hands the
 * descriptor to the caller's MutexLock, whose Release unlocks and closes it.
 */
#include "platform/named_mutex.h"

#include "platform/profile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Lock files live with the profile when a configuration folder is given (so that tests and
// separate profiles stay apart), else in the user's runtime folder.
std::string lockDir() {
    if (const char* dir = std::getenv("BREVOLIN_CONFIG_DIR"); dir && *dir)
        return ConfigDir();
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        std::string dir = std::string(run) + "/brevolin";
        ::mkdir(dir.c_str(), 0700);
        return dir;
    }
    std::string dir = "/tmp/brevolin-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

// The name becomes one file name, so a slash is refused, and 200 characters plus ".lock" stay
// below the usual limit of 255 bytes.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > 200)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return name != "." && name != "..";
}

} // namespace

MutexLock& MutexLock::operator=(MutexLock&& other) noexcept {
    if (this != &other) {
        // Drops the lock held here first: overwriting m_fd would leave that descriptor open and
        // its file locked.
        Release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void MutexLock::Release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

std::unique_ptr<NamedMutex> NamedMutex::Create(const std::string& name) {
    if (!validName(name))
        return nullptr;
    std::string path = lockDir() + "/" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    ::close(fd);
    return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(path)));
}

NamedMutex::WaitResult NamedMutex::Wait(int timeoutMs, MutexLock& lock) const {
    // The caller's old lock goes even if this wait then fails; were it on the same file, the wait
    // would block itself.
    lock.Release();
    // A descriptor of its own per wait: flock excludes other descriptors, in this process too.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return WaitResult::Failed;
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock.m_fd = fd;
            return WaitResult::Acquired;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return WaitResult::Failed;
        }
        const auto now = clock::now();
        // Tested after the attempt, so a timeout of 0 still tries once; a negative one never
        // expires.
        if (timeoutMs >= 0 && now >= deadline) {
            ::close(fd);
            return WaitResult::TimedOut;
        }
        clock::duration sleep = pause;
        if (timeoutMs >= 0)
            sleep = std::min<clock::duration>(pause, deadline - now);
        std::this_thread::sleep_for(sleep);
        // The pauses run 1, 2, 4, 8, 16 and then 20 ms.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}
