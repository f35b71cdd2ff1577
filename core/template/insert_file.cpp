/*
 * Opens a named file, checks that it can be inserted and later appends its bytes to a string.
 * open() leaves a descriptor in m_fd only on success, else a reason in m_error; appendTo() uses
 * the descriptor up, so a second append needs another open().
 */
#include "core/template/insert_file.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

InsertFile::~InsertFile() {
    close();
}

std::string InsertFile::resolve(std::string_view path, std::string_view folder) {
    if (folder.empty() || path.empty() || path.front() == '/')
        return std::string(path);
    // Folder "letters" and path "a.txt" give "letters/a.txt"; "letters/" gives the same.
    std::string name(folder);
    if (name.back() != '/')
        name += '/';
    name += path;
    return name;
}

bool InsertFile::open(std::string_view path, std::string_view folder) {
    close();
    m_error.clear();
    if (path.empty()) {
        m_error = LoadString(IDS_INSERT_NO_FILE_NAMED);
        return false;
    }
    // A name with a NUL in it would silently name a different file.
    if (path.find('\0') != std::string_view::npos) {
        m_error = LoadString(IDS_INSERT_NAME_HOLDS_NUL);
        return false;
    }
    const std::string name = resolve(path, folder);
    // Non-blocking, so that naming a pipe without a writer cannot hang the merge.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Asks the descriptor, not the name, so the file checked is the one read later.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = LoadString(IDS_INSERT_NOT_REGULAR);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InsertFile::appendTo(std::string& out) {
    if (m_fd < 0)
        return;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        // A signal interrupted the read before any byte arrived, which is not the end of the file.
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
    close();
}

void InsertFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        // Without this the destructor would close the number again, which may by then belong to
        // another file.
        m_fd = -1;
    }
}
