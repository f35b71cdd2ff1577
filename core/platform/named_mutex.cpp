/*
 * Builds a lock between processes from flock on a file in the user's state folder. create checks
 * the name, makes the folder and the file, and keeps only the path. wait then opens the file anew,
 * tries the lock at growing intervals until the deadline, and hands the locked descriptor to the
 * caller's MutexLock.
 */
#include "core/platform/named_mutex.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Creates each missing folder of path, private to the user.
bool makeFolders(const std::string& path) {
    // The search starts at 1 to skip the root slash, and the last round takes the whole path:
    // /home, /home/ann, /home/ann/x. EEXIST passes, so another process may make a folder first.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// The name becomes a file name: without a slash it stays in the folder, and with ".lock" it
// reaches at most 205 bytes.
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

std::string namedMutexFolder() {
    if (const char* dir = std::getenv(kTestLockDirVariable); dir && *dir)
        return dir;
    // The home folder as the user database has it: $HOME, XDG_* and BREVOLIN_CONFIG_DIR can all
    // differ between a desktop session and a cron job of the same user, the user database cannot.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    std::string home = found->pw_dir;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return (home == "/" ? std::string() : home) + "/.local/state/brevolin";
}

std::unique_ptr<NamedMutex> NamedMutex::create(const std::string& name) {
    if (!validName(name))
        return nullptr;
    const std::string folder = namedMutexFolder();
    if (folder.empty() || !makeFolders(folder))
        return nullptr;
    std::string path = folder + "/" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    ::close(fd);
    return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(path)));
}

NamedMutex::WaitResult NamedMutex::wait(int timeoutMs, MutexLock& lock) const {
    // An earlier hold goes first, even if this wait then fails: kept, it would block the new
    // descriptor when both are on the same file.
    lock.release();
    // A descriptor of its own per wait: flock excludes other descriptors, in this process too.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return WaitResult::Failed;
    using clock = std::chrono::steady_clock;
    // For a negative timeout this is no real deadline, so each use below checks the sign first.
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock = MutexLock(fd);
            return WaitResult::Acquired;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return WaitResult::Failed;
        }
        const auto now = clock::now();
        if (timeoutMs >= 0 && now >= deadline) {
            ::close(fd);
            return WaitResult::TimedOut;
        }
        // With a timeout of 10 the tries come at about 0, 1, 3, 7 and 10 ms: the pause of 8 is cut
        // to the 3 left, so that a last try falls at the deadline.
        clock::duration sleep = pause;
        if (timeoutMs >= 0)
            sleep = std::min<clock::duration>(pause, deadline - now);
        std::this_thread::sleep_for(sleep);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}
