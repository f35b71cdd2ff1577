#pragma once
// Plain sockets on 127.0.0.1 for the tests' own peers. Every wait has a bound.
#include <atomic>
#include <string>

// A TCP socket bound to 127.0.0.1 on a port the system picks; listening unless told otherwise
// (a bound socket that does not listen refuses connections).
class CLoopbackListener {
public:
    explicit CLoopbackListener(bool listening = true);
    ~CLoopbackListener();
    CLoopbackListener(const CLoopbackListener&) = delete;
    CLoopbackListener& operator=(const CLoopbackListener&) = delete;

    int port() const { return m_port; }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The next connection's descriptor, or -1 when none came within timeoutMs. When stop is given
    // and becomes true, waiting ends after one last look for a connection already made.
    int Accept(int timeoutMs, const std::atomic<bool>* stop = nullptr);

private:
    int m_fd = -1;
    int m_port = 0;
};

// One accepted connection with a receive buffer of its own.
class CPeerSocket {
public:
    explicit CPeerSocket(int fd) : m_fd(fd) {}
    ~CPeerSocket();
    CPeerSocket(const CPeerSocket&) = delete;
    CPeerSocket& operator=(const CPeerSocket&) = delete;

    int fd() const { return m_fd; }
    // Whether the other side has closed the connection.
    bool eof() const { return m_eof; }
    // Reads up to and including terminator into out; false on end of stream or time-out, with
    // what did arrive in out.
    bool ReadUntil(const std::string& terminator, std::string& out, int timeoutMs);
    // Reads exactly count bytes into out; false on end of stream or time-out, with what did
    // arrive in out.
    bool ReadCount(std::size_t count, std::string& out, int timeoutMs);
    // Reads until the other side closes; false when it did not within timeoutMs.
    bool ReadToEnd(std::string& out, int timeoutMs);
    bool Write(const std::string& bytes);
    // Closes at once with a reset instead of an orderly close.
    void Reset();
    void Close();

private:
    // Appends whatever arrives within timeoutMs to m_pending; false on end, error or time-out.
    bool Fill(int timeoutMs);
    int m_fd;
    std::string m_pending;
    bool m_eof = false;
};
