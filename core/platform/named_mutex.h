#pragma once
// A named mutex shared by every thread of every running copy of the program, such as the
// "MailMutex" that keeps sends one at a time. It is a lock file in namedMutexFolder(). Each
// successful wait takes the lock on a descriptor of its own, held by a MutexLock, so two threads
// of one process exclude each other just as two processes do, and the system frees the lock when
// the holding process dies.
#include "core/platform/file_lock.h"

#include <memory>
#include <string>

// Ownership of a named mutex: released by release() or when destroyed.
using MutexLock = FileLock;

class NamedMutex {
public:
    // Creates (or opens) the named mutex, not owned. nullptr when it cannot be created.
    static std::unique_ptr<NamedMutex> create(const std::string& name);

    enum class WaitResult { Acquired, TimedOut, Failed };
    // Waits up to timeoutMs milliseconds for the mutex (0: probe without waiting, negative: wait
    // without limit). On Acquired, lock holds it. Safe to call from any thread.
    WaitResult wait(int timeoutMs, MutexLock& lock) const;

    const std::string& path() const { return m_path; }

private:
    explicit NamedMutex(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
};

inline constexpr const char* kMailMutexName = "MailMutex";

// Set by tests only: the folder for their lock files, so that a test run never meets the mutex of
// a copy of the program that the user runs.
inline constexpr const char* kTestLockDirVariable = "BREVOLIN_TEST_LOCK_DIR";

// Where the lock files are: one folder per user that no profile or session setting moves, so that
// a desktop session and a cron job of the same user meet the same mutex. It is
// ~/.local/state/brevolin in the home folder of the user database entry (not $HOME), or the folder
// that kTestLockDirVariable names. Empty when the user has no home folder.
std::string namedMutexFolder();
