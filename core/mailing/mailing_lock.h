#pragma once
// An advisory lock on one mailing file, held for the length of a send so that no other copy of
// the program sends the same mailing at the same time, takes its send journal away, or saves the
// mailing over the marks that the send will write back.
//
//     MailingLock lock;
//     switch (MailingLock::acquire(path, lock)) {
//     case MailingLock::Result::Busy:   ... another copy is sending it: refuse, or open without
//                                       recovering its journal and refuse to save it
//     case MailingLock::Result::Failed: ... the file cannot be opened
//     case MailingLock::Result::Acquired: ... load, recover, send; lock.release() (or let it go)
//     }
//
//     // Before saving a mailing that this program is not sending:
//     if (isMailingLockedElsewhere(path)) ... refuse: "being sent by another copy"
//
// The lock is the system's file lock (flock) on the mailing file itself: it needs only read
// access, works between threads and processes alike (each MailingLock has a descriptor of its
// own), and is freed by the system when its holder dies, even by SIGKILL. It is advisory: it binds
// every copy of this program, not other programs.
#include "core/platform/file_lock.h"

#include <string>

class MailingLock {
public:
    enum class Result { Acquired, Busy, Failed };

    // Takes the lock on the file at path without waiting. On Acquired, lock holds it (a lock it
    // held before is released first). The lock always belongs to the file that path names when
    // the call returns, even if that file was replaced while it was being taken.
    static Result acquire(const std::string& path, MailingLock& lock);

    bool isHeld() const { return m_lock.isHeld(); }
    void release() { m_lock.release(); }

private:
    FileLock m_lock;
};

// True when another holder, in this process or another one, has the lock on the file at path.
// False when nobody has it or the file does not exist.
bool isMailingLockedElsewhere(const std::string& path);
