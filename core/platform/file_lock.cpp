/*
 * Unlocks and closes the held descriptor; -1 means nothing is held, so releasing again does
 * nothing.
 */
#include "core/platform/file_lock.h"

#include <sys/file.h>
#include <unistd.h>

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void FileLock::release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}
