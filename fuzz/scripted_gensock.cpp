/*
 * Plays the socket library for the SMTP client: reads hand out the script one byte at a time, and
 * both write paths end in Record, which keeps the log and notes the end of the message text and
 * QUIT. All calls share one static session that connecting does not reset, so a second connection
 * reads on where the first stopped. A new conversation starts by assigning a fresh
 * ScriptedSession.
 */
#include "fuzz/scripted_gensock.h"
#include "core/gensock/gensock.h"

#include <cstring>

namespace {

struct gensock_connection_tag {};
gensock_connection_tag g_connection;
std::string g_buffered;

void Record(const char* data, unsigned long length) {
    ScriptedSession& session = ScriptedGensockSession();
    // Tested before the append, so the write that carries QUIT is not counted, nor is an empty
    // flush after it.
    if (session.quitSent && length > 0)
        session.wroteAfterQuit = true;
    session.written.append(data, length);
    // Searches the whole log, since the "." line may be split over two writes; only the first
    // match sets the position.
    if (session.readAtDataEnd == std::string::npos &&
        session.written.find("\r\n.\r\n") != std::string::npos)
        session.readAtDataEnd = session.read;
    if (session.written.size() >= 6 &&
        session.written.compare(session.written.size() - 6, 6, "QUIT\r\n") == 0)
        session.quitSent = true;
}

} // namespace

ScriptedSession& ScriptedGensockSession() {
    static ScriptedSession session;
    return session;
}

extern "C" {

GENSOCK_API int gensock_connect(const char*, const char*, gensock_socket* out) {
    ++ScriptedGensockSession().connections;
    *out = reinterpret_cast<gensock_socket>(&g_connection);
    g_buffered.clear();
    return GENSOCK_OK;
}

GENSOCK_API int gensock_getchar(gensock_socket, int, char* ch) {
    ScriptedSession& session = ScriptedGensockSession();
    if (session.read >= session.script.size())
        return GENSOCK_ERR_CLOSED;
    *ch = session.script[session.read++];
    return GENSOCK_OK;
}

GENSOCK_API int gensock_put_data(gensock_socket, const char* data, unsigned long length) {
    // Buffered bytes were handed over earlier, so they are recorded first to keep the order of
    // sending.
    Record(g_buffered.data(), g_buffered.size());
    g_buffered.clear();
    Record(data, length);
    return GENSOCK_OK;
}

GENSOCK_API int gensock_put_data_buffered(gensock_socket, const char* data, unsigned long length) {
    g_buffered.append(data, length);
    return GENSOCK_OK;
}

GENSOCK_API int gensock_put_data_flush(gensock_socket) {
    Record(g_buffered.data(), g_buffered.size());
    g_buffered.clear();
    return GENSOCK_OK;
}

GENSOCK_API int gensock_gethostname(char* name, int size) {
    // "fuzz.host" takes nine characters and a NUL.
    if (size < 10)
        return GENSOCK_ERR_HOSTNAME;
    std::strcpy(name, "fuzz.host");
    return GENSOCK_OK;
}

GENSOCK_API int gensock_close(gensock_socket) {
    g_buffered.clear();
    return GENSOCK_OK;
}

} // extern "C"
