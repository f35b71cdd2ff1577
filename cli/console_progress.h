#pragma once
// The console sender's progress line: on a terminal, the last line of the output shows the
// records done of the active ones and the time left ("3 of 10, 0:42 left"), redrawn in place.
// Every line the send prints goes through stream(), from any thread: the progress line is
// cleared before a line and drawn again below it, so it never mixes with the lines. Off a
// terminal (a pipe, a file), Show prints nothing, so logs and scripts see the plain lines they
// always saw; there stream() gathers the lines and hands them on in one write when flush() is
// called (the send calls it several times a second), when a line asks for it (fflush) or when
// 64 KB have gathered, rather than one write per status line.
//
//     ConsoleProgress progress(stderr, isatty(STDERR_FILENO));
//     std::FILE* out = progress.stream();
//     std::fprintf(out, "Sending to ...\n");   // above the progress line
//     progress.show("3 of 10, 0:42 left");
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/types.h>

class ConsoleProgress {
public:
    ConsoleProgress(std::FILE* out, bool terminal);
    // Flushes the lines and takes the progress line away.
    ~ConsoleProgress();
    ConsoleProgress(const ConsoleProgress&) = delete;
    ConsoleProgress& operator=(const ConsoleProgress&) = delete;

    std::FILE* stream() const { return m_stream; }
    bool terminal() const { return m_terminal; }
    // Hands the lines gathered off a terminal on to the output.
    void flush();

    // Draws text as the progress line (empty: no line); nothing off a terminal.
    void show(const std::string& text);

private:
    static ssize_t writeCookie(void* cookie, const char* bytes, size_t size);
    static ssize_t passCookie(void* cookie, const char* bytes, size_t size);
    void writeLines(const char* bytes, size_t size);
    void clearLine();
    void drawLine();

    std::mutex m_lock;
    std::FILE* m_out;
    std::FILE* m_stream;
    bool m_terminal;
    std::string m_progress;
    bool m_drawn = false;      // the progress line is on the screen
    bool m_atLineStart = true; // the last line printed through stream() is complete
};
