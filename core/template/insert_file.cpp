#include "core/template/insert_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CInsertFile::~CInsertFile() {
    Close();
}

bool CInsertFile::Open(std::string_view path) {
    Close();
    // A name with a NUL in it would silently name a different file.
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return false;
    const std::string name(path);
    // Non-blocking, so that naming a pipe without a writer cannot hang the merge.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CInsertFile::AppendTo(std::string& out) {
    if (m_fd < 0)
        return;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const std::size_t size = static_cast<std::size_t>(got);
        if (const void* nul = std::memchr(buffer, '\0', size)) {
            out.append(buffer, static_cast<const char*>(nul) - buffer);
            break;
        }
        out.append(buffer, size);
    }
    Close();
}

void CInsertFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
