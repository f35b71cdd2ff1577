/*
 * Plays the server side of one SMTP connection on a background thread and records what the client
 * sends. The constructor starts the thread, which accepts one client, sends the greeting and then
 * reads command lines, choosing each reply by the line's first four letters, until the client
 * closes, a reply drops the connection or a wait runs out. The thread fills the result members
 * without a lock, so they may be read only after Finish() has joined it.
 */
#include "tests/smtp/scripted_peer.h"

#include <cstdlib>

namespace {
constexpr int kAcceptMs = 15000;
constexpr int kReadMs = 15000;
} // namespace

CScriptedPeer::CScriptedPeer(PeerScript script) : m_script(std::move(script)) {
    // Started in the body rather than the member list: the flags and the two record vectors are
    // declared after m_thread and must exist before Run() touches them.
    m_thread = std::thread([this] { Run(); });
}

CScriptedPeer::~CScriptedPeer() {
    Finish();
}

void CScriptedPeer::Finish() {
    // The destructor calls Finish() again, and joining the same thread twice would throw.
    if (!m_finished) {
        // Passed only to Accept: it ends the wait for a client, not a conversation under way.
        m_stop = true;
        m_thread.join();
        m_finished = true;
    }
}

std::vector<std::string> CScriptedPeer::recipients() const {
    std::vector<std::string> out;
    const std::string prefix = "RCPT To: <";
    for (const auto& c : m_commands)
        if (c.rfind(prefix, 0) == 0 && c.size() >= prefix.size() + 3)
            out.push_back(c.substr(prefix.size(), c.size() - prefix.size() - 3));
    return out;
}

void CScriptedPeer::Run() {
    const int fd = m_listener.Accept(kAcceptMs, &m_stop);
    if (fd < 0)
        return;
    m_connected = true;
    CPeerSocket peer(fd);
    std::map<std::string, std::size_t> counts;
    // The reply for this turn of the verb: the script's turn when it names one, else fallback.
    auto replyFor = [&](const std::string& verb, const std::string& fallback) -> std::string {
        const std::size_t n = counts[verb]++;
        const auto it = m_script.turns.find(verb);
        if (it != m_script.turns.end() && n < it->second.size())
            return it->second[n];
        return fallback;
    };
    bool silent = false;
    // Returns false when the conversation is over.
    auto answer = [&](const std::string& reply) {
        silent = silent || reply == PeerScript::kSilent;
        // True although nothing was written, so that the loop keeps reading and recording
        // commands.
        if (silent)
            return true;
        if (reply.empty()) {
            peer.Close();
            return false;
        }
        return peer.Write(reply);
    };
    if (!answer(m_script.greeting))
        return;
    for (;;) {
        std::string line;
        if (!peer.ReadUntil("\r\n", line, kReadMs)) {
            // A line cut off by the close or the time-out is kept as the last command.
            if (!line.empty())
                m_commands.push_back(line);
            m_clientClosed = peer.eof();
            return;
        }
        m_commands.push_back(line);
        const std::string verb = line.substr(0, 4);
        const std::string* reply = nullptr;
        if (verb == "EHLO")
            reply = &m_script.ehlo;
        else if (verb == "STAR")
            reply = &m_script.starttls;
        else if (verb == "HELO")
            reply = &m_script.helo;
        else if (verb == "MAIL")
            reply = &m_script.mail;
        else if (verb == "RCPT")
            reply = &m_script.rcpt;
        else if (verb == "DATA")
            reply = &m_script.data;
        else if (verb == "QUIT")
            reply = &m_script.quit;
        else if (verb == "RSET")
            reply = &m_script.rset;
        else if (verb == "BDAT")
            reply = &m_script.bdat;
        const std::string unknown = "500 unknown command\r\n";
        if (verb == "BDAT" && !silent) {
            // "BDAT n LAST": the n bytes come whatever the reply is going to be.
            const std::size_t count = std::strtoul(line.c_str() + 5, nullptr, 10);
            std::string chunk;
            if (!peer.ReadCount(count, chunk, kReadMs)) {
                // An incomplete chunk is recorded as well.
                m_messages.push_back(chunk);
                return;
            }
            m_messages.push_back(std::move(chunk));
        }
        const std::string thisReply = replyFor(verb, reply ? *reply : unknown);
        if (!answer(thisReply))
            return;
        if (verb == "DATA" && !silent && thisReply.rfind("354", 0) == 0) {
            // The end of data is always CR LF "." CR LF, however the text ends.
            std::string text;
            const bool whole = peer.ReadUntil("\r\n.\r\n", text, kReadMs);
            m_messages.push_back(std::move(text));
            if (!whole) {
                m_clientClosed = peer.eof();
                return;
            }
            if (!answer(replyFor("DOT.", m_script.dataEnd)))
                return;
        }
    }
}
