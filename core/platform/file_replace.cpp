#include "core/platform/file_replace.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Status cannotWrite(const std::string& path, int error) {
    return Status::failure(formatString(LoadString(IDS_FILE_CANNOT_WRITE).c_str(), path.c_str(),
                                        std::strerror(error)));
}

// A new file beside target that nobody else has opened; -1 with errno set when none can be made.
int createBeside(const std::string& target, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = folderOf(target) + "/." + baseOf(target) + ".";
    for (int tries = 0; tries < 100; ++tries) {
        temp = stem + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        // 0666 so that the umask decides, as it does for any file a program makes.
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

Status replaceFileContents(const std::string& path, std::string_view bytes) {
    return replaceFileStreamed(path, [bytes](const ByteSink& sink) {
        return sink(bytes) ? Status::success() : Status::failure("");
    });
}

Status replaceFileStreamed(const std::string& path,
                           const std::function<Status(const ByteSink& sink)>& write) {
    // Each piece goes straight to fd; the first failure is kept with its reason.
    int sinkFd = -1;
    int sinkError = 0;
    const ByteSink sink = [&](std::string_view piece) {
        if (sinkError != 0)
            return false;
        if (writeAll(sinkFd, piece))
            return true;
        sinkError = errno != 0 ? errno : EIO;
        return false;
    };
    std::string target = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return cannotWrite(path, EISDIR);
    if (exists && !S_ISREG(old.st_mode)) {
        // A pipe or a device (/dev/stdout) holds no file to lose: it gets the bytes directly.
        sinkFd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (sinkFd < 0)
            return cannotWrite(path, errno);
        const Status made = write(sink);
        ::close(sinkFd);
        if (sinkError != 0)
            return cannotWrite(path, sinkError);
        return made;
    }
    std::string temp;
    sinkFd = createBeside(target, temp);
    if (sinkFd < 0)
        return cannotWrite(path, errno);
    bool ok = true;
    int error = 0;
    if (exists) {
        // The file stays whose it was where the system lets us; its mode must stay in any case.
        [[maybe_unused]] const int owned = ::fchown(sinkFd, old.st_uid, old.st_gid);
        ok = ::fchmod(sinkFd, old.st_mode & 07777) == 0;
        error = ok ? 0 : errno;
    }
    Status made = Status::success();
    if (ok) {
        made = write(sink);
        if (sinkError != 0) {
            ok = false;
            error = sinkError;
        } else if (!made) {
            ok = false;
        }
    }
    if (ok && ::fsync(sinkFd) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(sinkFd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        if (error == 0)
            return made; // write's own reason
        return cannotWrite(path, error);
    }
    // The rename itself outlasts a crash only once the folder is on the disk.
    const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Status::success();
}
