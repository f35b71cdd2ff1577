#pragma once
// What every test of the program shares: a private configuration folder, a recorder for message
// boxes, and temporary folders.
#include "core/platform/message_box.h"

#include <QTemporaryDir>

#include <mutex>
#include <string>
#include <vector>

// Points BREVOLIN_CONFIG_DIR, and the folder of the named mutexes (BREVOLIN_TEST_LOCK_DIR), at a
// fresh, empty folder for the lifetime of this object and restores the previous ones afterwards.
// Programs that a test starts inherit both.
class ScopedConfigDir {
public:
    ScopedConfigDir();
    ~ScopedConfigDir();
    std::string path() const { return m_dir.path().toStdString(); }

private:
    QTemporaryDir m_dir;
    std::string m_previous;
    std::string m_previousLockDir;
};

// Records every message box shown while it exists, from any thread, and answers each with the
// given answer (IDOK by default).
class MessageBoxRecorder {
public:
    struct Box {
        std::string text;
        std::string caption;
        UINT type;
    };
    explicit MessageBoxRecorder(int answer = IDOK);
    ~MessageBoxRecorder();

    std::vector<Box> boxes() const;
    std::vector<std::string> texts() const;
    void clear();
    void setAnswer(int answer);

private:
    mutable std::mutex m_lock;
    std::vector<Box> m_boxes;
    int m_answer;
    MessageBoxHandler m_previous;
};

// The build folder: the program, brevolin-cli and the socket library are built there.
std::string BuildDir();

// Reads a whole file as bytes; empty when it cannot be read.
std::string readFileBytes(const std::string& path);
// Writes bytes to a file, replacing it; false on failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// A port on 127.0.0.1 that was free a moment ago; 0 when none could be had.
int freeLoopbackPort();
// Whether something takes connections on 127.0.0.1:port.
bool loopbackListening(int port);
