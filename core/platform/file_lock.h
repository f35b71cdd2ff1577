#pragma once
// Ownership of a system file lock (flock) taken on a descriptor of its own: released by release()
// or when destroyed, and by the system when the holding process dies. Because each holder has its
// own descriptor, two holders in one process exclude each other just as two processes do. The
// named mutex (platform/named_mutex.h) and the lock on a mailing file (mailing/mailing_lock.h)
// hand these out.
class FileLock {
public:
    FileLock() = default;
    // Takes over fd, on which the lock is held; the descriptor is closed on release.
    explicit FileLock(int fd) : m_fd(fd) {}
    FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { release(); }

    bool isHeld() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};
