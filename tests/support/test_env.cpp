/*
 * Gives tests a private environment and a few probes: scoped environment variables, a message box
 * recorder, file helpers and loopback port checks. The two scoped classes save what was there on
 * construction and put it back on destruction, so nested ones must end in reverse order.
 * MessageBoxRecorder guards its list and answer with m_lock, since boxes may come from other
 * threads.
 */
#include "tests/support/test_env.h"

#include "core/platform/named_mutex.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

void restoreVariable(const char* name, const std::string& previous) {
    if (previous.empty())
        ::unsetenv(name);
    else
        ::setenv(name, previous.c_str(), 1);
}

} // namespace

ScopedConfigDir::ScopedConfigDir() {
    // The old value is copied before setenv runs, which may invalidate the pointer from getenv.
    if (const char* old = std::getenv("BREVOLIN_CONFIG_DIR"))
        m_previous = old;
    if (const char* old = std::getenv(kTestLockDirVariable))
        m_previousLockDir = old;
    ::setenv("BREVOLIN_CONFIG_DIR", path().c_str(), 1);
    ::setenv(kTestLockDirVariable, path().c_str(), 1);
}

ScopedConfigDir::~ScopedConfigDir() {
    // This runs before m_dir is destroyed, so neither variable still points at the folder while it
    // is removed.
    restoreVariable("BREVOLIN_CONFIG_DIR", m_previous);
    restoreVariable(kTestLockDirVariable, m_previousLockDir);
}

MessageBoxRecorder::MessageBoxRecorder(int answer) : m_answer(answer) {
    // The handler captures this, so it must not stay installed after the recorder is gone; the
    // destructor replaces it.
    m_previous = setMessageBoxHandler(
        [this](const std::string& text, const std::string& caption, UINT type) {
            std::lock_guard guard(m_lock);
            m_boxes.push_back({text, caption, type});
            return m_answer;
        },
        MessageBoxThread::CallingThread);
}

MessageBoxRecorder::~MessageBoxRecorder() {
    setMessageBoxHandler(std::move(m_previous));
}

std::vector<MessageBoxRecorder::Box> MessageBoxRecorder::boxes() const {
    std::lock_guard guard(m_lock);
    return m_boxes;
}

std::vector<std::string> MessageBoxRecorder::texts() const {
    std::lock_guard guard(m_lock);
    std::vector<std::string> out;
    for (const auto& b : m_boxes)
        out.push_back(b.text);
    return out;
}

void MessageBoxRecorder::clear() {
    std::lock_guard guard(m_lock);
    m_boxes.clear();
}

void MessageBoxRecorder::setAnswer(int answer) {
    std::lock_guard guard(m_lock);
    m_answer = answer;
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string BuildDir() {
    return BREVOLIN_BUILD_ROOT;
}

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    // Port 0 in the zeroed address lets the kernel choose, and getsockname reads the choice back.
    // Closing the socket frees the port, so another process can take it before the caller does.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool loopbackListening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    // The kernel completes connections for a listening socket, so this can succeed before the
    // server calls accept. The server then sees a connection that closes without data.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}
