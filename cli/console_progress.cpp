#include "cli/console_progress.h"

namespace {

// Back to the start of the line and erase it.
constexpr const char* kEraseLine = "\r\033[K";

} // namespace

ConsoleProgress::ConsoleProgress(std::FILE* out, bool terminal)
    : m_out(out), m_stream(out), m_terminal(terminal) {
    if (!terminal) {
        // The lines go on unchanged, in the order written, a buffer at a time.
        cookie_io_functions_t io{};
        io.write = &ConsoleProgress::passCookie;
        if (std::FILE* gathered = fopencookie(this, "w", io)) {
            std::setvbuf(gathered, nullptr, _IOFBF, 64 * 1024);
            m_stream = gathered;
        }
        return;
    }
    cookie_io_functions_t io{};
    io.write = &ConsoleProgress::writeCookie;
    if (std::FILE* wrapped = fopencookie(this, "w", io)) {
        // Each line reaches the terminal as soon as it is complete, as on stderr itself.
        std::setvbuf(wrapped, nullptr, _IOLBF, 4096);
        m_stream = wrapped;
    }
}

ConsoleProgress::~ConsoleProgress() {
    if (m_stream != m_out)
        std::fclose(m_stream);
    std::lock_guard lock(m_lock);
    clearLine();
    std::fflush(m_out);
}

void ConsoleProgress::flush() {
    if (m_stream != m_out)
        std::fflush(m_stream);
}

ssize_t ConsoleProgress::passCookie(void* cookie, const char* bytes, size_t size) {
    std::FILE* out = static_cast<ConsoleProgress*>(cookie)->m_out;
    const size_t written = std::fwrite(bytes, 1, size, out);
    std::fflush(out);
    return written == 0 && size > 0 ? -1 : static_cast<ssize_t>(written);
}

void ConsoleProgress::show(const std::string& text) {
    if (!terminal())
        return;
    std::lock_guard lock(m_lock);
    if (text == m_progress && m_drawn)
        return;
    m_progress = text;
    // A line that is still being printed is not cut; the progress follows when it is complete.
    if (m_atLineStart) {
        clearLine();
        drawLine();
    }
    std::fflush(m_out);
}

ssize_t ConsoleProgress::writeCookie(void* cookie, const char* bytes, size_t size) {
    static_cast<ConsoleProgress*>(cookie)->writeLines(bytes, size);
    return static_cast<ssize_t>(size);
}

void ConsoleProgress::writeLines(const char* bytes, size_t size) {
    if (size == 0)
        return;
    std::lock_guard lock(m_lock);
    if (m_atLineStart)
        clearLine();
    std::fwrite(bytes, 1, size, m_out);
    m_atLineStart = bytes[size - 1] == '\n';
    if (m_atLineStart)
        drawLine();
    std::fflush(m_out);
}

void ConsoleProgress::clearLine() {
    if (m_drawn)
        std::fputs(kEraseLine, m_out);
    m_drawn = false;
}

void ConsoleProgress::drawLine() {
    if (m_progress.empty())
        return;
    std::fputs(m_progress.c_str(), m_out);
    m_drawn = true;
}
