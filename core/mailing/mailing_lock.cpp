#include "core/mailing/mailing_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

MailingLock::Result MailingLock::acquire(const std::string& path, MailingLock& lock) {
    lock.release();
    // A save replaces the file with a new one; a lock taken on the old one would guard nothing.
    // So the lock counts only when the file locked is still the file at path.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Result::Failed;
        int rc = 0;
        do
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return busy ? Result::Busy : Result::Failed;
        }
        struct stat locked {};
        struct stat current {};
        if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &current) == 0 &&
            locked.st_dev == current.st_dev && locked.st_ino == current.st_ino) {
            lock.m_lock = FileLock(fd);
            return Result::Acquired;
        }
        ::close(fd);
    }
    return Result::Failed;
}

bool isMailingLockedElsewhere(const std::string& path) {
    MailingLock probe;
    return MailingLock::acquire(path, probe) == MailingLock::Result::Busy;
}
